/*
 * Compiles help source text into the byte layout that THelpFile reads. run() walks the source line
 * by line. Lines starting with ';' are skipped, and a .topic line opens a topic and registers its
 * NAME=NUMBER pairs. Other lines become paragraphs with their {text:target} cross-references. The
 * paragraph state (para, paraRefs, inPara, blanks, textSize) belongs to the topic being read and
 * is flushed before the next topic and at the end. Targets are checked only after every topic is
 * read, so a reference may name a later topic, and bytes are written only when no error was found.
 */
#include "ui/HelpCompiler.h"

#include "ui/HelpFile.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace {

struct PendingRef {
    // First an offset in the line's shown text, then shifted into the paragraph, then into the
    // whole topic text.
    size_t offset; // in the topic text
    size_t length;
    std::string target;
    int line;
};

struct Topic {
    std::vector<std::pair<std::string, uint16_t>> names;
    // Each paragraph counts in the topic text as its bytes plus one line feed.
    std::vector<std::pair<std::string, bool>> paragraphs; // text, wrapped
    std::vector<PendingRef> refs;
};

// Non-empty, not starting with a digit, only letters, digits and underscores: 'a_1' passes, '1a'
// does not.
bool isName(const std::string& s) {
    if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
    return std::all_of(s.begin(), s.end(),
                       [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

std::string trim(const std::string& s) {
    size_t from = s.find_first_not_of(" \t");
    if (from == std::string::npos) return {};
    size_t to = s.find_last_not_of(" \t");
    return s.substr(from, to - from + 1);
}

// Tab stops every 8 columns: 'ab' then a tab gets 6 spaces, so the next character lands in column
// 8.
std::string expandTabs(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\t')
            out.append(8 - out.size() % 8, ' ');
        else
            out += c;
    }
    return out;
}

// Little-endian: 0x1234 is written as 0x34 then 0x12; putU32 writes its low half first.
void putU16(std::string& out, uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8 & 0xFF);
}

void putU32(std::string& out, uint32_t v) {
    putU16(out, v & 0xFFFF);
    putU16(out, v >> 16);
}

class Compiler {
  public:
    Compiler(std::vector<std::string>& errors, const std::string& sourceName)
        : errors(errors), sourceName(sourceName) {}

    std::string run(const std::string& source);

  private:
    // Errors are kept with their line and reported only at the end of run().
    void error(int line, const std::string& message) { found.emplace_back(line, message); }
    void startTopic(const std::string& spec, int line);
    void textLine(std::string text, int line);
    void flushParagraph();
    void addParagraph(std::string text, bool wrap, std::vector<PendingRef> refs);
    // The shown text of a source line, with its cross-references (offsets in that text).
    bool parseRefs(const std::string& line, int lineNo, std::string& text,
                   std::vector<PendingRef>& refs);
    std::string write();

    std::vector<std::string>& errors;
    std::string sourceName;
    std::vector<std::pair<int, std::string>> found; // line, message
    std::vector<Topic> topics;
    // Topic name to help context; the two line maps let a duplicate name or number point to the
    // line that first used it.
    std::map<std::string, uint16_t> numberOf;
    std::map<uint16_t, int> lineOfNumber;
    std::map<std::string, int> lineOfName;

    // The wrapped paragraph being gathered, and blank lines not yet placed.
    std::string para;
    std::vector<PendingRef> paraRefs;
    bool inPara = false;
    int blanks = 0;
    size_t textSize = 0; // of the current topic so far
};

std::string Compiler::run(const std::string& source) {
    int lineNo = 0;
    size_t pos = 0;
    // Every line, even a skipped one, counts for lineNo; a final line feed does not open an extra
    // empty line.
    while (pos < source.size()) {
        size_t end = source.find('\n', pos);
        if (end == std::string::npos) end = source.size();
        std::string line = source.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();

        if (!line.empty() && line[0] == ';') continue;
        // '.topic' must be followed by the end of the line, a space or a tab, so '.topics' is
        // text.
        if (line.compare(0, 6, ".topic") == 0 &&
            (line.size() == 6 || line[6] == ' ' || line[6] == '\t')) {
            startTopic(line.substr(6), lineNo);
            continue;
        }
        if (topics.empty()) {
            if (!trim(line).empty()) error(lineNo, "text before the first .topic");
            continue;
        }
        // Tabs are expanded first, so the later checks for leading and trailing blanks deal with
        // spaces only.
        textLine(expandTabs(line), lineNo);
    }
    if (!topics.empty()) flushParagraph();
    // 'no topics' is reported only when nothing else went wrong.
    if (topics.empty() && found.empty()) error(lineNo, "no topics");

    for (auto& topic : topics)
        for (const auto& ref : topic.refs)
            if (!numberOf.count(ref.target))
                error(ref.line, "unknown cross-reference target '" + ref.target + "'");
    std::string bytes;
    // write() runs only on sound input; oversized output is itself an error, after which the empty
    // string is returned.
    if (found.empty()) bytes = write();
    if (bytes.size() > helpMaxFileSize) error(lineNo, "the help file would be too large");
    if (found.empty()) return bytes;
    // Reported in the order of the source.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [line, message] : found)
        errors.push_back(sourceName + ":" + std::to_string(line) + ": " + message);
    return {};
}

void Compiler::startTopic(const std::string& spec, int line) {
    // The previous topic's pending paragraph is closed first, and blank lines do not carry over.
    if (!topics.empty()) flushParagraph();
    topics.emplace_back();
    blanks = 0;
    textSize = 0;
    Topic& topic = topics.back();

    size_t pos = 0;
    do {
        size_t comma = spec.find(',', pos);
        std::string item =
            spec.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
        // After the last item pos passes the end and the loop stops; an empty spec still yields
        // one empty item, which is an error.
        pos = comma == std::string::npos ? spec.size() + 1 : comma + 1;
        size_t eq = item.find('=');
        std::string name = trim(item.substr(0, eq));
        std::string number = eq == std::string::npos ? "" : trim(item.substr(eq + 1));
        // The 5-digit limit keeps stoul from overflowing before the range check, e.g. '70000'
        // passes the length test and fails the range test; a bad item is reported and skipped
        // while the line's other items still count.
        if (!isName(name) || number.empty() || number.size() > 5 ||
            !std::all_of(number.begin(), number.end(),
                         [](unsigned char c) { return std::isdigit(c); }) ||
            std::stoul(number) > 0xFFFF) {
            error(line, "expected NAME=NUMBER (0 to 65535) in .topic, found '" + trim(item) + "'");
            continue;
        }
        auto value = static_cast<uint16_t>(std::stoul(number));
        if (lineOfName.count(name)) {
            error(line, "topic name '" + name + "' already used on line " +
                            std::to_string(lineOfName[name]));
            continue;
        }
        if (lineOfNumber.count(value)) {
            error(line, "help context " + number + " already used on line " +
                            std::to_string(lineOfNumber[value]));
            continue;
        }
        lineOfName[name] = line;
        lineOfNumber[value] = line;
        numberOf[name] = value;
        topic.names.emplace_back(name, value);
    } while (pos <= spec.size());
}

void Compiler::textLine(std::string line, int lineNo) {
    // Trailing spaces are dropped; a line that becomes empty ends the paragraph and counts as a
    // blank line.
    size_t last = line.find_last_not_of(' ');
    line.erase(last == std::string::npos ? 0 : last + 1);
    if (line.empty()) {
        flushParagraph();
        ++blanks;
        return;
    }
    std::string text;
    std::vector<PendingRef> refs;
    // A line with a bad reference is dropped; its error is already recorded.
    if (!parseRefs(line, lineNo, text, refs)) return;
    // A line starting with a space is kept as it stands, leading spaces included, as an unwrapped
    // paragraph of its own.
    if (line[0] == ' ') {
        flushParagraph();
        addParagraph(std::move(text), false, std::move(refs));
        return;
    }
    // Lines are joined with one space, and this line's reference offsets move by what came before,
    // e.g. after 'see' and the space a reference at 0 moves to 4.
    if (inPara) {
        para += ' ';
    } else {
        inPara = true;
    }
    for (auto& r : refs)
        r.offset += para.size();
    para += text;
    paraRefs.insert(paraRefs.end(), refs.begin(), refs.end());
}

void Compiler::flushParagraph() {
    if (!inPara) return;
    inPara = false;
    addParagraph(std::move(para), true, std::move(paraRefs));
    // Moved-from strings and vectors are left unspecified, so both are cleared for the next
    // paragraph.
    para.clear();
    paraRefs.clear();
}

void Compiler::addParagraph(std::string text, bool wrap, std::vector<PendingRef> refs) {
    Topic& topic = topics.back();
    // Blank lines count only between paragraphs of a topic.
    if (!topic.paragraphs.empty())
        for (; blanks > 0; --blanks) {
            // Each blank line becomes an empty unwrapped paragraph, one byte of topic text for its
            // line feed; blanks before the first paragraph are discarded by the reset below.
            topic.paragraphs.emplace_back("", false);
            textSize += 1;
        }
    blanks = 0;
    for (auto& r : refs) {
        // Paragraph offsets become topic offsets, e.g. after 'Hello' and one blank line textSize
        // is 7, so a reference at the start of the next paragraph gets 7.
        r.offset += textSize;
        topic.refs.push_back(r);
    }
    textSize += text.size() + 1;
    topic.paragraphs.emplace_back(std::move(text), wrap);
}

bool Compiler::parseRefs(const std::string& line, int lineNo, std::string& text,
                         std::vector<PendingRef>& refs) {
    for (size_t i = 0; i < line.size(); ++i) {
        // Only an opening brace is special; a lone '}' stays in the text.
        if (line[i] != '{') {
            text += line[i];
            continue;
        }
        if (i + 1 < line.size() && line[i + 1] == '{') { // "{{" is a brace
            text += '{';
            ++i;
            continue;
        }
        size_t close = line.find('}', i + 1);
        if (close == std::string::npos) {
            error(lineNo, "unterminated cross-reference");
            return false;
        }
        std::string inner = line.substr(i + 1, close - i - 1);
        // Split at the last colon, so the shown text may hold colons; without one the target is
        // shown: 'See {the intro:Intro}.' gives 'See the intro.' with a reference at offset 4 of
        // length 9.
        size_t colon = inner.rfind(':');
        std::string target = trim(colon == std::string::npos ? inner : inner.substr(colon + 1));
        std::string shown = colon == std::string::npos ? target : trim(inner.substr(0, colon));
        if (!isName(target)) {
            error(lineNo, "bad cross-reference target '" + target + "'");
            return false;
        }
        // The length must fit the u16 that write() stores.
        if (shown.empty() || shown.size() > 0xFFFF) {
            error(lineNo, "bad cross-reference text");
            return false;
        }
        refs.push_back({text.size(), shown.size(), target, lineNo});
        text += shown;
        i = close;
    }
    return true;
}

std::string Compiler::write() {
    std::vector<std::pair<uint16_t, size_t>> contexts; // number, topic index
    for (size_t t = 0; t < topics.size(); ++t)
        for (const auto& name : topics[t].names)
            contexts.emplace_back(name.second, t);
    // Ascending context order; each name gets its own entry, and the names of one topic share its
    // offset.
    std::sort(contexts.begin(), contexts.end());

    std::string body;
    std::vector<uint32_t> topicOffset;
    // The context table sits right after the header, so with 3 contexts the first topic starts at
    // 24 + 3 * 8 = 48.
    const size_t bodyStart = helpHeaderSize + contexts.size() * 8;
    for (const Topic& topic : topics) {
        topicOffset.push_back(static_cast<uint32_t>(bodyStart + body.size()));
        putU32(body, static_cast<uint32_t>(topic.paragraphs.size()));
        for (const auto& [text, wrap] : topic.paragraphs) {
            putU16(body, wrap ? 1 : 0);
            putU32(body, static_cast<uint32_t>(text.size()));
            body += text;
        }
        putU32(body, static_cast<uint32_t>(topic.refs.size()));
        for (const auto& ref : topic.refs) {
            putU32(body, static_cast<uint32_t>(ref.offset));
            putU16(body, static_cast<uint32_t>(ref.length));
            // run() checked every target, so at() finds it.
            putU16(body, numberOf.at(ref.target));
        }
    }

    std::string out(helpSignature, sizeof helpSignature);
    putU16(out, helpVersion);
    putU32(out, static_cast<uint32_t>(bodyStart + body.size()));
    putU32(out, static_cast<uint32_t>(contexts.size()));
    putU32(out, helpHeaderSize);
    putU32(out, static_cast<uint32_t>(topics.size()));
    for (const auto& [number, topic] : contexts) {
        putU16(out, number);
        putU16(out, 0);
        putU32(out, topicOffset[topic]);
    }
    return out + body;
}

} // namespace

std::string compileHelp(const std::string& source, std::vector<std::string>& errors,
                        const std::string& sourceName) {
    // A new Compiler per call, so no state carries from one source to the next.
    return Compiler(errors, sourceName).run(source);
}
