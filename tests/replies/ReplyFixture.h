// Shared pieces of the reply tests: a work directory in the setup, whole files, an editor script,
// big-endian lengths, and a reader of SOUP reply packets written from the format alone.
#pragma once

#include "tests/reading/ReadingFixture.h"
#include "tests/support/TestFiles.h"

#include "app/ReaderApp.h"
#include "reading/ReadingSession.h"
#include "replies/ReplyPacket.h"
#include "replies/ReplyRecords.h"
#include "store/MsgLines.h"
#include "store/SetupRecord.h"
#include "ui/Keys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace replytest {

using testfiles::readFile;

inline bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// The 4 bytes of a length, most significant first.
inline std::string be32(size_t n) {
    return {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
            static_cast<char>(n)};
}
// An entry of a binary message file: its length, then the message.
inline std::string entryBytes(const std::string& message) {
    return be32(message.size()) + message;
}

// One message of a reply packet as the host's packet maker sees it.
struct SoupMessage {
    std::string area;
    std::string kind;
    uint32_t length = 0;
    std::vector<std::pair<std::string, std::string>> headers; // name, value
    std::string body;

    std::string header(const std::string& name) const {
        for (const auto& h : headers)
            if (h.first == name) return h.second;
        return {};
    }
};

// Reads a SOUP reply packet: the reply list "prefix<TAB>area<TAB>kind" (one line per message
// file, LF ends), each file of a binary kind ('b' mail, 'B' news) a run of entries of a 4-byte
// big-endian length and that many bytes, which must end exactly at the file's end. A message is
// header lines "Name: value", an empty line and the body.
inline ::testing::AssertionResult readSoupReplies(const std::string& dir,
                                                  std::vector<SoupMessage>& out) {
    std::string list = readFile(dir + "/REPLIES");
    if (list.empty()) return ::testing::AssertionFailure() << "no REPLIES";
    size_t pos = 0;
    while (pos < list.size()) {
        size_t end = list.find('\n', pos);
        if (end == std::string::npos) return ::testing::AssertionFailure() << "unended list line";
        std::string line = list.substr(pos, end - pos);
        pos = end + 1;
        size_t t1 = line.find('\t'), t2 = line.find('\t', t1 + 1);
        if (t1 == std::string::npos || t2 == std::string::npos)
            return ::testing::AssertionFailure() << "list line without two tabs: " << line;
        std::string prefix = line.substr(0, t1), area = line.substr(t1 + 1, t2 - t1 - 1);
        std::string kind = line.substr(t2 + 1);
        if (kind.empty() || (kind[0] != 'b' && kind[0] != 'B'))
            return ::testing::AssertionFailure() << "not a binary kind: " << kind;
        if (!exists(dir + "/" + prefix + ".MSG")) continue;
        std::string bytes = readFile(dir + "/" + prefix + ".MSG");
        size_t at = 0;
        while (at < bytes.size()) {
            if (bytes.size() - at < 4)
                return ::testing::AssertionFailure() << prefix << ": stray bytes at the end";
            const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
            uint32_t n = (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) |
                         uint32_t{p[3]};
            at += 4;
            if (n > bytes.size() - at)
                return ::testing::AssertionFailure()
                       << prefix << ": length " << n << " runs past the end";
            std::string text = bytes.substr(at, n);
            at += n;
            SoupMessage m{area, kind, n, {}, {}};
            size_t h = 0;
            for (;;) {
                size_t e = text.find('\n', h);
                if (e == std::string::npos)
                    return ::testing::AssertionFailure() << prefix << ": header without an end";
                std::string hl = text.substr(h, e - h);
                h = e + 1;
                if (hl.empty()) break;
                if (hl.find('\r') != std::string::npos)
                    return ::testing::AssertionFailure() << prefix << ": CR in a header line";
                size_t colon = hl.find(": ");
                if (colon == std::string::npos)
                    return ::testing::AssertionFailure() << prefix << ": not a header line: " << hl;
                m.headers.emplace_back(hl.substr(0, colon), hl.substr(colon + 2));
            }
            m.body = text.substr(h);
            out.push_back(std::move(m));
        }
    }
    return ::testing::AssertionSuccess();
}

// A headless application with the work directory of the setup in the scratch directory, an
// editor script, and the quote options at their defaults.
struct ReplyTest : readingtest::ScreenTest {
    std::string work = dir + "/work";

    ReplyTest() {
        ::mkdir(work.c_str(), 0755);
        setup = SetupRecord{};
        setField(setup.paths.workDir, work);
        setField(setup.options.newsQuoteFormat, "In %M, %F wrote:");
        setField(setup.options.mailQuoteFormat, "On %D in %G you wrote:");
        setField(setup.options.quoteChars, ">");
        setup.options.quoteInitials = 0;
        repliesChanged = false;
        readMode = 0;
        replyMessageId = [] { return std::string(fixedMessageId); };
    }
    ~ReplyTest() override {
        setup = SetupRecord{};
        replyMessageId = madeMessageId;
    }

    // Every entry written gets this Message-ID here, so that the files are known byte for byte.
    static constexpr const char* fixedMessageId = "<id@test>";
    std::string (*const madeMessageId)() = replyMessageId;

    std::string file(const std::string& name) const { return readFile(work + "/" + name); }
    void put(const std::string& name, const std::string& bytes) const {
        readingtest::writeFile(work + "/" + name, bytes);
    }

    // The editor of the setup: a script running 'body' with the file as $1; it also copies what
    // it was started on to "seen" in the scratch directory.
    void useEditor(const std::string& body) {
        const std::string path = dir + "/editor.sh";
        readingtest::writeFile(path, "#!/bin/sh\ncp \"$1\" '" + dir +
                                         "/seen' 2>/dev/null || rm -f '" + dir + "/seen'\n" + body +
                                         "\n");
        ::chmod(path.c_str(), 0755);
        setField(setup.paths.editorPath, path);
    }
    // What the editor found in the file, or "(none)" when there was no file.
    std::string seen() const { return exists(dir + "/seen") ? readFile(dir + "/seen") : "(none)"; }

    // The files named "reply*" left in the work directory.
    std::vector<std::string> replyFilesLeft() const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(work))
            if (e.path().filename().string().rfind("reply", 0) == 0)
                out.push_back(e.path().filename().string());
        return out;
    }
};

} // namespace replytest
