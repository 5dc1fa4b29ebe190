/*
 * Turns HTML into wrapped plain-text lines. htmlToText scans the input once. Character references
 * become UTF-8 through namedEntity and appendUtf8. Comments and script, style, head and title
 * elements are skipped. Each tag is reduced to its lowercased name, which decides line breaks,
 * blank lines, quote depth and preformatted mode. All other characters go to a TextBuilder, which
 * collapses blanks outside pre, holds the open line, and on each line end either keeps it as is or
 * wraps it with its quote prefix. finish must come last: it flushes the open line and drops
 * trailing blank lines.
 */
#include "store/HtmlText.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

void appendUtf8(std::string& out, uint32_t cp) {
    // Zero, values past U+10FFFF and surrogates become U+FFFD, so the output is always valid
    // UTF-8. For example, 0xE9 gives 0xC0|(0xE9>>6) = C3, then 0x80|(0xE9&0x3F) = A9.
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | cp >> 6);
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | cp >> 12);
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | cp >> 18);
        out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The named references mail programs actually write.
uint32_t namedEntity(std::string_view name) {
    static const struct {
        const char* name;
        uint32_t cp;
    } table[] = {{"amp", '&'},      {"lt", '<'},        {"gt", '>'},       {"quot", '"'},
                 {"apos", '\''},    {"nbsp", ' '},      {"copy", 0xA9},    {"reg", 0xAE},
                 {"trade", 0x2122}, {"hellip", 0x2026}, {"mdash", 0x2014}, {"ndash", 0x2013},
                 {"lsquo", 0x2018}, {"rsquo", 0x2019},  {"ldquo", 0x201C}, {"rdquo", 0x201D},
                 {"laquo", 0xAB},   {"raquo", 0xBB},    {"middot", 0xB7},  {"bull", 0x2022},
                 {"euro", 0x20AC},  {"pound", 0xA3},    {"deg", 0xB0},     {"times", 0xD7},
                 {"auml", 0xE4},    {"ouml", 0xF6},     {"uuml", 0xFC},    {"Auml", 0xC4},
                 {"Ouml", 0xD6},    {"Uuml", 0xDC},     {"szlig", 0xDF},   {"eacute", 0xE9},
                 {"egrave", 0xE8},  {"aacute", 0xE1},   {"agrave", 0xE0},  {"ccedil", 0xE7},
                 {"shy", 0xAD},     {"zwnj", 0x200C},   {"zwj", 0x200D}};
    for (const auto& e : table)
        if (name == e.name) return e.cp;
    // 0 means no such name; the caller then copies the '&' as ordinary text. The match is
    // case-sensitive, so "auml" and "Auml" differ.
    return 0;
}

// Collects the text: words joined by single blanks, explicit breaks, blank lines between
// paragraphs, and preformatted lines kept as they are.
class TextBuilder {
  public:
    explicit TextBuilder(size_t width) : width_(width) {}

    // In pre mode CR is dropped, LF ends the line even when it is empty, and a tab becomes one
    // blank. Outside pre a run of blanks becomes one pending blank, added only before the next
    // visible character, and never at a line start because it is set only while line_ holds text.
    void text(char c, bool pre) {
        if (pre) {
            if (c == '\r') return;
            if (c == '\n') {
                endLine(true);
                return;
            }
            line_ += c == '\t' ? ' ' : c;
            lineIsPre_ = true;
            return;
        }
        if (isSpace(c)) {
            pendingSpace_ = !line_.empty();
            return;
        }
        if (pendingSpace_) line_ += ' ';
        pendingSpace_ = false;
        line_ += c;
    }
    void raw(std::string_view s, bool pre) {
        for (char c : s)
            text(c, pre);
    }

    // Ends the line when it holds something ('force': even when it is empty).
    void endLine(bool force = false) {
        // Without force an empty line ends nothing, so several block tags in a row add no empty
        // lines; only br forces one.
        if (!line_.empty() || force) flush();
        pendingSpace_ = false;
    }
    // Ends the line and leaves one blank line before what follows.
    void paragraph() {
        endLine();
        blankWanted_ = true;
    }

    // Lines from now on are quoted this deep ("> " for each level).
    void setQuoteDepth(int depth) { quoteDepth_ = std::max(0, depth); }

    std::vector<std::string> finish() {
        endLine();
        while (!lines_.empty() && lines_.back().empty())
            lines_.pop_back();
        return std::move(lines_);
    }

  private:
    void flush() {
        // The blank line goes in only after a non-empty line, so repeated paragraph() calls give
        // one blank line and none at the top.
        if (blankWanted_ && !lines_.empty() && !lines_.back().empty()) lines_.emplace_back();
        blankWanted_ = false;
        // Depth 2 gives ">> ", and empty lines get no prefix.
        const std::string prefix = quoteDepth_ > 0 ? std::string(quoteDepth_, '>') + " " : "";
        if (lineIsPre_ || line_.empty())
            lines_.push_back(line_.empty() ? std::string() : prefix + line_);
        else
            wrap(line_, prefix);
        line_.clear();
        lineIsPre_ = false;
    }

    // Counts characters, not bytes, by skipping UTF-8 continuation bytes (10xxxxxx); "é" (C3 A9)
    // counts as 1.
    static size_t chars(std::string_view s) {
        return static_cast<size_t>(
            std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
    }

    void wrap(std::string_view s, const std::string& prefix) {
        // The prefix takes room from the width, but never more than half of it. Width 76 with ">>
        // " gives 73; width 10 with a 16-deep prefix gives max(5, 1) = 5.
        const size_t width =
            std::max(width_ / 2, width_ > prefix.size() ? width_ - prefix.size() : 1);
        std::string out;
        size_t outChars = 0;
        size_t pos = 0;
        while (pos < s.size()) {
            size_t end = s.find(' ', pos);
            if (end == std::string_view::npos) end = s.size();
            std::string_view word = s.substr(pos, end - pos);
            size_t n = chars(word);
            // Lines break only at ASCII blanks, so the two-byte no-break space stays inside its
            // word. A word wider than the width is never split; it starts a line of its own and
            // runs past the width.
            if (!out.empty() && outChars + 1 + n > width) {
                lines_.push_back(prefix + out);
                out.clear();
                outChars = 0;
            }
            if (!out.empty()) {
                out += ' ';
                ++outChars;
            }
            out += word;
            outChars += n;
            pos = end + 1;
        }
        lines_.push_back(prefix + out);
    }

    size_t width_;
    std::vector<std::string> lines_;
    std::string line_;
    bool lineIsPre_ = false;
    bool pendingSpace_ = false;
    bool blankWanted_ = false;
    int quoteDepth_ = 0;
};

bool isParagraphTag(const std::string& t) {
    return t == "p" || t == "blockquote" || t == "table" || t == "ul" || t == "ol" || t == "dl" ||
           t == "pre" || (t.size() == 2 && t[0] == 'h' && t[1] >= '1' && t[1] <= '6');
}

bool isLineTag(const std::string& t) {
    return t == "div" || t == "tr" || t == "li" || t == "dt" || t == "dd" || t == "section" ||
           t == "article" || t == "header" || t == "footer" || t == "address" || t == "center" ||
           t == "form" || t == "caption" || t == "body" || t == "html";
}

// Where the element 'name' that starts at 'pos' is closed (past its "</name...>"), or the end.
size_t skipElement(std::string_view html, size_t pos, const std::string& name) {
    // Lowercasing keeps every byte's position, so an offset found in the copy is also valid in
    // html. An element that is never closed swallows the rest of the input.
    const std::string lowerHtml = lower(html.substr(pos));
    size_t close = lowerHtml.find("</" + name);
    if (close == std::string::npos) return html.size();
    size_t gt = html.find('>', pos + close);
    return gt == std::string_view::npos ? html.size() : gt + 1;
}

} // namespace

std::vector<std::string> htmlToText(std::string_view html, size_t width) {
    // A width of 0 is treated as 1.
    TextBuilder out(std::max<size_t>(width, 1));
    int preDepth = 0, quoteDepth = 0;
    size_t i = 0;
    while (i < html.size()) {
        char c = html[i];
        if (c == '&') {
            size_t semi = html.find(';', i + 1);
            // A reference counts only when its ';' lies within 10 bytes of the '&'; "&amp;" has
            // semi - i = 4. A bare '&' in running text is copied unchanged.
            if (semi != std::string_view::npos && semi - i <= 10) {
                std::string_view name = html.substr(i + 1, semi - i - 1);
                uint32_t cp = 0;
                if (name.size() > 1 && name[0] == '#') {
                    bool hex = name[1] == 'x' || name[1] == 'X';
                    std::string_view digits = name.substr(hex ? 2 : 1);
                    bool ok = !digits.empty();
                    for (char d : digits) {
                        if (!(hex ? std::isxdigit(static_cast<unsigned char>(d))
                                  : std::isdigit(static_cast<unsigned char>(d)))) {
                            ok = false;
                            break;
                        }
                        cp = cp * (hex ? 16 : 10) +
                             static_cast<uint32_t>(std::isdigit(static_cast<unsigned char>(d))
                                                       ? d - '0'
                                                       : std::tolower(d) - 'a' + 10);
                        // Capping at 0x110000 keeps long digit runs from overflowing; appendUtf8
                        // then writes U+FFFD, as for "&#99999999;".
                        if (cp > 0x10FFFF) cp = 0x110000;
                    }
                    // A non-digit rejects the whole reference, and the text is copied from its '&'
                    // onward.
                    if (!ok) cp = 0;
                } else {
                    cp = namedEntity(name);
                }
                if (cp != 0) {
                    std::string ch;
                    appendUtf8(ch, cp);
                    // A no-break space must not join words across a wrap, but it is a blank.
                    out.raw(cp == ' ' && preDepth == 0 ? std::string_view("\xC2\xA0") : ch,
                            preDepth > 0);
                    i = semi + 1;
                    continue;
                }
            }
            out.text(c, preDepth > 0);
            ++i;
            continue;
        }
        // A '<' starts a tag only when a letter, '/', '!' or '?' follows, so "a < b" stays text.
        if (c != '<' || i + 1 >= html.size() ||
            !(std::isalpha(static_cast<unsigned char>(html[i + 1])) || html[i + 1] == '/' ||
              html[i + 1] == '!' || html[i + 1] == '?')) {
            out.text(c, preDepth > 0);
            ++i;
            continue;
        }
        // An unterminated comment consumes the rest of the input.
        if (html.substr(i, 4) == "<!--") {
            size_t end = html.find("-->", i + 4);
            i = end == std::string_view::npos ? html.size() : end + 3;
            continue;
        }
        // A tag: its name, then its attributes up to the '>' outside quotes.
        size_t j = i + 1;
        bool closing = html[j] == '/';
        if (closing) ++j;
        size_t nameStart = j;
        while (j < html.size() && (std::isalnum(static_cast<unsigned char>(html[j]))))
            ++j;
        std::string name = lower(html.substr(nameStart, j - nameStart));
        char quote = 0;
        // A '>' inside a quoted attribute value does not end the tag. A tag such as "<!DOCTYPE
        // ...>" or "<?xml ...?>" has an empty name and matches none of the cases below, so it is
        // simply dropped.
        while (j < html.size() && (quote || html[j] != '>')) {
            if (quote && html[j] == quote)
                quote = 0;
            else if (!quote && (html[j] == '"' || html[j] == '\''))
                quote = html[j];
            ++j;
        }
        i = j < html.size() ? j + 1 : html.size();

        // Only an opening tag skips its element; a stray closing tag matches no case and is
        // ignored.
        if (!closing &&
            (name == "script" || name == "style" || name == "head" || name == "title")) {
            i = skipElement(html, i, name);
            continue;
        }
        if (name == "br") {
            out.endLine(true);
        } else if (name == "hr") {
            out.paragraph();
            // The rule is written in pre mode, so it is neither wrapped nor collapsed.
            out.raw(std::string(std::min<size_t>(width, 40), '-'), true);
            out.paragraph();
        } else if (name == "pre") {
            out.paragraph();
            // preDepth counts nesting and never drops below zero, so an extra </pre> cannot leave
            // pre mode while an outer pre is still open.
            preDepth = std::max(0, preDepth + (closing ? -1 : 1));
        } else if (isParagraphTag(name)) {
            out.paragraph();
            if (name == "blockquote") {
                // paragraph() first flushes the open line at the old depth; the new depth, kept
                // between 0 and 16, applies only to lines flushed after it.
                quoteDepth = std::clamp(quoteDepth + (closing ? -1 : 1), 0, 16);
                out.setQuoteDepth(quoteDepth);
            }
        } else if (isLineTag(name)) {
            out.endLine();
            if (name == "li" && !closing) out.raw("* ", false);
        } else if (name == "td" || name == "th") {
            // An opening cell adds one pending blank, so text in adjacent cells does not run
            // together.
            if (!closing) out.text(' ', false);
        }
    }
    return out.finish();
}
