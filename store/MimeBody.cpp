#include "store/MimeBody.h"

#include "store/FlowedText.h"
#include "store/HtmlText.h"
#include "sys/NoCase.h"

#include <gmime/gmime.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <mutex>

namespace {

// Nesting deeper than this shows the inner parts as part lines only.
constexpr int maxDepth = 32;

struct GObjectUnref {
    void operator()(gpointer p) const {
        if (p) g_object_unref(p);
    }
};
template <class T> using GRef = std::unique_ptr<T, GObjectUnref>;

// GMime is set up once and never shut down: its type registrations and charset tables stay
// reachable for the rest of the run, so the leak checker has nothing to report.
void initGMime() {
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

bool startsNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && equalNoCase(s.substr(0, prefix.size()), prefix);
}

std::string_view orEmpty(const char* s) {
    return s ? std::string_view(s) : std::string_view();
}

// The lines of 'text', a CR before a line end dropped; no line after a final line end.
void appendLines(std::vector<std::string>& out, std::string_view text) {
    size_t pos = 0;
    while (pos < text.size()) {
        size_t eol = text.find('\n', pos);
        size_t end = eol == std::string_view::npos ? text.size() : eol;
        std::string_view line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        out.emplace_back(line);
        pos = end + 1;
    }
}

std::string readAll(GMimeStream* stream) {
    std::string out;
    if (!stream) return out;
    g_mime_stream_reset(stream);
    // Read straight into a buffer of the stream's length: a large part is held once, not in a
    // string that doubles as it grows.
    const gint64 length = g_mime_stream_length(stream);
    if (length > 0) out.reserve(static_cast<size_t>(length));
    char buf[65536];
    ssize_t n;
    while ((n = g_mime_stream_read(stream, buf, sizeof buf)) > 0)
        out.append(buf, static_cast<size_t>(n));
    g_mime_stream_reset(stream);
    return out;
}

// The content with its transfer encoding undone.
std::string decodedContent(GMimeDataWrapper* content) {
    GRef<GMimeStream> mem(g_mime_stream_mem_new());
    g_mime_data_wrapper_write_to_stream(content, mem.get());
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(mem.get()));
    return bytes ? std::string(reinterpret_cast<const char*>(bytes->data), bytes->len)
                 : std::string();
}

size_t decodedSize(GMimeDataWrapper* content) {
    GRef<GMimeStream> null(g_mime_stream_null_new());
    g_mime_data_wrapper_write_to_stream(content, null.get());
    return GMIME_STREAM_NULL(null.get())->written;
}

} // namespace

namespace mimedecode {
namespace {
bool isBase64Char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/';
}

} // namespace

// How much of base64 text decodes soundly: whole lines of the alphabet, in complete groups of
// four, nothing after the padding. What follows is shown as it stands.
size_t soundBase64(std::string_view enc) {
    size_t pos = 0, sound = 0, count = 0;
    bool padded = false;
    while (pos < enc.size()) {
        size_t eol = enc.find('\n', pos);
        size_t end = eol == std::string_view::npos ? enc.size() : eol;
        size_t next = eol == std::string_view::npos ? enc.size() : eol + 1;
        std::string_view line = enc.substr(pos, end - pos);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        bool bad = padded && !line.empty();
        size_t pads = 0;
        for (char c : line) {
            if (c == '=') {
                ++pads;
            } else if (!isBase64Char(c) || pads > 0) {
                bad = true;
                break;
            }
        }
        count += line.size();
        if (pads > 0) {
            padded = true;
            if (pads > 2 || count % 4 != 0) bad = true;
        }
        if (bad) break;
        pos = next;
        if (count % 4 == 0) sound = next;
    }
    return sound;
}

// Decodes the base64 text in 'text' in place (the decoded bytes are fewer than the letters, so
// they never overtake what is still to be read) and cuts it to the decoded bytes. Bytes outside
// the alphabet are passed over; padding ends a group early.
void decodeBase64InPlace(std::string& text) {
    static const auto table = [] {
        std::array<int8_t, 256> t{};
        t.fill(-1);
        const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i)
            t[static_cast<unsigned char>(alphabet[i])] = static_cast<int8_t>(i);
        return t;
    }();
    size_t w = 0;
    uint32_t bits = 0;
    int have = 0;
    for (char c : text) {
        if (c == '=') {
            // "xx==" gives one byte, "xxx=" two; the group is done either way.
            if (have >= 2) text[w++] = static_cast<char>(bits >> (have == 2 ? 4 : 10));
            if (have == 3) text[w++] = static_cast<char>(bits >> 2);
            bits = 0;
            have = 0;
            continue;
        }
        const int8_t v = table[static_cast<unsigned char>(c)];
        if (v < 0) continue;
        bits = (bits << 6) | static_cast<uint32_t>(v);
        if (++have == 4) {
            text[w++] = static_cast<char>(bits >> 16);
            text[w++] = static_cast<char>(bits >> 8);
            text[w++] = static_cast<char>(bits);
            bits = 0;
            have = 0;
        }
    }
    text.resize(w);
}

// 'bytes' in the charset 'charset' as UTF-8. An unknown charset leaves the text as it is, and a
// byte the charset does not allow goes through unchanged (the screen shows it as Latin-1).
std::string charsetToUtf8(std::string bytes, const char* charset) {
    std::string_view cs = orEmpty(charset);
    if (cs.empty() || equalNoCase(cs, "us-ascii") || equalNoCase(cs, "ascii") ||
        equalNoCase(cs, "utf-8") || equalNoCase(cs, "utf8"))
        return bytes;
    initGMime();
    iconv_t cd = g_mime_iconv_open("UTF-8", charset);
    if (cd == reinterpret_cast<iconv_t>(-1)) return bytes;
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    char* in = bytes.data();
    size_t inLeft = bytes.size();
    char buf[4096];
    while (inLeft > 0) {
        char* o = buf;
        size_t oLeft = sizeof buf;
        size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
        int err = errno;
        out.append(buf, static_cast<size_t>(o - buf));
        if (r == static_cast<size_t>(-1) && err != E2BIG && inLeft > 0) {
            out += *in++;
            --inLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    char* o = buf;
    size_t oLeft = sizeof buf;
    iconv(cd, nullptr, nullptr, &o, &oLeft);
    out.append(buf, static_cast<size_t>(o - buf));
    g_mime_iconv_close(cd);
    return out;
}

} // namespace mimedecode

namespace {
using namespace mimedecode;

std::string mimeTypeOf(GMimeObject* object) {
    GMimeContentType* type = g_mime_object_get_content_type(object);
    if (!type) return "application/octet-stream";
    std::string media(orEmpty(g_mime_content_type_get_media_type(type)));
    std::string sub(orEmpty(g_mime_content_type_get_media_subtype(type)));
    std::string out = media + "/" + sub;
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool isAttachment(GMimeObject* object) {
    return equalNoCase(orEmpty(g_mime_object_get_disposition(object)), "attachment");
}

// A leaf shown as text: text/plain (any text/ type but HTML) that is not an attachment.
bool isPlainText(GMimeObject* object) {
    if (!GMIME_IS_PART(object) || isAttachment(object)) return false;
    std::string type = mimeTypeOf(object);
    return type.starts_with("text/") && type != "text/html";
}

bool isHtml(GMimeObject* object) {
    return GMIME_IS_PART(object) && !isAttachment(object) && mimeTypeOf(object) == "text/html";
}

bool holdsPlainText(GMimeObject* object, int depth) {
    if (depth > maxDepth) return false;
    if (isPlainText(object)) return true;
    if (!GMIME_IS_MULTIPART(object)) return false;
    auto* multipart = GMIME_MULTIPART(object);
    for (int i = 0; i < g_mime_multipart_get_count(multipart); ++i)
        if (holdsPlainText(g_mime_multipart_get_part(multipart, i), depth + 1)) return true;
    return false;
}

// The part of an alternative to show: plain text first, then a part that holds plain text,
// then HTML, else the last one (the sender's preferred form).
GMimeObject* chooseAlternative(GMimeMultipart* multipart, int depth) {
    const int n = g_mime_multipart_get_count(multipart);
    for (int i = 0; i < n; ++i)
        if (isPlainText(g_mime_multipart_get_part(multipart, i)))
            return g_mime_multipart_get_part(multipart, i);
    for (int i = 0; i < n; ++i)
        if (holdsPlainText(g_mime_multipart_get_part(multipart, i), depth + 1))
            return g_mime_multipart_get_part(multipart, i);
    for (int i = 0; i < n; ++i)
        if (isHtml(g_mime_multipart_get_part(multipart, i)))
            return g_mime_multipart_get_part(multipart, i);
    return n > 0 ? g_mime_multipart_get_part(multipart, n - 1) : nullptr;
}

// Control characters in a file name would break the part's line.
std::string printable(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return out;
}

class BodyWriter {
  public:
    BodyWriter(std::vector<std::string>& out, int width) : out_(out), width_(width) {}

    bool flowed = false; // a part was flowed text

    void object(GMimeObject* object, int depth) {
        if (!object) return;
        if (GMIME_IS_MULTIPART(object)) {
            multipart(GMIME_MULTIPART(object), depth);
        } else if (GMIME_IS_MESSAGE_PART(object)) {
            message(GMIME_MESSAGE_PART(object), depth);
        } else if (GMIME_IS_PART(object)) {
            part(GMIME_PART(object));
        }
    }

  private:
    void separate() {
        if (!out_.empty() && !out_.back().empty()) out_.emplace_back();
    }

    void multipart(GMimeMultipart* multipart, int depth) {
        const int n = g_mime_multipart_get_count(multipart);
        if (n == 0) {
            // No part was found (no boundary, or one that never comes): the text as it stands.
            appendLines(out_, orEmpty(g_mime_multipart_get_prologue(multipart)));
            return;
        }
        if (depth >= maxDepth) {
            for (int i = 0; i < n; ++i)
                partLineOf(g_mime_multipart_get_part(multipart, i));
            return;
        }
        GMimeContentType* type = g_mime_object_get_content_type(GMIME_OBJECT(multipart));
        if (type &&
            equalNoCase(orEmpty(g_mime_content_type_get_media_subtype(type)), "alternative")) {
            object(chooseAlternative(multipart, depth), depth + 1);
            return;
        }
        for (int i = 0; i < n; ++i) {
            if (i > 0) separate();
            object(g_mime_multipart_get_part(multipart, i), depth + 1);
        }
    }

    void message(GMimeMessagePart* part, int depth) {
        partLineOf(GMIME_OBJECT(part));
        GMimeMessage* inner = g_mime_message_part_get_message(part);
        if (!inner || depth >= maxDepth) return;
        for (const char* field : {"From", "Date", "Subject"}) {
            const char* value = g_mime_object_get_header(GMIME_OBJECT(inner), field);
            if (!value) continue;
            char* decoded = g_mime_utils_header_decode_text(nullptr, value);
            out_.push_back(std::string(field) + ": " + printable(orEmpty(decoded)));
            g_free(decoded);
        }
        out_.emplace_back();
        object(g_mime_message_get_mime_part(inner), depth + 1);
    }

    void part(GMimePart* part) {
        GMimeObject* object = GMIME_OBJECT(part);
        bool html = isHtml(object);
        if (!html && !isPlainText(object)) {
            partLineOf(object);
            return;
        }
        GMimeDataWrapper* content = g_mime_part_get_content(part);
        if (!content) return;
        std::string decoded, rest;
        if (g_mime_data_wrapper_get_encoding(content) == GMIME_CONTENT_ENCODING_BASE64) {
            // One copy of the part: the text as sent, decoded where it lies.
            decoded = readAll(g_mime_data_wrapper_get_stream(content));
            size_t sound = soundBase64(decoded);
            rest = decoded.substr(sound);
            decoded.resize(sound);
            decodeBase64InPlace(decoded);
        } else {
            decoded = decodedContent(content);
        }
        std::string text = charsetToUtf8(
            std::move(decoded), g_mime_object_get_content_type_parameter(object, "charset"));
        if (html) {
            for (std::string& line : htmlToText(text))
                out_.push_back(std::move(line));
        } else if (equalNoCase(orEmpty(g_mime_object_get_content_type_parameter(object, "format")),
                               "flowed")) {
            const char* delSp = g_mime_object_get_content_type_parameter(object, "delsp");
            appendFlowed(out_, text, equalNoCase(orEmpty(delSp), "yes"), width_);
            flowed = true;
        } else {
            appendLines(out_, text);
        }
        appendLines(out_, rest);
    }

    void partLineOf(GMimeObject* object) {
        size_t size = 0;
        std::string name;
        if (GMIME_IS_PART(object)) {
            GMimePart* part = GMIME_PART(object);
            if (GMimeDataWrapper* content = g_mime_part_get_content(part))
                size = decodedSize(content);
            name = printable(orEmpty(g_mime_part_get_filename(part)));
        } else {
            GRef<GMimeStream> null(g_mime_stream_null_new());
            if (GMIME_IS_MESSAGE_PART(object)) {
                if (GMimeMessage* inner =
                        g_mime_message_part_get_message(GMIME_MESSAGE_PART(object)))
                    g_mime_object_write_to_stream(GMIME_OBJECT(inner), nullptr, null.get());
            } else {
                g_mime_object_write_content_to_stream(object, nullptr, null.get());
            }
            size = GMIME_STREAM_NULL(null.get())->written;
        }
        out_.push_back(partLine(mimeTypeOf(object), name, size));
    }

    std::vector<std::string>& out_;
    int width_;
};

// Where the header ends: the offset of the empty line that ends it, or npos.
size_t headerEnd(std::string_view message) {
    if (message.starts_with("\n")) return 0;
    size_t blank = message.find("\n\n");
    return blank == std::string_view::npos ? blank : blank + 1;
}

bool hasMimeFields(std::string_view header) {
    size_t pos = 0;
    while (pos < header.size()) {
        size_t eol = header.find('\n', pos);
        std::string_view line =
            header.substr(pos, eol == std::string_view::npos ? std::string_view::npos : eol - pos);
        if (isMimeField(line)) return true;
        if (eol == std::string_view::npos) break;
        pos = eol + 1;
    }
    return false;
}

} // namespace

bool isMimeField(std::string_view line) {
    return startsNoCase(line, "MIME-Version:") || startsNoCase(line, "Content-Type:") ||
           startsNoCase(line, "Content-Transfer-Encoding:");
}

std::string partLine(std::string_view mimeType, std::string_view fileName, size_t size) {
    std::string line = "[Part: " + std::string(mimeType);
    if (!fileName.empty()) line += ", \"" + std::string(fileName) + "\"";
    line += ", " + std::to_string(size) + (size == 1 ? " byte]" : " bytes]");
    return line;
}

MimeBody decodeMimeBody(std::string_view message, int wrapWidth) {
    MimeBody body;
    // An mbox envelope line is not part of the header GMime reads.
    // An mbox area's message starts after the "From " of its envelope line: the rest of that
    // line (sender and date, no field name before a colon) is passed over too.
    const size_t firstEol = message.find('\n');
    const std::string_view firstLine = message.substr(0, firstEol);
    const size_t colon = firstLine.find(':');
    if (message.starts_with("From ") ||
        (!firstLine.empty() && (colon == std::string_view::npos ||
                                firstLine.substr(0, colon).find(' ') != std::string_view::npos))) {
        message =
            firstEol == std::string_view::npos ? std::string_view() : message.substr(firstEol + 1);
    }
    const size_t end = headerEnd(message);
    if (end == std::string_view::npos || !hasMimeFields(message.substr(0, end))) return body;
    body.mime = true;

    initGMime();
    // The parser reads the message where it lies instead of a copy of its own: the stream is
    // given the bytes without owning them, and its parts are pieces of it. The shell of the
    // byte array outlives the stream and is freed without the bytes, which stay the caller's.
    struct ByteArrayShell {
        GByteArray* array;
        ~ByteArrayShell() { g_byte_array_free(array, FALSE); }
    } shell{g_byte_array_new_take(reinterpret_cast<guint8*>(const_cast<char*>(message.data())),
                                  static_cast<gsize>(message.size()))};
    GRef<GMimeStream> stream(g_mime_stream_mem_new_with_byte_array(shell.array));
    g_mime_stream_mem_set_owner(GMIME_STREAM_MEM(stream.get()), FALSE);
    GRef<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    GRef<GMimeMessage> parsed(g_mime_parser_construct_message(parser.get(), nullptr));
    GMimeObject* top = parsed ? g_mime_message_get_mime_part(parsed.get()) : nullptr;
    if (!top) {
        appendLines(body.lines, message.substr(end + 1));
        return body;
    }
    BodyWriter writer(body.lines, wrapWidth);
    writer.object(top, 0);
    body.flowed = writer.flowed;
    return body;
}
