#include "store/MsgLines.h"

#include "store/AreaList.h"
#include "store/HeaderWords.h"
#include "store/MimeBody.h"
#include "store/StoreReporter.h"
#include "sys/TextCut.h"
#include "ui/Memory.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Reads a file forward in pieces of a line, keeping the file position.
struct TPieceReader {
    std::FILE* f;
    int64_t pos; // the file position after what was read

    bool atEnd() {
        int c = std::getc(f);
        if (c == EOF) return true;
        std::ungetc(c, f);
        return false;
    }

    // At most pieceSize bytes, stopping before a newline; false when nothing could be read.
    bool readPiece(std::string& piece) {
        piece.clear();
        int c = 0;
        while (piece.size() < TMsgLines::pieceSize && (c = std::getc(f)) != EOF) {
            if (c == '\n') {
                std::ungetc(c, f);
                break;
            }
            piece += static_cast<char>(c);
        }
        pos += static_cast<int64_t>(piece.size());
        return !(piece.empty() && c == EOF);
    }

    // Passes the newline that ends the current line, when it comes next; true when it did.
    bool takeNewline() {
        int c = std::getc(f);
        if (c == '\n') {
            ++pos;
            return true;
        }
        if (c != EOF) std::ungetc(c, f);
        return false;
    }
};

} // namespace

TMsgLines::TMsgLines(std::string aPath, ccIndex aLimit, ccIndex aDelta, TIndexEntry* anEntry,
                     std::string aTitle)
    : TCollection(aLimit, aDelta), entry(anEntry), length(anEntry ? anEntry->lengthValue() : 0),
      path(std::move(aPath)), title(std::move(aTitle)) {}

TMsgLines::~TMsgLines() {
    shutDown();
}

void TMsgLines::freeItem(void* item) {
    delete static_cast<std::string*>(item);
}

const std::string& TMsgLines::line(ccIndex index) const {
    static const std::string none;
    return index >= 0 && index < count ? *static_cast<const std::string*>(items[index]) : none;
}

int TMsgLines::load() {
    outOfMemory_ = false;
    if (!entry) return 0;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        int err = errno;
        storeError("Unable to open " + path + "\n" + std::strerror(err));
        return 0;
    }
    size_t longest = 0;
    const int64_t end = entry->offset + length;
    if (entry->offset >= 0 && fseeko(f, static_cast<off_t>(entry->offset), SEEK_SET) == 0) {
        TPieceReader in{f, entry->offset};
        std::string piece;
        int lineNo = 0;
        bool lineStart = true, mimeField = false;
        // Reads the lines up to the message's end; with 'toBody', only the header of a MIME
        // message, whose body is decoded from its bytes instead.
        auto readLines = [&](bool toBody) {
            while (!lowMemory() && !in.atEnd()) {
                if (!in.readPiece(piece)) break;
                if (entry->matchPos != -1 && hitLine == 0 && entry->matchPos < in.pos)
                    hitLine = lineNo;
                // A line that reaches the message's end belongs to the next message (or is the
                // unfinished last line of this one).
                if (end <= in.pos) break;
                longest = std::max(longest, piece.size());
                insert(new std::string(piece));
                if (bodyStart == 0 && lineStart && isMimeField(piece)) mimeField = true;

                if (bodyStart == 0 && piece.starts_with("References:")) {
                    references = piece.size() > 12 ? piece.substr(12) : std::string();
                    // The rest of a long References line goes to the value only, not to the
                    // lines.
                    std::string more;
                    size_t last = piece.size();
                    while (last == pieceSize && references.size() < referencesLimit &&
                           in.readPiece(more) && in.pos < end) {
                        references += more;
                        last = more.size();
                    }
                }
                lineStart = in.takeNewline();
                if (bodyStart == 0 && piece.empty()) bodyStart = lineNo + 1;
                if (bodyStart == 0 && piece.starts_with("From:"))
                    fromText =
                        piece.size() > 6 ? cutText(piece.substr(6), fromSize) : std::string();
                ++lineNo;
                if (toBody && mimeField && bodyStart == lineNo) break;
            }
        };
        readLines(decode);
        mime = mimeField && bodyStart > 0;
        if (mime && decode && !lowMemory()) {
            const int64_t bodyPos = in.pos;
            longest = decodeBody(f, longest, bodyPos);
            // The decoded view shows the header lines as the header panel does.
            if (decoded) {
                for (ccIndex i = 0; i + 1 < bodyStart && i < count; ++i) {
                    auto* text = static_cast<std::string*>(items[i]);
                    if (text->find("=?") == std::string::npos) continue;
                    *text = cutText(decodeHeaderWords(*text), pieceSize);
                }
            }
            // Should GMime not take it for MIME after all, the body is read as it is stored.
            if (!decoded && !lowMemory() && fseeko(f, static_cast<off_t>(bodyPos), SEEK_SET) == 0) {
                in.pos = bodyPos;
                readLines(false);
            }
        }
    }
    std::fclose(f);
    if (lowMemory()) {
        outOfMemory_ = true;
        longest = 0;
    }
    return static_cast<int>(longest);
}

size_t TMsgLines::decodeBody(std::FILE* f, size_t longest, int64_t bodyPos) {
    // The length comes from the index: never more than the file holds.
    if (fseeko(f, 0, SEEK_END) != 0) return longest;
    const int64_t available = static_cast<int64_t>(ftello(f)) - entry->offset;
    if (fseeko(f, static_cast<off_t>(entry->offset), SEEK_SET) != 0) return longest;
    std::string message(static_cast<size_t>(std::max<int64_t>(0, std::min(length, available))),
                        '\0');
    message.resize(std::fread(message.data(), 1, message.size(), f));
    MimeBody body = decodeMimeBody(message, wrapWidth);
    if (!body.mime) return longest;
    flowed = body.flowed;

    // A search hit in the body goes to the decoded line that holds its stored line's text.
    std::string hitText;
    const int64_t hit = entry->matchPos - entry->offset;
    if (entry->matchPos != -1 && hitLine == 0 && hit >= bodyPos - entry->offset &&
        hit < static_cast<int64_t>(message.size())) {
        const size_t at = static_cast<size_t>(hit);
        size_t from = at == 0 ? std::string::npos : message.rfind('\n', at - 1);
        from = from == std::string::npos ? 0 : from + 1;
        const size_t to = std::min(message.find('\n', at), message.size());
        hitText = cutText(std::string_view(message).substr(from, to - from), pieceSize);
    }

    for (std::string& line : body.lines) {
        // A decoded line is held whole, however long: the viewer wraps it to the window, and
        // saving and quoting take it as the writer wrote it. Each is moved out of the body, so
        // that the body is not held twice over.
        if (lowMemory()) return longest;
        if (hitLine == 0 && !hitText.empty() && line.find(hitText) != std::string::npos)
            hitLine = count;
        longest = std::max(longest, line.size());
        insert(new std::string(std::move(line)));
    }
    decoded = true;
    return longest;
}
