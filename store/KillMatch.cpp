#include "store/KillMatch.h"

#include "store/HeaderWords.h"
#include "store/PickList.h"

TPickList* subjectKillList = nullptr;
TPickList* authorKillList = nullptr;

std::string_view skipRe(std::string_view text) {
    if (text.size() >= 4 && (text[0] == 'r' || text[0] == 'R') &&
        (text[1] == 'e' || text[1] == 'E') && text[2] == ':' && text[3] == ' ')
        return text.substr(4);
    return text;
}

const char* skipRe(const char* text) {
    if (!text) return text;
    std::string_view t(text);
    return text + (t.size() - skipRe(t).size());
}

namespace {
bool hasEncodedWord(std::string_view text) {
    return text.find("=?") != std::string_view::npos;
}
} // namespace

TKillTest::TKillTest(TPickList* subjects, TPickList* authors) {
    if (subjects)
        for (ccIndex i = 0; i < subjects->getCount(); ++i)
            subjects_.emplace(skipRe(subjects->itemText(i)));
    if (authors)
        for (ccIndex i = 0; i < authors->getCount(); ++i)
            authors_.emplace(authors->itemText(i));
}

bool TKillTest::matches(std::string_view subject, std::string_view from) const {
    // A set lookup gives the same answer as trying the entries in list order: the first match
    // only ends the test early.
    if (!subjects_.empty() && subjects_.count(skipRe(subject))) return true;
    if (!authors_.empty() && authors_.count(from)) return true;
    // The Kill command offers the text as the user reads it, with encoded words decoded; such
    // an entry kills the messages whose decoded text it equals.
    if (!subjects_.empty() && hasEncodedWord(subject) &&
        subjects_.count(skipRe(std::string_view(decodeHeaderWords(subject)))))
        return true;
    return !authors_.empty() && hasEncodedWord(from) && authors_.count(decodeHeaderWords(from));
}

bool killMatch(std::string_view subject, std::string_view from) {
    return TKillTest(subjectKillList, authorKillList).matches(subject, from);
}
