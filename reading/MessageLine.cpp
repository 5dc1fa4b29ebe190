#include "reading/MessageLine.h"

#include "store/AreaList.h"
#include "store/DisplayName.h"
#include "store/HeaderWords.h"
#include "store/KillMatch.h"
#include "store/MsgList.h"
#include "store/SetupRecord.h"
#include "sys/TextCut.h"
#include "ui/platform/ScreenCell.h"

#include <algorithm>
#include <string_view>

namespace {
constexpr size_t subjectWidth = 45;
constexpr size_t authorWidth = 22;
constexpr size_t maxThreadMarks = 10;
constexpr size_t authorCompared = 60;

struct Columns {
    size_t subject;
    size_t author;
    bool wide; // wider than on an 80-column screen
};

// Extra columns go to the subject and the author in proportion to their 80-column widths (the
// subject takes what rounding leaves). The author's column stops growing at the longest name
// there can be; the subject takes the rest.
Columns columnsFor(int extraColumns) {
    if (extraColumns <= 0) return {subjectWidth, authorWidth, false};
    const auto extra = static_cast<size_t>(extraColumns);
    const size_t author =
        std::min(authorWidth + extra * authorWidth / (subjectWidth + authorWidth), authorCompared);
    return {subjectWidth + authorWidth + extra - author, author, true};
}

std::string subjectColumn(const TIndexEntry& e, int16_t style, const Columns& columns) {
    const std::string decoded = decodeHeaderWords(e.subject);
    std::string_view subject = decoded;
    std::string column;
    if (style == 3) {
        column = std::string_view(e.threadMarks).substr(0, maxThreadMarks);
        column += skipRe(subject);
    } else {
        column = style == 2 ? skipRe(subject) : subject;
    }
    // The 80-column line counts the subject's bytes; a wider column is filled with characters.
    if (!columns.wide) return cutText(column, subjectWidth);
    return std::string(firstChars(column, static_cast<int>(columns.subject)));
}
} // namespace

std::string messageLine(TMsgCollection& list, ccIndex index, int width, int extraColumns) {
    if (index < 0 || index >= list.getCount() || width <= 0) return {};
    const TIndexEntry& e = *list.entry(index);
    char mark = (e.flags & msgKilled) ? 'k' : (e.flags & msgRead) ? '*' : ' ';
    const Columns columns = columnsFor(extraColumns);
    std::string subject = subjectColumn(e, setup.options.threadingStyle, columns);
    const std::string from = cutText(decodeHeaderWords(e.from), authorCompared);
    const std::string author(displayName(from));

    // Fields are padded to columns: a character of several bytes takes one.
    std::string line(1, mark);
    const size_t linesWidth = static_cast<size_t>(textWidth(e.lines));
    if (linesWidth < 5) line.append(5 - linesWidth, ' ');
    line += e.lines;
    line += ' ';
    line += padText(subject, columns.subject);
    line += ' ';
    line += padText(author, columns.author);
    return std::string(firstChars(line, width));
}
