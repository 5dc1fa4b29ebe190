// The kill test: whether a message's subject or author is on the user's kill lists.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>

class TPickList;

// The kill lists of the reading session (KELVARA.PL4 subjects, KELVARA.PL5 authors) while it
// runs; null when there is none. Not owned here.
extern TPickList* subjectKillList;
extern TPickList* authorKillList;

// The text after one leading "re: " (its letters in any case), or the text itself.
std::string_view skipRe(std::string_view text);
const char* skipRe(const char* text);

// The two lists taken once, so that loading an area tests each message in constant time. A
// message is killed when its subject less one "re: " equals an entry less one "re: " (exactly,
// case included), or when its From value equals an author entry exactly; a subject or From
// value with encoded words is also tested decoded. An entry holding letters beyond ASCII is
// compared as searches compare, with both sides folded (foldText).
class TKillTest {
  public:
    TKillTest(TPickList* subjects, TPickList* authors);
    bool matches(std::string_view subject, std::string_view from) const;
    bool empty() const { return subjects_.empty() && authors_.empty(); }

  private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using TextSet = std::unordered_set<std::string, Hash, std::equal_to<>>;
    TextSet subjects_; // entries after skipRe
    TextSet authors_;
    TextSet foldedSubjects_; // the entries beyond ASCII, folded
    TextSet foldedAuthors_;
};

// The test against the session's lists (subjectKillList, authorKillList).
bool killMatch(std::string_view subject, std::string_view from);
