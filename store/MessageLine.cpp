/*
 * Builds the text of one message list line: a mark character, the Lines text right-aligned in five
 * columns, then the subject and author columns, all cut to the window width. Subject and From are
 * decoded from encoded words before they are cut, so the cut falls on the text the user reads.
 */
#include "MessageLine.h"

#include "AreaList.h"
#include "DisplayName.h"
#include "HeaderWords.h"
#include "KillMatch.h"
#include "MsgList.h"
#include "ScreenCell.h"
#include "SetupRecord.h"
#include "TextCut.h"

#include <string_view>

namespace {
constexpr size_t subjectWidth = 45;
constexpr size_t maxThreadMarks = 10;
constexpr size_t authorCompared = 60;

// In style 3, up to ten thread marks come before the subject less "re: "; style 2 drops the "re: "
// only, and other styles keep the subject whole. For example, marks ">>" and "Re: Hi" give ">>Hi"
// in style 3. The result is cut to 45.
std::string subjectColumn(const TIndexEntry& e, int16_t style) {
    const std::string decoded = decodeHeaderWords(e.subject);
    std::string_view subject = decoded;
    std::string column;
    if (style == 3) {
        column = std::string_view(e.threadMarks).substr(0, maxThreadMarks);
        column += skipRe(subject);
    } else {
        column = style == 2 ? skipRe(subject) : subject;
    }
    return cutText(column, subjectWidth);
}
} // namespace

std::string messageLine(TMsgCollection& list, ccIndex index, int width) {
    if (index < 0 || index >= list.getCount() || width <= 0) return {};
    const TIndexEntry& e = *list.entry(index);
    char mark = (e.flags & msgKilled) ? 'k' : (e.flags & msgRead) ? '*' : ' ';
    std::string subject = subjectColumn(e, setup.options.threadingStyle);
    // From is cut to 60 before the display name is taken from it.
    const std::string from = cutText(decodeHeaderWords(e.from), authorCompared);
    const std::string author(displayName(from));

    // Fields are cut by bytes, but padded to columns: a character of several bytes takes one.
    std::string line(1, mark);
    const size_t linesWidth = static_cast<size_t>(textWidth(e.lines));
    // For example, "12" gets three blanks. A Lines text wider than five is kept whole and pushes
    // the later columns right.
    if (linesWidth < 5) line.append(5 - linesWidth, ' ');
    line += e.lines;
    line += ' ';
    line += padText(subject, subjectWidth);
    line += ' ';
    line += padText(author, 22);
    // The width cut comes last, so a narrow window loses the author before the subject.
    return std::string(firstChars(line, width));
}
