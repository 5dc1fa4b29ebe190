#include "store/MimeText.h"

#include "store/FlowedText.h"
#include "store/HtmlText.h"
#include "store/MimeBody.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Deeper nesting is left to the full decode (which turns parts past its own limit into lines).
constexpr int maxNesting = 8;

enum class Encoding { none, base64, quotedPrintable };

// What the scan needs of an entity's header. The views point into the message.
struct Fields {
    std::string_view type = "text", subtype = "plain";
    std::string_view charset, boundary, format, delSp;
    Encoding encoding = Encoding::none;
    bool mime = false; // a MIME-Version, Content-Type or Content-Transfer-Encoding field was seen
};

// Whether the two are equal but for the case of A-Z; inline, as most of these comparisons end at
// the length.
inline bool same(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const char x = a[i], y = b[i];
        const char lower = static_cast<char>(y | 0x20);
        if (x != y && ((x | 0x20) != lower || lower < 'a' || lower > 'z')) return false;
    }
    return true;
}

// Where the next line feed at or after 'from' is; 'n' when there is none. Header lines and the
// lines of a body are a few dozen bytes: sixteen are looked at at once, without a call.
size_t nextNewline(const char* s, size_t from, size_t n) {
    size_t i = from;
#if defined(__SSE2__)
    const __m128i nl = _mm_set1_epi8('\n');
    for (; i + 16 <= n; i += 16) {
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)), nl)));
        if (mask) return i + static_cast<size_t>(__builtin_ctz(mask));
    }
#endif
    for (; i < n; ++i)
        if (s[i] == '\n') return i;
    return n;
}

// Where the colon after a field name that starts at 'from' is: the first byte that is not
// printable ASCII, 'n' when there is none. Sixteen bytes are looked at at once.
size_t nameEnd(const char* s, size_t from, size_t n) {
    size_t i = from;
#if defined(__SSE2__)
    const __m128i colon = _mm_set1_epi8(':'), printable = _mm_set1_epi8('!'),
                  del = _mm_set1_epi8(0x7F);
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        // Bytes from 0x80 up are negative, so below '!' too.
        const __m128i stop =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, colon), _mm_cmpeq_epi8(v, del)),
                         _mm_cmplt_epi8(v, printable));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(stop));
        if (mask) {
            i += static_cast<size_t>(__builtin_ctz(mask));
            return s[i] == ':' ? i : n;
        }
    }
#endif
    for (; i < n && s[i] != ':'; ++i)
        if (s[i] <= ' ' || s[i] == 0x7F) return n;
    return i;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// A token of a Content-Type value: printable ASCII but blanks and the special characters.
bool isTokenChar(char c) {
    static const auto table = [] {
        std::array<bool, 256> t{};
        for (int i = '!'; i < 0x7F; ++i)
            t[static_cast<size_t>(i)] = !std::strchr("()<>@,;:\\\"/[]?=", i);
        return t;
    }();
    return table[static_cast<unsigned char>(c)];
}

struct Cursor {
    std::string_view s;
    size_t at = 0;
    void skipBlanks() {
        while (at < s.size() && isBlank(s[at]))
            ++at;
    }
    std::string_view token() {
        const size_t from = at;
        while (at < s.size() && isTokenChar(s[at]))
            ++at;
        return s.substr(from, at - from);
    }
    bool take(char c) {
        if (at >= s.size() || s[at] != c) return false;
        ++at;
        return true;
    }
    bool done() const { return at >= s.size(); }
};

// "type/subtype" and its parameters. Comments, parameters in RFC 2231 form, encoded words and
// quoted pairs are not taken: GMime reads them in ways of its own.
bool readContentType(std::string_view value, Fields& f) {
    Cursor c{value};
    c.skipBlanks();
    f.type = c.token();
    c.skipBlanks();
    if (f.type.empty() || !c.take('/')) return false;
    c.skipBlanks();
    f.subtype = c.token();
    if (f.subtype.empty()) return false;
    bool seen[4] = {};
    for (;;) {
        c.skipBlanks();
        if (c.done()) return true;
        if (!c.take(';')) return false;
        c.skipBlanks();
        if (c.done()) return true;
        const std::string_view name = c.token();
        if (name.empty() || name.find('*') != std::string_view::npos) return false;
        c.skipBlanks();
        if (!c.take('=')) return false;
        c.skipBlanks();
        std::string_view v;
        if (c.take('"')) {
            const size_t close = value.find('"', c.at);
            if (close == std::string_view::npos) return false;
            v = value.substr(c.at, close - c.at);
            if (v.find('\\') != std::string_view::npos || v.find('\n') != std::string_view::npos)
                return false;
            c.at = close + 1;
        } else {
            v = c.token();
            if (v.empty()) return false;
        }
        if (v.find("=?") != std::string_view::npos) return false;
        static constexpr std::string_view names[] = {"charset", "boundary", "format", "delsp"};
        std::string_view* slots[] = {&f.charset, &f.boundary, &f.format, &f.delSp};
        for (int i = 0; i < 4; ++i)
            if (same(name, names[i])) {
                if (seen[i]) return false;
                seen[i] = true;
                *slots[i] = v;
            }
    }
}

bool readEncoding(std::string_view value, Fields& f) {
    value = trimmed(value);
    if (value.empty() || same(value, "7bit") || same(value, "8bit") || same(value, "binary"))
        f.encoding = Encoding::none;
    else if (same(value, "base64"))
        f.encoding = Encoding::base64;
    else if (same(value, "quoted-printable"))
        f.encoding = Encoding::quotedPrintable;
    else
        return false;
    return true;
}

// Only text shown inline is taken: an attachment is shown as a part line.
bool readDisposition(std::string_view value) {
    value = trimmed(value.substr(0, value.find(';')));
    return value.empty() || same(value, "inline");
}

// The fields of a header (its lines up to the empty one, each ending in a line feed). False for a
// line that is not a field, a carriage return, or a field of these that comes twice.
bool readHeader(std::string_view header, Fields& f) {
    std::string_view type, encoding, disposition;
    std::string_view* open = nullptr; // the field whose value continuation lines extend
    const char* s = header.data();
    const size_t n = header.size();
    auto lineEnd = [&](size_t from) { return nextNewline(s, from, n); };
    size_t at = 0;
    while (at < n) {
        size_t eol;
        if (s[at] == ' ' || s[at] == '\t') {
            // A header does not start with a continuation line.
            if (at == 0) return false;
            eol = lineEnd(at);
            if (open) *open = std::string_view(open->data(), s + eol - open->data());
        } else {
            // The name: printable ASCII up to the colon.
            const size_t colon = nameEnd(s, at, n);
            if (colon == at || colon == n) return false;
            const std::string_view name = header.substr(at, colon - at);
            eol = lineEnd(colon);
            open = nullptr;
            std::string_view* slot = nullptr;
            const char first = static_cast<char>(name[0] | 0x20);
            if (first == 'c' && name.size() > 8) {
                if (same(name, "Content-Type"))
                    slot = &type;
                else if (same(name, "Content-Transfer-Encoding"))
                    slot = &encoding;
                else if (same(name, "Content-Disposition"))
                    slot = &disposition;
            } else if (first == 'm' && same(name, "MIME-Version")) {
                f.mime = true;
            }
            if (slot) {
                if (slot->data()) return false;
                *slot = header.substr(colon + 1, eol - colon - 1);
                open = slot;
                // A Content-Disposition alone does not make a message MIME.
                if (slot != &disposition) f.mime = true;
            }
        }
        if (eol > at && s[eol - 1] == '\r') return false;
        at = eol + 1;
    }
    if (type.data() && !readContentType(type, f)) return false;
    if (encoding.data() && !readEncoding(encoding, f)) return false;
    return !disposition.data() || readDisposition(disposition);
}

// Where an entity's header ends: the header's size (its last line end included) and where the
// content starts; false when there is no empty line.
bool splitHeader(std::string_view entity, std::string_view& header, std::string_view& content) {
    if (entity.starts_with("\n")) {
        header = {};
        content = entity.substr(1);
        return true;
    }
    const size_t blank = entity.find("\n\n");
    if (blank == std::string_view::npos) return false;
    header = entity.substr(0, blank + 1);
    content = entity.substr(blank + 2);
    return true;
}

// Appends the lines of 'text' as the decoded view cuts them: at each line feed, a carriage
// return before it dropped, no line after a final line feed.
void appendLines(std::string& out, std::string_view text) {
    if (text.empty()) return;
    if (!std::memchr(text.data(), '\r', text.size())) {
        out.append(text);
        if (text.back() != '\n') out += '\n';
        return;
    }
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t end = std::min(text.find('\n', pos), text.size());
        std::string_view line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        out.append(line);
        out += '\n';
        pos = end + 1;
    }
}

// Base64 written the usual way (lines of whole groups of the alphabet, LF or CR LF, padding only
// at the end) decoded and appended to 'out'; false, with 'out' as it was, for anything else,
// which the careful decoding takes.
bool decodeCleanBase64(std::string_view in, std::string& out) {
    static const auto table = [] {
        std::array<int8_t, 256> t{};
        t.fill(-1);
        const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i)
            t[static_cast<unsigned char>(alphabet[i])] = static_cast<int8_t>(i);
        return t;
    }();
    const size_t start = out.size();
    out.resize(start + in.size() / 4 * 3 + 3);
    char* w = out.data() + start;
    const auto* s = reinterpret_cast<const unsigned char*>(in.data());
    const size_t n = in.size();
    auto fail = [&] {
        out.resize(start);
        return false;
    };
    // Group by group: a line end may only stand between groups, so every line is whole groups.
    bool padded = false;
    size_t q = 0;
    while (q < n) {
        if (s[q] == '\n') {
            ++q;
            continue;
        }
        if (s[q] == '\r' && q + 1 < n && s[q + 1] == '\n') {
            q += 2;
            continue;
        }
        if (padded || n - q < 4) return fail();
        const int a = table[s[q]], b = table[s[q + 1]], c = table[s[q + 2]], d = table[s[q + 3]];
        if ((a | b | c | d) < 0) {
            // Only the last group may be padded, and nothing but line ends may follow it.
            if (a < 0 || b < 0 || s[q + 3] != '=' || (c < 0 && s[q + 2] != '=')) return fail();
            *w++ = static_cast<char>(a << 2 | b >> 4);
            if (c >= 0) *w++ = static_cast<char>((b & 15) << 4 | c >> 2);
            padded = true;
        } else {
            const uint32_t v = static_cast<uint32_t>(a << 18 | b << 12 | c << 6 | d);
            *w++ = static_cast<char>(v >> 16);
            *w++ = static_cast<char>(v >> 8);
            *w++ = static_cast<char>(v);
        }
        q += 4;
    }
    out.resize(static_cast<size_t>(w - out.data()));
    return true;
}

bool isHex(unsigned char c) {
    return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f');
}
int hexValue(unsigned char c) {
    return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}

// Quoted-printable decoded as GMime's decoder does it, runs between '=' copied whole: "=XX" a
// byte, '=' at a line end a soft break, any other '=' and the two bytes after it kept as they
// are, an '=' in the last two bytes dropped. Appended to 'out'.
void decodeQuotedPrintable(std::string_view in, std::string& out) {
    const size_t start = out.size();
    out.resize(start + in.size());
    char* w = out.data() + start;
    const char* s = in.data();
    const size_t n = in.size();
    size_t i = 0;
    while (i < n) {
        const void* eq = std::memchr(s + i, '=', n - i);
        const size_t at = eq ? static_cast<size_t>(static_cast<const char*>(eq) - s) : n;
        std::memcpy(w, s + i, at - i);
        w += at - i;
        if (at + 1 >= n) break;
        const auto c1 = static_cast<unsigned char>(s[at + 1]);
        if (c1 == '\n') {
            i = at + 2;
            continue;
        }
        if (at + 2 >= n) break;
        const auto c2 = static_cast<unsigned char>(s[at + 2]);
        if (isHex(c1) && isHex(c2)) {
            *w++ = static_cast<char>(hexValue(c1) << 4 | hexValue(c2));
        } else if (!(c1 == '\r' && c2 == '\n')) {
            *w++ = '=';
            *w++ = static_cast<char>(c1);
            *w++ = static_cast<char>(c2);
        }
        i = at + 3;
    }
    out.resize(static_cast<size_t>(w - out.data()));
}

bool isUtf8Family(std::string_view charset) {
    return charset.empty() || same(charset, "us-ascii") || same(charset, "ascii") ||
           same(charset, "utf-8") || same(charset, "utf8");
}

bool isText(const Fields& f) {
    return same(f.type, "text");
}
bool isHtml(const Fields& f) {
    return isText(f) && same(f.subtype, "html");
}

class Scanner {
  public:
    Scanner(std::string& out, std::string& work) : out_(out), work_(work) {}

    bool entity(const Fields& f, std::string_view content, int depth) {
        if (same(f.type, "multipart")) return multipart(f, content, depth);
        return isText(f) && leaf(f, content);
    }

  private:
    // One empty line between the parts of a mixed multipart, as the decoded view puts it.
    void separate() {
        const size_t n = out_.size();
        if (n > 0 && !(n == 1 || out_[n - 2] == '\n')) out_ += '\n';
    }

    // 'emit' false only checks that the structure is one the scan reads as GMime does (a part
    // not shown still decides where the parts around it end).
    bool multipart(const Fields& f, std::string_view content, int depth, bool emit = true) {
        const std::string_view boundary = f.boundary;
        if (depth >= maxNesting || boundary.empty() || f.encoding != Encoding::none) return false;
        // Blanks that end a boundary are blanks after a boundary line's boundary too.
        if (boundary.back() == ' ' || boundary.back() == '\t') return false;
        // A digest's parts are messages.
        if (same(f.subtype, "digest")) return false;
        // GMime tries the boundaries of every enclosing multipart on each line; one that begins
        // like another could end a different part there.
        for (std::string_view outer : bounds_)
            if (outer.starts_with(boundary) || boundary.starts_with(outer)) return false;
        if (std::memchr(content.data(), '\r', content.size())) return false;

        std::vector<std::string_view> parts;
        size_t partStart = std::string_view::npos;
        bool ended = false;
        size_t pos = 0;
        while (pos < content.size()) {
            const size_t at = content.find("--", pos);
            if (at == std::string_view::npos) break;
            pos = at + 1;
            if ((at > 0 && content[at - 1] != '\n') ||
                content.substr(at + 2, boundary.size()) != boundary)
                continue;
            const size_t lineEnd = std::min(content.find('\n', at), content.size());
            std::string_view rest =
                content.substr(at + 2 + boundary.size(), lineEnd - at - 2 - boundary.size());
            const bool last = rest.starts_with("--");
            if (last) rest.remove_prefix(2);
            if (rest.find_first_not_of(" \t") != std::string_view::npos) continue;
            if (partStart != std::string_view::npos) {
                // The line feed before a boundary line belongs to the boundary.
                if (at == partStart) return false;
                parts.push_back(content.substr(partStart, at - 1 - partStart));
            }
            if (last) {
                ended = true;
                break;
            }
            partStart = std::min(lineEnd + 1, content.size());
            pos = partStart;
        }
        if (!ended && partStart != std::string_view::npos)
            parts.push_back(content.substr(partStart));
        if (parts.empty()) return false;

        std::vector<std::pair<Fields, std::string_view>> children;
        children.reserve(parts.size());
        for (std::string_view part : parts) {
            std::string_view header, body;
            Fields child;
            if (!splitHeader(part, header, body) || !readHeader(header, child)) return false;
            children.emplace_back(child, body);
        }
        bounds_.push_back(boundary);
        bool ok = true;
        if (!emit) {
            for (size_t i = 0; ok && i < children.size(); ++i)
                if (same(children[i].first.type, "multipart"))
                    ok = multipart(children[i].first, children[i].second, depth + 1, false);
        } else if (same(f.subtype, "alternative")) {
            // Plain text first, then HTML; a part that only holds plain text further down, or a
            // last part that is no text, is left to the full decode.
            const std::pair<Fields, std::string_view>* chosen = nullptr;
            for (const auto& c : children)
                if (!chosen && isText(c.first) && !isHtml(c.first)) chosen = &c;
            for (const auto& c : children)
                if (!chosen && same(c.first.type, "multipart")) ok = false;
            for (const auto& c : children)
                if (!chosen && isHtml(c.first)) chosen = &c;
            ok = ok && chosen && entity(chosen->first, chosen->second, depth + 1);
            for (const auto& c : children)
                if (ok && &c != chosen && same(c.first.type, "multipart"))
                    ok = multipart(c.first, c.second, depth + 1, false);
        } else {
            for (size_t i = 0; ok && i < children.size(); ++i) {
                if (i > 0) separate();
                ok = entity(children[i].first, children[i].second, depth + 1);
            }
        }
        bounds_.pop_back();
        return ok;
    }

    bool leaf(const Fields& f, std::string_view content) {
        const bool html = isHtml(f);
        const bool flowed = !html && same(f.format, "flowed");
        // Plain text in UTF-8 or ASCII is decoded straight into the text.
        const bool direct = !html && !flowed && isUtf8Family(f.charset);
        if (f.encoding == Encoding::none && direct) {
            appendLines(out_, content);
            return true;
        }
        std::string_view text = content, rest;
        if (f.encoding != Encoding::none) {
            std::string& into = direct ? out_ : work_;
            if (!direct) work_.clear();
            const size_t start = into.size();
            if (f.encoding == Encoding::quotedPrintable) {
                decodeQuotedPrintable(content, into);
            } else if (!decodeCleanBase64(content, into)) {
                // What follows the sound part is shown as it stands.
                const size_t sound = mimedecode::soundBase64(content);
                rest = content.substr(sound);
                work_.assign(content.substr(0, sound));
                mimedecode::decodeBase64InPlace(work_);
                if (direct) out_.append(work_);
            }
            if (direct) {
                finishLines(start);
                appendLines(out_, rest);
                return true;
            }
            text = work_;
        }
        std::string converted;
        if (!isUtf8Family(f.charset)) {
            converted =
                mimedecode::charsetToUtf8(std::string(text), std::string(f.charset).c_str());
            text = converted;
        }
        if (html) {
            for (const std::string& line : htmlToText(text)) {
                out_ += line;
                out_ += '\n';
            }
        } else if (flowed) {
            std::vector<std::string> lines;
            appendFlowed(lines, text, same(f.delSp, "yes"), 0);
            for (const std::string& line : lines) {
                out_ += line;
                out_ += '\n';
            }
        } else {
            appendLines(out_, text);
        }
        appendLines(out_, rest);
        return true;
    }

    // Turns the bytes decoded into the text from 'start' on into its lines.
    void finishLines(size_t start) {
        if (out_.size() == start) return;
        if (std::memchr(out_.data() + start, '\r', out_.size() - start)) {
            work_.assign(out_, start);
            out_.resize(start);
            appendLines(out_, work_);
        } else if (out_.back() != '\n') {
            out_ += '\n';
        }
    }

    std::string& out_;
    std::string& work_;
    std::vector<std::string_view> bounds_;
};

} // namespace

bool MimeTextScan::scan(std::string_view message, std::string& text, size_t bodyStart) {
    text.clear();
    // An mbox envelope line, as the decoded view passes over it.
    const size_t firstEol = message.find('\n');
    const std::string_view firstLine = message.substr(0, firstEol);
    const size_t colon = firstLine.find(':');
    if (message.starts_with("From ") ||
        (!firstLine.empty() && (colon == std::string_view::npos ||
                                firstLine.substr(0, colon).find(' ') != std::string_view::npos))) {
        if (firstEol == std::string_view::npos) return false;
        message = message.substr(firstEol + 1);
        bodyStart = bodyStart > firstEol + 1 ? bodyStart - firstEol - 1 : std::string_view::npos;
    }
    // A header that starts with its empty line holds no MIME field.
    if (message.empty() || message[0] == '\n') return false;
    std::string_view header, content;
    if (bodyStart != std::string_view::npos && bodyStart >= 2 && bodyStart <= message.size() &&
        message.substr(bodyStart - 2, 2) == "\n\n") {
        header = message.substr(0, bodyStart - 1);
        content = message.substr(bodyStart);
    } else if (!splitHeader(message, header, content)) {
        return false;
    }
    Fields f;
    if (!readHeader(header, f) || !f.mime) return false;
    return Scanner(text, work_).entity(f, content, 0);
}
