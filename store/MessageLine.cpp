#include "MessageLine.h"

#include "AreaList.h"
#include "DisplayName.h"
#include "KillMatch.h"
#include "MsgList.h"
#include "SetupRecord.h"

#include <string_view>

namespace {
constexpr size_t subjectWidth = 45;
constexpr size_t maxThreadMarks = 10;
constexpr size_t authorCompared = 60;

std::string subjectColumn(const TIndexEntry& e, int16_t style) {
    std::string_view subject = e.subject;
    std::string column;
    if (style == 3) {
        column = std::string_view(e.threadMarks).substr(0, maxThreadMarks);
        column += skipRe(subject);
    } else {
        column = style == 2 ? skipRe(subject) : subject;
    }
    if (column.size() > subjectWidth) column.resize(subjectWidth);
    return column;
}
} // namespace

std::string messageLine(TMsgCollection& list, ccIndex index, int width) {
    if (index < 0 || index >= list.getCount() || width <= 0) return {};
    const TIndexEntry& e = *list.entry(index);
    char mark = (e.flags & msgKilled) ? 'k' : (e.flags & msgRead) ? '*' : ' ';
    std::string subject = subjectColumn(e, setup.options.threadingStyle);
    std::string author(displayName(std::string_view(e.from).substr(0, authorCompared)));

    std::string line(1, mark);
    if (e.lines.size() < 5) line.append(5 - e.lines.size(), ' ');
    line += e.lines;
    line += ' ';
    line += subject;
    line.append(subjectWidth - subject.size(), ' ');
    line += ' ';
    line += author;
    if (author.size() < 22) line.append(22 - author.size(), ' ');
    if (line.size() > static_cast<size_t>(width)) line.resize(static_cast<size_t>(width));
    return line;
}
