/*
 * Reads and rewrites the header of an outgoing entry as text. headerFields is the single scanner:
 * it cuts the header into Field views that point into the caller's message, so the message must
 * outlive them, and each public reader runs it afresh on its own input. completeMessage copies the
 * fields, re-encodes those that hold 8-bit bytes and appends the ones missing. MessageIds keeps a
 * count per digest across calls, so its IDs depend on the order in which entries are passed in.
 */
#include "sync/OutgoingMessage.h"

#include "store/HeaderEncode.h"
#include "sys/Blanks.h"
#include "sys/NoCase.h"

#include <openssl/sha.h>

#include <clocale>
#include <cstdio>

namespace {

// Drops every CR and LF, so a folded value becomes one line; the blank that opened each
// continuation line stays.
std::string unfolded(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c != '\n' && c != '\r') out += c;
    return out;
}

// One field of the header: its name (blanks before the colon cut), its whole text (continuation
// lines included, each line with its line feed) and where in it the value starts.
struct Field {
    std::string_view name;
    std::string_view text;
    size_t valueAt = 0;

    std::string value() const { return std::string(trimBlanks(unfolded(text.substr(valueAt)))); }
};

// The header's fields, and where the header ends (the position of the empty line, or the end).
std::vector<Field> headerFields(std::string_view message, size_t& headerEnd) {
    std::vector<Field> fields;
    size_t p = 0;
    // Only a line beginning with LF ends the header; a message without one is all header, and
    // headerEnd becomes its size.
    while (p < message.size() && message[p] != '\n') {
        size_t end = message.find('\n', p);
        end = end == std::string_view::npos ? message.size() : end + 1;
        // A line opening with a blank widens the view of the field before it to this line's end;
        // as the very first line it starts a field of its own.
        if ((message[p] == ' ' || message[p] == '\t') && !fields.empty()) {
            Field& last = fields.back();
            last.text =
                message.substr(last.text.data() - message.data(),
                               end - static_cast<size_t>(last.text.data() - message.data()));
        } else {
            std::string_view line = message.substr(p, end - p);
            // A line without a colon gets an empty name and an empty value.
            size_t colon = line.find(':');
            // "Bcc :" is the obsolete form of "Bcc:" and means the same.
            std::string_view name =
                colon == std::string_view::npos ? std::string_view() : line.substr(0, colon);
            while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
                name.remove_suffix(1);
            fields.push_back(
                {name, line, colon == std::string_view::npos ? line.size() : colon + 1});
        }
        p = end;
    }
    headerEnd = p;
    return fields;
}

bool isAddressField(std::string_view name) {
    for (std::string_view f : {"From", "To", "Cc", "Bcc", "Reply-To", "Sender"})
        if (equalNoCase(name, f)) return true;
    return false;
}

} // namespace

std::optional<std::string> headerField(std::string_view message, std::string_view name) {
    size_t end = 0;
    for (const Field& f : headerFields(message, end))
        if (equalNoCase(f.name, name)) return f.value();
    return std::nullopt;
}

std::vector<std::string> headerFieldValues(std::string_view message, std::string_view name) {
    size_t end = 0;
    std::vector<std::string> out;
    for (const Field& f : headerFields(message, end))
        if (equalNoCase(f.name, name)) out.push_back(f.value());
    return out;
}

std::string withoutField(std::string_view message, std::string_view name) {
    size_t end = 0;
    std::string out;
    for (const Field& f : headerFields(message, end))
        if (!equalNoCase(f.name, name)) out += f.text;
    out += message.substr(end);
    return out;
}

std::string_view messageBody(std::string_view message) {
    size_t end = 0;
    headerFields(message, end);
    return end < message.size() ? message.substr(end + 1) : std::string_view();
}

std::string addressDomain(std::string_view from) {
    std::vector<std::string> addresses = headerAddresses(from);
    std::string_view address = addresses.empty() ? from : addresses.front();
    size_t at = address.rfind('@');
    if (at == std::string_view::npos) return {};
    std::string domain(trimBlanks(address.substr(at + 1)));
    // The last '@' counts, and a '>' or blank left after the domain is cut: a domain text
    // "example.org> " becomes "example.org".
    while (!domain.empty() && (domain.back() == '>' || domain.back() == ' '))
        domain.pop_back();
    return domain;
}

std::string MessageIds::next(std::string_view entry) {
    if (auto own = headerField(entry, "Message-ID"); own && !own->empty()) return *own;
    unsigned char digest[SHA256_DIGEST_LENGTH];
    // The archive's stamp first, with its length, so that no stamp and entry run into another's.
    std::string input = std::to_string(archive_.size()) + ":" + archive_;
    // With stamp "ab" the input starts "2:ab", which stamp "a" followed by an entry beginning "b"
    // ("1:ab") cannot give.
    input += entry;
    SHA256(reinterpret_cast<const unsigned char*>(input.data()), input.size(), digest);
    static const char hex[] = "0123456789abcdef";
    std::string text;
    // 128 bits name an entry well enough and keep the ID short.
    for (size_t i = 0; i < 16; ++i) {
        text += hex[digest[i] >> 4];
        text += hex[digest[i] & 15];
    }
    // Counted per digest over this object's life: the first entry of given bytes gets
    // "<hex@host>", the next equal one "<hex.2@host>".
    unsigned count = ++seen_[text];
    if (count > 1) text += "." + std::to_string(count);
    return "<" + text + "@" + host_ + ">";
}

std::string completeMessage(std::string_view entry, const HeaderAdditions& add) {
    size_t end = 0;
    std::vector<Field> fields = headerFields(entry, end);
    // 8-bit bytes anywhere, body included, decide the MIME lines; a field's own bytes decide
    // whether it is re-encoded.
    const bool eightBit = hasEightBit(entry);
    std::string out;
    auto has = [&](std::string_view name) {
        for (const Field& f : fields)
            if (equalNoCase(f.name, name)) return true;
        return false;
    };
    for (const Field& f : fields) {
        if (f.name.empty() || !hasEightBit(f.text)) {
            out += f.text;
            if (out.back() != '\n') out += '\n'; // a header that ends the entry
            continue;
        }
        // Rewritten on one line: the folded value joined, the blanks before the colon dropped, the
        // text encoded.
        std::string value = f.value();
        out += std::string(f.name) + ": " +
               (isAddressField(f.name) ? encodeAddressText(value) : encodeHeaderText(value)) + "\n";
    }
    // has looks at the entry's own fields, not at what was added; an empty value adds nothing, so
    // an empty HeaderAdditions member leaves its field out.
    auto addField = [&](std::string_view name, const std::string& value) {
        if (!has(name) && !value.empty()) out += std::string(name) + ": " + value + "\n";
    };
    addField("From", encodeAddressText(add.from));
    addField("Date", add.date);
    addField("Message-ID", add.messageId);
    addField("User-Agent", add.userAgent);
    if (eightBit) {
        addField("MIME-Version", "1.0");
        addField("Content-Type", "text/plain; charset=UTF-8");
        addField("Content-Transfer-Encoding", "8bit");
    }
    // The empty line and body follow unchanged; an entry without an empty line gets one after the
    // header.
    out += entry.substr(end);
    if (end == entry.size()) out += "\n";
    return out;
}

std::string dateField(std::time_t when) {
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm local{};
    localtime_r(&when, &local);
    // tm_gmtoff is seconds east of UTC: 3600 gives 60 minutes and "+0100"; -16200 gives -270,
    // written "-0430".
    long offset = local.tm_gmtoff / 60;
    char sign = offset < 0 ? '-' : '+';
    if (offset < 0) offset = -offset;
    char text[64];
    std::snprintf(text, sizeof text, "%s, %d %s %d %02d:%02d:%02d %c%02ld%02ld",
                  days[local.tm_wday % 7], local.tm_mday, months[local.tm_mon % 12],
                  local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec, sign,
                  offset / 60, offset % 60);
    return text;
}
