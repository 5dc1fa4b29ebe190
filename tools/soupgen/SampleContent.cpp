/*
 * Builds the sample packet's areas from fixed texts. AreaBuilder turns each thread's posts into
 * messages with times, IDs, From and Date values, quoted reply bodies and mail or news headers,
 * then sorts an area's messages by time. A reply reads its parent's Made record, so posts are
 * built in thread order, and a post's parent index must name an earlier post in the same thread.
 * The round number shifts every time and serial, so each round yields its own repeatable set.
 * Posts flagged as sent by the user are built so that replies can quote them, but they are left
 * out of the area.
 */
#include "tools/soupgen/SampleContent.h"

#include "tools/soupgen/MailDate.h"
#include "tools/soupgen/SampleTexts.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace soupgen {

namespace {

constexpr size_t maxQuotedLines = 10;
// One week plus 97 minutes; round n moves every message time by n times this.
constexpr int64_t roundShift = 7 * 86400 + 97 * 60;
constexpr const char* userHost = "mail.pipeline.example.net";

// A message as made, with what its replies need from it.
struct Made {
    Message message;
    int64_t time = 0;
    Who author = tom;
    std::string id;
    std::string from;     // the From value
    std::string date;     // the Date value
    std::string chain;    // References of a reply to it: its own References and its ID
    std::string quotable; // the body without the signature
    // False for posts flagged sentByUser.
    bool inPacket = true;
};

// An address with no '@' is returned whole.
std::string domainOf(std::string_view address) {
    size_t at = address.find('@');
    return std::string(at == std::string_view::npos ? address : address.substr(at + 1));
}

std::string fromValue(const SamplePerson& p) {
    switch (p.form) {
    case FromForm::angle:
        return std::string(p.name) + " <" + p.address + ">";
    case FromForm::paren:
        return std::string(p.address) + " (" + p.name + ")";
    case FromForm::bare:
        break;
    }
    return p.address;
}

// The name a reader of the From value would call the person by.
std::string shownName(const SamplePerson& p) {
    // For the bare form the address is the only name the From value shows.
    return p.form == FromForm::bare ? p.address : p.name;
}

// Digits are added least significant first, padded with '0' and then reversed, so the padding ends
// up in front: base36(36, 3) gives "010". Longer values are never cut.
std::string base36(uint64_t v, size_t width) {
    std::string s;
    do {
        s += "0123456789abcdefghijklmnopqrstuvwxyz"[v % 36];
        v /= 36;
    } while (v != 0);
    while (s.size() < width)
        s += '0';
    std::reverse(s.begin(), s.end());
    return s;
}

// The ID a news server of the poster's site would give: <token$serial@news.site>.
std::string newsId(int64_t time, unsigned serial, const SamplePerson& p) {
    return "<" + base36(static_cast<uint64_t>(time) / 4, 6) + "$" + base36(serial, 3) + "@news." +
           domainOf(p.address) + ">";
}

// A sendmail queue ID: the hour and a letter for the minute, then a serial.
std::string queueId(int64_t time, unsigned serial) {
    CivilTime c = civilTime(time);
    char id[16];
    // The hour becomes a letter from 'A', and the minute is scaled onto 26 letters (minute 59
    // gives 'Z'). The serial is scrambled by 7919 into five digits: serial 1 gives 07919.
    std::snprintf(id, sizeof id, "%c%cA%05u", 'A' + c.hour, 'A' + c.minute * 26 / 60,
                  serial * 7919u % 100000u);
    return id;
}

// The ID sendmail of the sender's site would give: <yyyymmddhhmm.QUEUEID@site>.
std::string mailId(int64_t time, unsigned serial, const SamplePerson& p) {
    CivilTime c = civilTime(time);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04lld%02d%02d%02d%02d.", static_cast<long long>(c.year),
                  c.month, c.day, c.hour, c.minute);
    return "<" + std::string(stamp) + queueId(time, serial) + "@" + domainOf(p.address) + ">";
}

// A final newline adds no empty last line; "a\n\nb\n" gives "a", "" and "b", and empty text gives
// no lines.
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) nl = text.size();
        lines.push_back(text.substr(pos, nl - pos));
        pos = nl + 1;
    }
    return lines;
}

void trimBlankEnds(std::vector<std::string_view>& lines) {
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    while (!lines.empty() && lines.front().empty())
        lines.erase(lines.begin());
}

// The part of a message a reply quotes: all of it (less older quotes) when short, else its last
// paragraphs as far as they fit.
std::vector<std::string_view> quotedPart(std::string_view body) {
    std::vector<std::string_view> all, own;
    for (auto line : splitLines(body)) {
        // Lines quoted two or more levels deep are dropped entirely.
        if (line.starts_with("> >") || line.starts_with(">>")) continue;
        all.push_back(line);
        // The body's own lines are those not starting with '>'.
        if (!line.starts_with(">")) own.push_back(line);
    }
    trimBlankEnds(all);
    // A body of at most maxQuotedLines lines, after dropping deeper quotes, is quoted in full,
    // older single-level quotes included.
    if (all.size() <= maxQuotedLines) return all;
    // Strip the attribution line of the older quote along with it.
    trimBlankEnds(own);
    if (!own.empty() && own.front().ends_with("wrote:")) own.erase(own.begin());
    // Whole paragraphs from the end, as many as fit; at least the last one.
    size_t start = own.size();
    // Walks paragraphs back from the end. Example with own paragraphs of 4, 5 and 3 lines: the 3
    // is taken, then 5 (9 lines with the blank between), then 4 would make 14 > 10, so 9 lines are
    // quoted.
    for (;;) {
        size_t end = start;
        while (end > 0 && own[end - 1].empty())
            --end;
        if (end == 0) break;
        size_t p = end;
        while (p > 0 && !own[p - 1].empty())
            --p;
        if (start != own.size() && own.size() - p > maxQuotedLines) break;
        start = p;
        if (own.size() - start >= maxQuotedLines) break;
    }
    std::vector<std::string_view> part(own.begin() + static_cast<long>(start), own.end());
    trimBlankEnds(part);
    // The last paragraph alone may exceed the limit; only its final maxQuotedLines lines are kept.
    if (part.size() > maxQuotedLines)
        part.erase(part.begin(), part.end() - static_cast<long>(maxQuotedLines));
    return part;
}

std::string attribution(const SamplePerson& replier, const SamplePerson& author, const Made& parent,
                        bool news) {
    switch (replier.attribution) {
    case Attribution::inArticle:
        // The "In article" form suits news only, so mail replies fall through to the "On date"
        // form.
        if (news) return "In article " + parent.id + ", " + parent.from + " wrote:";
        [[fallthrough]];
    case Attribution::onDate:
        return "On " + parent.date + ", " + shownName(author) + " wrote:";
    case Attribution::nameWrote:
        return shownName(author) + " wrote:";
    case Attribution::fullWrote:
        return std::string(author.name) + " <" + author.address + "> wrote:";
    }
    return {};
}

// UTF-8 to ISO-8859-1; every character of the sample's Latin-1 text has a code there.
std::string toLatin1(std::string_view utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        // Lead bytes 0xC2 and 0xC3 start the two-byte forms of U+0080 to U+00FF; C3 A9 becomes
        // 0xE9. Every other byte is copied unchanged.
        if (c >= 0xC2 && c <= 0xC3 && i + 1 < utf8.size()) {
            out += static_cast<char>(((c & 0x03) << 6) | (utf8[i + 1] & 0x3F));
            ++i;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

bool hasEightBit(std::string_view s) {
    return std::any_of(s.begin(), s.end(), [](char c) { return (c & 0x80) != 0; });
}

class AreaBuilder {
  public:
    AreaBuilder(const SampleAreaText& area, unsigned round) : area_(area), round_(round) {}

    Area build() {
        Area out{area_.name, area_.kind, {}};
        // Midnight UTC of the area's start date, moved by the round.
        const int64_t start = utcSeconds(area_.year, area_.month, area_.day, 0, 0, 0) +
                              static_cast<int64_t>(round_) * roundShift;
        for (const auto& thread : area_.threads) {
            std::vector<Made> made;
            for (const auto& post : thread.posts) {
                // A reply's time counts from its parent's time; a thread's first post counts from
                // the area start plus the thread's day and minute offsets.
                int64_t t = post.parent >= 0 ? made[static_cast<size_t>(post.parent)].time
                                             : start + thread.startDay * int64_t{86400} +
                                                   thread.startMinute * int64_t{60};
                // Adds 0 to 59 seconds taken from serial_, before makePost raises it, and from the
                // round, so times are not whole minutes.
                t += post.delayMinutes * int64_t{60} + (serial_ * 37 + round_ * 11) % 60;
                made.push_back(
                    makePost(thread, post, t,
                             post.parent >= 0 ? &made[static_cast<size_t>(post.parent)] : nullptr));
            }
            // Posts sent by the user stay in made only while their thread is built, so later
            // replies can still quote them.
            for (auto& m : made)
                if (m.inPacket) all_.push_back(std::move(m));
        }
        // stable_sort keeps the thread order of messages with equal times.
        std::stable_sort(all_.begin(), all_.end(),
                         [](const Made& a, const Made& b) { return a.time < b.time; });
        for (auto& m : all_)
            out.messages.push_back(std::move(m.message));
        return out;
    }

  private:
    Made makePost(const SampleThread& thread, const SamplePost& post, int64_t time,
                  const Made* parent) {
        const auto& people = samplePeople();
        const SamplePerson& who = people[post.author];
        const bool news = area_.type == AreaType::news;
        // Unique within a builder, and offset by 1000 per round.
        const unsigned serial = serial_++ + round_ * 1000u;

        Made m;
        m.time = time;
        m.author = post.author;
        m.inPacket = (post.flags & sentByUser) == 0;
        m.from = fromValue(who);
        m.date = rfc822Date(time, who.zone);
        m.id = news ? newsId(time, serial, who) : mailId(time, serial, who);
        std::string references = parent ? parent->chain : std::string();
        // A first post's chain is its own ID; a reply appends its ID to its parent's chain.
        m.chain = references.empty() ? m.id : references + " " + m.id;

        std::string body;
        if (parent && (post.flags & noQuote) == 0) {
            const SamplePerson& author = people[parent->author];
            body += attribution(who, author, *parent, news) + "\n";
            for (auto line : quotedPart(parent->quotable)) {
                // An empty quoted line gets a bare '>' with no trailing blank.
                body += line.empty() ? ">" : "> ";
                body += line;
                body += '\n';
            }
            body += '\n';
        }
        std::string_view text = post.text;
        // One leading newline in the source text is dropped.
        if (text.starts_with('\n')) text.remove_prefix(1);
        body += text;
        // Taken before the signature is added, so replies never quote it.
        m.quotable = body;
        if (*who.signature && (post.flags & noSignature) == 0) {
            if (!body.empty() && body.back() != '\n') body += '\n';
            // The signature follows a blank line and the "-- " separator line.
            body += "\n-- \n";
            body += who.signature;
            body += '\n';
        }
        if ((post.flags & noFinalNewline) && !body.empty() && body.back() == '\n') body.pop_back();

        std::string from = m.from;
        // Only the header value and the body are converted; m.from stays UTF-8 for attributions
        // and recipient matching.
        if (post.flags & latin1) {
            body = toLatin1(body);
            from = toLatin1(from);
        }
        // Any high-bit byte adds MIME headers; the charset follows the latin1 flag.
        const bool eightBit = hasEightBit(body) || hasEightBit(from);
        const std::string subject = parent ? "Re: " + std::string(thread.subject) : thread.subject;

        Message& msg = m.message;
        if (news) {
            msg.add("Path", "news.pipeline.example.net!feed1.example.net!news." +
                                domainOf(who.address) + "!not-for-mail");
            msg.add("From", from);
            msg.add("Newsgroups", thread.newsgroups ? thread.newsgroups : area_.address);
            msg.add("Subject", subject);
            msg.add("Date", m.date);
            if (*who.organization) msg.add("Organization", who.organization);
            // Counted on the body as it is finally stored.
            msg.add("Lines", std::to_string(countLines(body)));
            msg.add("Message-ID", m.id);
            if (!references.empty()) msg.add("References", references);
            msg.add("NNTP-Posting-Host", domainOf(who.address));
        } else {
            const bool list = area_.type == AreaType::list;
            const std::string sender = list ? area_.owner : who.address;
            // Between 60 seconds and about 7 minutes after posting: serial 10 gives 60 + 180 + 10
            // = 250 seconds.
            const int64_t received = time + 60 + serial % 7 * 60 + serial % 53;
            msg.add("Return-Path", "<" + sender + ">");
            // The relay's queue ID uses serial + 1, and its date is given in a zone 240 minutes
            // west of UTC.
            msg.add("Received",
                    "from " + domainOf(sender) + " (" + domainOf(sender) + " [192.0.2." +
                        std::to_string(20 + serial % 200) + "])\n\tby " + userHost +
                        " (8.7.5/8.7.3) with SMTP id " + queueId(received, serial + 1) +
                        "\n\tfor <dana@pipeline.example.net>; " + rfc822Date(received, -240));
            msg.add("Date", m.date);
            msg.add("From", from);
            addRecipients(msg, post, parent, list);
            msg.add("Subject", subject);
            msg.add("Message-ID", m.id);
            if (parent) {
                msg.add("In-Reply-To", parent->id);
                msg.add("References", references);
            }
            if (list) {
                msg.add("Sender", area_.owner);
                msg.add("Precedence", "bulk");
                msg.add("Lines", std::to_string(countLines(body)));
            }
            // The mbox envelope line: the sender, then the receipt time in UTC.
            msg.envelope = sender + " " + envelopeDate(received);
        }
        if (eightBit) {
            msg.add("Mime-Version", "1.0");
            msg.add("Content-Type", (post.flags & latin1) ? "text/plain; charset=ISO-8859-1"
                                                          : "text/plain; charset=UTF-8");
            msg.add("Content-Transfer-Encoding", "8bit");
        }
        if (*who.software) msg.add(news ? "X-Newsreader" : "X-Mailer", who.software);
        msg.body = std::move(body);
        return m;
    }

    // To and Cc: list mail goes to the list; personal mail to the packet's owner, and a reply
    // to the author of the message it answers with the owner copied.
    void addRecipients(Message& msg, const SamplePost& post, const Made* parent, bool list) {
        const auto& people = samplePeople();
        const std::string owner = fromValue(people[dana]);
        if (list) {
            msg.add("To", area_.address);
            return;
        }
        std::vector<std::string> to, cc;
        // A reply goes to the parent's author, with the owner copied, unless that author is the
        // replier or the owner; then it goes to the owner alone.
        if (parent && parent->from != fromValue(people[post.author]) && parent->from != owner) {
            to.push_back(parent->from);
            cc.push_back(owner);
        } else {
            to.push_back(owner);
        }
        if (post.cc >= 0) {
            std::string extra = fromValue(people[static_cast<size_t>(post.cc)]);
            // The extra person is copied unless already in To.
            if (std::find(to.begin(), to.end(), extra) == to.end()) cc.push_back(extra);
        }
        auto join = [](const std::vector<std::string>& v) {
            std::string s;
            for (const auto& x : v)
                s += (s.empty() ? "" : ", ") + x;
            return s;
        };
        msg.add("To", join(to));
        if (!cc.empty()) msg.add("Cc", join(cc));
    }

    const SampleAreaText& area_;
    unsigned round_;
    unsigned serial_ = 0;
    std::vector<Made> all_;
};

} // namespace

size_t sampleAreaCount() {
    return sampleAreaTexts().size();
}

Area sampleArea(size_t index, unsigned round) {
    // at() throws std::out_of_range for an index past the last area.
    return AreaBuilder(sampleAreaTexts().at(index), round).build();
}

std::vector<Area> samplePacket() {
    std::vector<Area> areas;
    for (size_t i = 0; i < sampleAreaCount(); ++i)
        areas.push_back(sampleArea(i));
    return areas;
}

} // namespace soupgen
