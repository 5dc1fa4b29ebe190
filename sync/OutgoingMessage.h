// What an entry of the reply packet becomes before it leaves: the header lines a host packet
// maker adds (From, Date, Message-ID, User-Agent, and for 8-bit text the MIME lines and encoded
// words), the fields read from it, and Bcc taken out of what is sent.
#pragma once

#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The first field of that name in the header (any case), continuation lines joined, blanks
// around it cut; nullopt when the header has none.
std::optional<std::string> headerField(std::string_view message, std::string_view name);

// The value of every field of that name, in order.
std::vector<std::string> headerFieldValues(std::string_view message, std::string_view name);

// The message without any field of that name (with its continuation lines).
std::string withoutField(std::string_view message, std::string_view name);

// The body: what follows the empty line that ends the header (empty without one).
std::string_view messageBody(std::string_view message);

// The domain of the address in a From text ("Me <me@example.org>" gives "example.org").
std::string addressDomain(std::string_view from);

// Message-IDs for the entries of one archive. An entry that has one (Kelvara gives each entry its
// own when it is written) keeps it, so an entry packed again is known wherever it lies. Any other
// entry (an archive made by hand) gets a digest of the archive's stamp and its bytes, with a
// count for byte-equal entries ("<hex@host>", "<hex.2@host>", ...): the same archive read again
// (a send cut short) gives the same IDs, while the same text in another archive is another entry.
class MessageIds {
  public:
    MessageIds(std::string host, std::string archiveStamp)
        : host_(std::move(host)), archive_(std::move(archiveStamp)) {}
    std::string next(std::string_view entry);

  private:
    std::string host_;
    std::string archive_;
    std::map<std::string, unsigned> seen_;
};

struct HeaderAdditions {
    std::string from;
    std::string messageId;
    std::string date;
    std::string userAgent;
};

// The entry with the header lines it lacks: From, Date, Message-ID, User-Agent; when the entry
// holds bytes above 127, MIME-Version, Content-Type (UTF-8) and Content-Transfer-Encoding (8bit)
// unless present, and its non-ASCII header words as encoded words.
std::string completeMessage(std::string_view entry, const HeaderAdditions& add);

// A Date field's text for the moment, in local time ("Sun, 13 Dec 2026 15:10:00 +0100").
std::string dateField(std::time_t when);
