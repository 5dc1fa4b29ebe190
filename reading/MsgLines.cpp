#include "MsgLines.h"

#include "AreaList.h"
#include "Memory.h"
#include "MimeBody.h"
#include "MsgBox.h"
#include "TextCut.h"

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

    // Passes the newline that ends the current line, when it comes next.
    void takeNewline() {
        int c = std::getc(f);
        if (c == '\n')
            ++pos;
        else if (c != EOF)
            std::ungetc(c, f);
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
        messageBox(mfError | mfOKButton, "Unable to open %s\n%s", path.c_str(), std::strerror(err));
        return 0;
    }
    size_t longest = 0;
    const int64_t end = entry->offset + length;
    if (entry->offset >= 0 && fseeko(f, static_cast<off_t>(entry->offset), SEEK_SET) == 0) {
        TPieceReader in{f, entry->offset};
        std::string piece;
        int lineNo = 0;
        while (!lowMemory() && !in.atEnd()) {
            if (!in.readPiece(piece)) break;
            if (entry->matchPos != -1 && hitLine == 0 && entry->matchPos < in.pos) hitLine = lineNo;
            // A line that reaches the message's end belongs to the next message (or is the
            // unfinished last line of this one).
            if (end <= in.pos) break;
            longest = std::max(longest, piece.size());
            insert(new std::string(piece));

            if (bodyStart == 0 && piece.starts_with("References:")) {
                references = piece.size() > 12 ? piece.substr(12) : std::string();
                // The rest of a long References line goes to the value only, not to the lines.
                std::string more;
                size_t last = piece.size();
                while (last == pieceSize && references.size() < referencesLimit &&
                       in.readPiece(more) && in.pos < end) {
                    references += more;
                    last = more.size();
                }
            }
            in.takeNewline();
            if (bodyStart == 0 && piece.empty()) bodyStart = lineNo + 1;
            if (bodyStart == 0 && piece.starts_with("From:"))
                fromText = piece.size() > 6 ? cutText(piece.substr(6), fromSize) : std::string();
            ++lineNo;
        }
    }
    for (int i = 0; i < bodyStart && !mime; ++i)
        mime = isMimeField(line(i));
    if (mime && decode && !lowMemory()) longest = decodeBody(f);
    std::fclose(f);
    if (lowMemory()) {
        outOfMemory_ = true;
        longest = 0;
    }
    return static_cast<int>(longest);
}

size_t TMsgLines::decodeBody(std::FILE* f) {
    std::string message(static_cast<size_t>(std::max<int64_t>(length, 0)), '\0');
    if (fseeko(f, static_cast<off_t>(entry->offset), SEEK_SET) != 0) return 0;
    message.resize(std::fread(message.data(), 1, message.size(), f));
    MimeBody body = decodeMimeBody(message);
    // The search hit stays on the line that holds the same text, when the decoding kept it.
    std::string hitText = hitLine >= bodyStart ? line(hitLine) : std::string();
    if (hitLine >= bodyStart) hitLine = 0;

    while (count > bodyStart)
        atFree(count - 1);
    size_t longest = 0;
    for (int i = 0; i < count; ++i)
        longest = std::max(longest, line(i).size());
    for (std::string_view text : body.lines) {
        // Long lines are held in pieces, as stored ones are, but never cut inside a character.
        do {
            if (lowMemory()) return longest;
            std::string piece = cutText(text, pieceSize);
            if (piece.empty() && !text.empty()) piece.push_back(text.front());
            if (hitLine == 0 && !hitText.empty() && piece.find(hitText) != std::string::npos)
                hitLine = count;
            longest = std::max(longest, piece.size());
            text.remove_prefix(piece.size());
            insert(new std::string(std::move(piece)));
        } while (!text.empty());
    }
    decoded = true;
    return longest;
}
