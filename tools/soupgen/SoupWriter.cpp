/*
 * Frames messages for SOUP message files, writes a packet directory, and packs it with zip.
 * Message::text gives the header lines, an empty line and the body. frameMessage wraps that text
 * in the framing chosen by the kind's first letter, and MessageFileWriter streams framed messages
 * into one file. PacketWriter opens one such writer per area, names files by a seven-digit
 * counter, and collects AREAS lines that finish writes last. writePacket drives PacketWriter over
 * areas held in memory, and zipPacket runs zip inside the directory over the listed names.
 */
#include "tools/soupgen/SoupWriter.h"

#include "sys/ChildProcess.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace soupgen {

namespace {

constexpr std::string_view mmdfDelimiter = "\x01\x01\x01\x01";
// Each open message file gets a 1 MiB stdio buffer, set by setvbuf before any write.
constexpr size_t fileBuffer = 1 << 20;

// Envelopes, area names and kinds must fit on one line, and AREAS fields are tab-separated, so any
// of these characters would break a line or split a field.
bool holdsTabOrLineEnd(std::string_view s) {
    return s.find_first_of("\t\r\n") != std::string_view::npos;
}

// Calls f(line) for every line of the text, each without its newline.
template <class F> void forEachLine(std::string_view text, F f) {
    // "a\n\nb" yields "a", "", "b"; "a\n" yields only "a", because the loop stops once pos reaches
    // the end; empty text calls f never.
    size_t pos = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) nl = text.size();
        f(text.substr(pos, nl - pos));
        pos = nl + 1;
    }
}

// A newline is added only to non-empty text lacking one, so the closing MMDF delimiter always
// starts its own line.
void appendWithNewline(std::string& out, std::string_view text) {
    out += text;
    if (!text.empty() && text.back() != '\n') out += '\n';
}

} // namespace

void Message::add(std::string_view name, std::string_view value) {
    std::string line;
    line.reserve(name.size() + 2 + value.size());
    line += name;
    line += ": ";
    line += value;
    header.push_back(std::move(line));
}

std::string Message::text() const {
    // The size is the body, one newline per header line, and the empty separator line.
    size_t size = body.size() + 1;
    for (const auto& h : header)
        size += h.size() + 1;
    std::string t;
    t.reserve(size);
    for (const auto& h : header) {
        t += h;
        t += '\n';
    }
    // With no header lines, the text begins with this newline, which MMDF framing rejects.
    t += '\n';
    t += body;
    return t;
}

// "a\nb" has one newline plus an unterminated last line, so 2; "a\nb\n" also gives 2; an empty
// body gives 0.
size_t countLines(std::string_view body) {
    size_t n = 0;
    for (char c : body)
        n += c == '\n';
    if (!body.empty() && body.back() != '\n') ++n;
    return n;
}

std::optional<Framing> framingOf(char kindLetter) {
    switch (kindLetter) {
    case 'u':
        return Framing::rnews;
    case 'm':
        return Framing::mbox;
    case 'M':
        return Framing::mmdf;
    case 'b':
    case 'B':
        return Framing::binary;
    default:
        return std::nullopt;
    }
}

bool frameMessage(char kindLetter, const Message& message, std::string& out, std::string& error) {
    auto framing = framingOf(kindLetter);
    if (!framing) {
        error = std::string("no message framing for the kind letter '") + kindLetter + "'";
        return false;
    }
    const std::string text = message.text();
    switch (*framing) {
    case Framing::rnews:
        out += "#! rnews ";
        // LENGTH is the byte count of the text with nothing appended. Header "A: b" with body
        // "x\n" gives "A: b\n\nx\n", so LENGTH is 8.
        out += std::to_string(text.size());
        out += '\n';
        out += text;
        return true;

    case Framing::mbox: {
        if (message.envelope.empty() || holdsTabOrLineEnd(message.envelope)) {
            error = "an mbox message needs a one-line envelope";
            return false;
        }
        out += "From ";
        out += message.envelope;
        out += '\n';
        // A line starting "From " would begin a new message: readers take ">From " back.
        forEachLine(text, [&](std::string_view line) {
            if (line.starts_with("From ")) out += '>';
            out += line;
            out += '\n';
        });
        // This empty line separates the message from the next "From " line. forEachLine output
        // always ends in '\n', so an unterminated body still gets its line end first.
        out += '\n';
        return true;
    }

    case Framing::mmdf: {
        if (text.starts_with('\n')) {
            error = "an MMDF message cannot begin with an empty line";
            return false;
        }
        bool clash = false;
        // Each message sits between lines of exactly these bytes, so a text line starting with
        // them would end the message early.
        forEachLine(text, [&](std::string_view line) { clash |= line.starts_with(mmdfDelimiter); });
        if (clash) {
            error = "an MMDF message cannot hold a line of Ctrl-A delimiters";
            return false;
        }
        out += mmdfDelimiter;
        out += '\n';
        appendWithNewline(out, text);
        out += mmdfDelimiter;
        out += '\n';
        return true;
    }

    case Framing::binary: {
        std::string envelope;
        // Only 'b' carries the envelope line; for 'B', or an empty envelope, the length covers the
        // text alone.
        if (kindLetter == 'b' && !message.envelope.empty()) {
            if (holdsTabOrLineEnd(message.envelope)) {
                error = "an envelope must be one line";
                return false;
            }
            envelope = "From " + message.envelope + "\n";
        }
        const uint64_t length = envelope.size() + text.size();
        if (length > 0xFFFFFFFFu) {
            error = "a binary message must be shorter than 4 GiB";
            return false;
        }
        // The length is written big-endian: 300 is 0x0000012C, giving bytes 00 00 01 2C.
        for (int shift = 24; shift >= 0; shift -= 8)
            out += static_cast<char>((length >> shift) & 0xFF);
        out += envelope;
        out += text;
        return true;
    }
    }
    return false;
}

std::string areasLine(std::string_view prefix, std::string_view name, std::string_view kind) {
    std::string line;
    line += prefix;
    line += '\t';
    line += name;
    line += '\t';
    line += kind;
    line += '\n';
    return line;
}

MessageFileWriter::~MessageFileWriter() {
    if (file_) std::fclose(file_);
}

// Returns false so callers can write "return fail(...)"; unlike PacketWriter::fail, it overwrites
// any earlier error.
bool MessageFileWriter::fail(const std::string& what) {
    error_ = what;
    return false;
}

bool MessageFileWriter::open(const std::string& path, char kindLetter) {
    // Reopening closes the previous file first; if that close fails, nothing new is opened and its
    // error stays.
    if (file_ && !close()) return false;
    path_ = path;
    kind_ = kindLetter;
    count_ = 0;
    bytes_ = 0;
    error_.clear();
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) return fail("cannot create " + path + ": " + std::strerror(errno));
    std::setvbuf(file_, nullptr, _IOFBF, fileBuffer);
    return true;
}

bool MessageFileWriter::add(const Message& message) {
    if (!file_) return fail("no message file is open");
    // frameMessage appends, so the reused buffer is cleared; it keeps its capacity between
    // messages.
    frame_.clear();
    std::string why;
    if (!frameMessage(kind_, message, frame_, why))
        return fail(path_ + ", message " + std::to_string(count_ + 1) + ": " + why);
    if (std::fwrite(frame_.data(), 1, frame_.size(), file_) != frame_.size())
        return fail("cannot write " + path_ + ": " + std::strerror(errno));
    ++count_;
    bytes_ += frame_.size();
    return true;
}

bool MessageFileWriter::close() {
    if (!file_) return true;
    // Flushing first surfaces buffered write errors. errno is saved because fclose may change it,
    // and a fclose error replaces it only when the flush succeeded.
    bool ok = std::fflush(file_) == 0;
    int err = errno;
    if (std::fclose(file_) != 0 && ok) {
        ok = false;
        err = errno;
    }
    // file_ is cleared even on failure, so neither the destructor nor a later close closes it
    // again.
    file_ = nullptr;
    if (!ok) return fail("cannot write " + path_ + ": " + std::strerror(err));
    return true;
}

PacketWriter::PacketWriter(std::string directory) : dir_(std::move(directory)) {
    if (dir_.empty()) dir_ = ".";
    std::error_code ec;
    fs::create_directories(dir_, ec);
    // A constructor cannot return false, so the failure is recorded and every later call returns
    // false.
    if (ec) fail("cannot create " + dir_ + ": " + ec.message());
}

bool PacketWriter::fail(const std::string& what) {
    // Only the first error is kept, so follow-on failures do not hide the cause.
    if (!failed_) error_ = what;
    failed_ = true;
    return false;
}

bool PacketWriter::endArea() {
    if (!current_.isOpen()) return true;
    // The area's byte count is added to the total before the file is closed.
    bytes_ += current_.bytes();
    if (!current_.close()) return fail(current_.error());
    return true;
}

bool PacketWriter::beginArea(const std::string& name, const std::string& kind) {
    if (failed_ || !endArea()) return false;
    if (areasWritten_) return fail("the packet is already finished");
    if (name.empty() || holdsTabOrLineEnd(name))
        return fail("an area name must be one line without tabs: \"" + name + "\"");
    if (kind.empty() || holdsTabOrLineEnd(kind))
        return fail("an area kind must be one line without tabs: \"" + kind + "\"");
    char prefix[16];
    // The prefix counts the message files so far: the third area gets "0000002", which names both
    // its file and its AREAS line.
    std::snprintf(prefix, sizeof prefix, "%07zu", messageFiles_.size());
    std::string file = std::string(prefix) + ".MSG";
    // The kind's first letter picks the framing. An unknown letter still opens the file, but each
    // add then fails in frameMessage.
    if (!current_.open((fs::path(dir_) / file).string(), kind[0])) return fail(current_.error());
    // The file name and its AREAS line are recorded only after the open succeeds.
    messageFiles_.push_back(file);
    areas_ += areasLine(prefix, name, kind);
    return true;
}

bool PacketWriter::add(const Message& message) {
    if (failed_) return false;
    if (!current_.isOpen()) return fail("a message needs an area begun first");
    if (!current_.add(message)) return fail(current_.error());
    return true;
}

bool PacketWriter::finish() {
    if (failed_ || !endArea()) return false;
    // A second finish returns true without rewriting AREAS.
    if (areasWritten_) return true;
    std::string path = (fs::path(dir_) / "AREAS").string();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return fail("cannot create " + path + ": " + std::strerror(errno));
    bool ok = std::fwrite(areas_.data(), 1, areas_.size(), f) == areas_.size();
    int err = errno;
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) return fail("cannot write " + path + ": " + std::strerror(err));
    bytes_ += areas_.size();
    areasWritten_ = true;
    return true;
}

std::vector<std::string> PacketWriter::files() const {
    std::vector<std::string> names;
    // AREAS is listed first, and only once written.
    if (areasWritten_) names.push_back("AREAS");
    names.insert(names.end(), messageFiles_.begin(), messageFiles_.end());
    return names;
}

bool writePacket(const std::string& directory, const std::vector<Area>& areas,
                 std::vector<std::string>& files, std::string& error) {
    PacketWriter packet(directory);
    bool ok = true;
    for (const auto& area : areas) {
        // A failed beginArea or add stops the loop, and the && skips finish after a failure.
        ok = packet.beginArea(area.name, area.kind);
        for (size_t i = 0; ok && i < area.messages.size(); ++i)
            ok = packet.add(area.messages[i]);
        if (!ok) break;
    }
    ok = ok && packet.finish();
    // The names are reported even on failure, so callers see which files were left behind.
    files = packet.files();
    if (!ok) error = packet.error();
    return ok;
}

bool zipPacket(const std::string& directory, const std::vector<std::string>& files,
               const std::string& zipPath, std::string& error, std::time_t stamp) {
    if (files.empty()) {
        error = "no files to pack";
        return false;
    }
    std::error_code ec;
    // zip runs inside the packet directory, so that the archive holds bare names.
    const fs::path archive = fs::absolute(zipPath, ec);
    if (ec) {
        error = "cannot find " + zipPath + ": " + ec.message();
        return false;
    }
    if (stamp != 0) {
        // The access and modification times are both set to stamp, with zero nanoseconds.
        const struct timespec times[2] = {{stamp, 0}, {stamp, 0}};
        for (const auto& name : files) {
            std::string path = (fs::path(directory) / name).string();
            if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) {
                error = "cannot set the time of " + path + ": " + std::strerror(errno);
                return false;
            }
        }
    }
    // zip adds to an existing archive; the packet must hold only these files.
    fs::remove(archive, ec);
    if (ec) {
        error = "cannot replace " + archive.string() + ": " + ec.message();
        return false;
    }
    // -q silences zip, -X leaves out extra file attributes, and -D adds no directory entries.
    std::vector<std::string> argv = {"zip", "-q", "-X", "-D", archive.string()};
    argv.insert(argv.end(), files.begin(), files.end());
    int status = runChild(argv, directory);
    // A negative status is taken as failure to start zip, with errno as the reason.
    if (status < 0) {
        error = std::string("cannot run zip: ") + std::strerror(errno);
        return false;
    }
    if (status != 0) {
        error =
            "zip failed with exit status " + std::to_string(status) + " making " + archive.string();
        // The partial archive is removed; ec is reused, and a failed removal does not change the
        // reported error.
        fs::remove(archive, ec);
        return false;
    }
    return true;
}

} // namespace soupgen
