/*
 * Derives the parts of a reply from the answered message: header values read from its header
 * lines, a subject with one "Re: ", a References chain kept within 1022 bytes, the quote prefix,
 * the quote header line and the quoted body. The functions hold no state and do not call each
 * other in a fixed order. expandQuoteFormat and quotePrefix both reach the writer's name through
 * authorName. quotedText takes the prefix and header line as finished strings, such as quotePrefix
 * and expandQuoteFormat produce.
 */
#include "replies/ReplyRules.h"

#include "store/AreaList.h"
#include "store/DisplayName.h"
#include "store/HeaderWords.h"
#include "store/MsgLines.h"
#include "sys/TextCut.h"

#include <cctype>

namespace {

bool startsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// The value of a header line: from the second character after the name's colon.
std::string valueAfter(std::string_view line, std::string_view name) {
    // The name includes its colon, so name.size() + 1 skips the colon and whatever single
    // character follows it: "Message-ID: <a@b>" gives "<a@b>". A line no longer than the name plus
    // one gives empty text.
    return line.size() > name.size() + 1 ? std::string(line.substr(name.size() + 1))
                                         : std::string();
}

// The first UTF-8 character of a word.
std::string_view firstCharacter(std::string_view word) {
    return firstChars(word, 1);
}

} // namespace

AnsweredHeaders answeredHeaders(const TMsgLines& message) {
    AnsweredHeaders h;
    for (ccIndex i = 0; i < message.getCount(); ++i) {
        const std::string& line = message.line(i);
        // The first empty line ends the header, so body lines that look like header lines are
        // never read.
        if (line.empty()) break;
        if (startsWith(line, "Message-ID:"))
            h.messageId = valueAfter(line, "Message-ID:");
        else if (startsWith(line, "Followup-To:"))
            h.followupTo = valueAfter(line, "Followup-To:");
        else if (startsWith(line, "Reply-To:"))
            h.replyTo = valueAfter(line, "Reply-To:");
        else if (startsWith(line, "Newsgroups:"))
            h.newsgroups = cutText(valueAfter(line, "Newsgroups:"), 255);
    }
    return h;
}

std::string areaOfTitle(std::string_view title) {
    // Only the first ": " counts, so a name that itself holds ": " stays whole: "Newsgroup: a: b"
    // gives "a: b". A title without ": " gives an empty area.
    const size_t colon = title.find(": ");
    return colon == std::string_view::npos ? std::string() : std::string(title.substr(colon + 2));
}

std::string replySubject(std::string_view subject) {
    // The bound i + 3 <= 6 keeps the whole "re:" within the first six bytes, so i runs from 0 to 3
    // at most. "RE:x" is kept as it is, while "Fwd: Re: x" has "Re:" at 5 and becomes "Re: Fwd:
    // Re: x".
    for (size_t i = 0; i + 3 <= 6 && i + 3 <= subject.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(subject[i])) == 'r' &&
            std::tolower(static_cast<unsigned char>(subject[i + 1])) == 'e' &&
            subject[i + 2] == ':')
            return cutText(subject, 80);
    }
    // Adding the 4 bytes of "Re: " to 76 gives the same 80-byte limit that a kept subject has.
    return "Re: " + cutText(subject, 76);
}

std::string replyReferences(std::string_view references, std::string_view messageId) {
    // Without an ID nothing is added, and the chain is neither checked nor cut.
    if (messageId.empty()) return std::string(references);
    std::string_view chain = references;
    // Drops the last blank-separated word until the chain ends in '>' and chain plus ID fit in
    // 1022 bytes, not counting the joining blank. For example, "<a> <b> junk" with ID "<c>" loses
    // " junk" and gives "<a> <b> <c>". When no blank is left, the whole chain is dropped and only
    // the ID remains.
    while (chain.size() + messageId.size() > 1022 || chain.empty() || chain.back() != '>') {
        size_t blank = chain.rfind(' ');
        if (blank == std::string_view::npos) {
            chain = {};
            break;
        }
        chain = chain.substr(0, blank);
    }
    std::string out(chain);
    if (!out.empty()) out.push_back(' ');
    out.append(messageId);
    return out;
}

std::string mailAddress(std::string_view from) {
    // The parenthesised form is checked first, and one blank is trimmed at each end of the part
    // before '(': "a@b (Name)" gives "a@b".
    size_t paren = from.find('(');
    if (paren != std::string_view::npos) {
        std::string_view a = from.substr(0, paren);
        if (!a.empty() && a.back() == ' ') a.remove_suffix(1);
        if (!a.empty() && a.front() == ' ') a.remove_prefix(1);
        return std::string(a);
    }
    // Both brackets are needed, and the result runs from the first '<' to the end of the value, so
    // any text after '>' stays.
    if (from.find('>') != std::string_view::npos && from.find('<') != std::string_view::npos)
        return std::string(from.substr(from.find('<')));
    return std::string(from);
}

std::string authorName(std::string_view from) {
    // Only the first 60 bytes of From are used. The display name is taken first, then encoded
    // words are decoded, the name is unquoted and blanks are trimmed last.
    const std::string first = cutText(from, 60);
    return std::string(trimBlanks(unquotedName(decodeHeaderWords(displayName(first)))));
}

std::string quotePrefix(std::string_view from, std::string_view quoteChars, bool initials) {
    std::string prefix;
    // Takes the first UTF-8 character of each of at most two blank-separated words of the name:
    // "Jane Q. Doe" gives "JQ".
    if (initials) {
        const std::string name = authorName(from);
        std::string_view rest = name;
        for (int word = 0; word < 2; ++word) {
            while (!rest.empty() && rest.front() == ' ')
                rest.remove_prefix(1);
            if (rest.empty()) break;
            prefix.append(firstCharacter(rest));
            size_t blank = rest.find(' ');
            // rest keeps the blank it stopped at, and the next round skips it.
            rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank);
        }
    }
    // Takes at most two quoting characters and stops at a NUL. With initials "JQ" and quoteChars
    // ">_", the prefix is "JQ> ".
    for (size_t i = 0; i < 2 && i < quoteChars.size() && quoteChars[i] != '\0'; ++i)
        prefix.push_back(quoteChars[i] == '_' ? ' ' : quoteChars[i]);
    return prefix;
}

std::string expandQuoteFormat(std::string_view format, const TMsgLines& message,
                              std::string_view messageId) {
    const TIndexEntry* entry = message.entry;
    // Without an index entry the From text and the date are taken as empty.
    const std::string from = entry ? entry->from.str() : std::string();
    std::string out;
    int codes = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        // A '%' that is the last character is copied as it is.
        if (format[i] != '%' || i + 1 >= format.size()) {
            out.push_back(format[i]);
            continue;
        }
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(format[i + 1])));
        if (c == '%') {
            out.push_back('%');
            ++i;
            continue;
        }
        // codes counts only replaced codes, and "%%" does not count. From the fourth code on, only
        // the '%' is pushed and the letter is copied on the next round, so "%N %N %N %N" gives
        // three names followed by "%N". An unknown code such as "%X" also stays as written.
        if (codes >= 3 || std::string_view("ADFGMN").find(c) == std::string_view::npos) {
            out.push_back('%');
            continue;
        }
        ++codes;
        ++i;
        switch (c) {
        case 'A':
            // Like authorName, %A looks at only the first 60 bytes of From.
            out += mailAddress(cutText(from, 60));
            break;
        case 'D':
            out += entry ? entry->date.str() : std::string();
            break;
        case 'F':
            out += decodeHeaderWords(from);
            break;
        case 'G':
            out += message.title;
            break;
        case 'M':
            out.append(messageId);
            break;
        default: // 'N'
            out += authorName(from);
            break;
        }
    }
    return out;
}

std::string quotedText(const TMsgLines& message, std::string_view headerLine,
                       std::string_view prefix) {
    std::string out(headerLine);
    out.push_back('\n');
    // The loop starts at bodyStart, so the answered message's header lines are never quoted.
    for (ccIndex i = message.bodyStart; i < message.getCount(); ++i) {
        const std::string& line = message.line(i);
        // Such a line is copied without the prefix.
        if (line.find_first_not_of(" \t\r\x1a") == std::string::npos) {
            out += line;
            out.push_back('\n');
            continue;
        }
        // A decoded line may be longer than a stored one ever is: it is quoted in lines that
        // keep within the limit whole, each broken after a blank where one lies in its second
        // half.
        const size_t room = line.size() <= TMsgLines::pieceSize || prefix.size() >= 128
                                ? TMsgLines::pieceSize
                                : 256 - prefix.size();
        // room is pieceSize when the line fits a stored line or the prefix is at least 128 bytes;
        // otherwise it is 256 minus the prefix. For example, a 2-byte prefix on a 600-byte line
        // gives pieces of at most 254 bytes, so each piece and its prefix stay within 256.
        std::string_view rest = line;
        do {
            std::string piece = cutText(rest, room);
            // When cutText returns nothing because no whole character fits, one byte is taken so
            // that the loop always advances.
            if (piece.empty()) piece.push_back(rest.front());
            if (piece.size() < rest.size()) {
                const size_t blank = piece.rfind(' ');
                // The piece is broken after its last blank only when that blank lies in its second
                // half, so a piece never shrinks below half its length. A 254-byte piece whose
                // last blank is at byte 200 becomes 201 bytes.
                if (blank != std::string::npos && blank >= piece.size() / 2)
                    piece.resize(blank + 1);
            }
            rest.remove_prefix(piece.size());
            // A line that fit in one piece is cut here, together with its prefix, to 256 bytes.
            // The pieces of a split line already fit whenever the prefix is under 128 bytes.
            out += cutText(std::string(prefix) + piece, 256);
            out.push_back('\n');
        } while (!rest.empty());
    }
    return out;
}
