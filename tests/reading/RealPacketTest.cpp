// The message window over the packet a real uqwk made: its 1000-character header lines, 8-bit
// and UTF-8 text and mail that begins with an envelope line never break the screen.
#include "reading/MsgWindow.h"

#include "tests/reading/ReadingFixture.h"

#include "reading/MsgViewer.h"
#include "store/MsgLines.h"
#include "sys/ChildProcess.h"
#include "ui/Keys.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace readingtest;

namespace {

namespace fs = std::filesystem;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The messages of an rnews batch ("#! rnews N" lines) or of a binary file (4-byte lengths).
std::vector<TIndexEntry> splitMessages(const std::string& file, bool binary) {
    std::vector<TIndexEntry> out;
    size_t pos = 0;
    while (pos < file.size()) {
        size_t length = 0;
        if (binary) {
            if (pos + 4 > file.size()) break;
            for (int i = 0; i < 4; ++i)
                length = length << 8 | static_cast<uint8_t>(file[pos + i]);
            pos += 4;
        } else {
            size_t eol = file.find('\n', pos);
            if (eol == std::string::npos || file.compare(pos, 9, "#! rnews ") != 0) break;
            length = std::stoul(file.substr(pos + 9, eol - pos - 9));
            pos = eol + 1;
        }
        out.push_back(makeEntry(static_cast<int64_t>(pos), length));
        pos += length;
    }
    return out;
}

struct RealPacketTest : ScreenTest {
    void SetUp() override {
        if (!fs::exists(KELVARA_REAL_PACKET) || findInPath("unzip").empty())
            GTEST_SKIP() << "the real packet or unzip is not at hand";
        std::string copy = dir + "/packet.zip";
        fs::copy_file(KELVARA_REAL_PACKET, copy);
        ASSERT_EQ(runChild({"unzip", "-o", "-q", copy, "-d", dir}), 0);
    }

    // The first message of the file that holds 'needle'.
    TIndexEntry find(const std::string& name, bool binary, const std::string& needle) {
        std::string file = readFile(dir + "/" + name);
        for (TIndexEntry& e : splitMessages(file, binary))
            if (file.substr(e.offset, e.lengthValue()).find(needle) != std::string::npos) return e;
        ADD_FAILURE() << needle << " not in " << name;
        return {};
    }

    // Every row of the window keeps its frame (or scroll bar) in the first and last column.
    void expectFramedRows() const {
        for (int y = 1; y <= 23; ++y) {
            for (int x : {0, 79}) {
                char32_t ch = d.charAt(x, y);
                EXPECT_TRUE(ch >= 0x2500 && ch <= 0x25FF) << "row " << y << " column " << x;
            }
        }
    }

    // Shows the message with the line holding 'needle' on the viewer's top row, checks the
    // screen, then pages through the rest with the horizontal bar at its far end.
    void show(const std::string& name, bool binary, const std::string& message,
              const std::string& needle, const std::function<void(TMsgViewer*, int)>& check) {
        TIndexEntry entry = find(name, binary, message);
        int result = 0;
        TMsgWindow w("Newsgroup: real", dir + "/" + name, &entry, 1, 1, &result);
        ASSERT_TRUE(w.valid(cmValid));
        TMsgViewer* v = w.viewer;
        int line = -1;
        for (ccIndex i = 0; i < v->lines->getCount() && line < 0; ++i)
            if (v->lines->line(i).find(needle) != std::string::npos) line = i;
        ASSERT_GE(line, 0) << needle;
        // The screen row the line starts on (a decoded message's long lines take several).
        const int row = v->rowOfLine(line);
        d.stages({[&](THeadlessDriver& drv) {
                      expectFramedRows();
                      drv.postKey(kbCtrlPgUp);
                      for (int i = 0; i < row; ++i)
                          drv.postKey(kbDown);
                  },
                  [&](THeadlessDriver& drv) {
                      ASSERT_EQ(v->delta.y, row);
                      check(v, v->makeGlobal({0, 0}).y);
                      expectFramedRows();
                      drv.postKey(kbEnd);
                      drv.postKey(kbPgDn);
                  },
                  [&](THeadlessDriver& drv) {
                      expectFramedRows();
                      drv.postKey(kbCtrlPgDn);
                  },
                  [&](THeadlessDriver& drv) {
                      expectFramedRows();
                      drv.postKey(kbEsc);
                  }});
        TProgram::deskTop->execView(&w);
        EXPECT_EQ(result, msgResultList);
    }
};

TEST_F(RealPacketTest, ThousandCharacterHeaderLines) {
    show("0000003.MSG", false, "Exactly*1000", "T: !!!", [&](TMsgViewer* v, int top) {
        // The line is held as pieces of 255, 255, 255 and 235; each row shows its start.
        const std::string& first = v->lines->line(v->delta.y);
        EXPECT_EQ(first.size(), 255u);
        EXPECT_EQ(v->lines->line(v->delta.y + 3).size(), 235u);
        EXPECT_EQ(d.text(1, top, 78), first.substr(0, 78));
        EXPECT_EQ(d.text(1, top + 1, 78), std::string(78, '!'));
    });
}

TEST_F(RealPacketTest, Utf8AndWideCharacters) {
    show("0000000.MSG", false, "\xF0\x9F\x91\x8D", "\xF0\x9F\x91\x8D", [&](TMsgViewer*, int top) {
        EXPECT_EQ(d.charAt(5, top), U'\U0001F44D'); // two cells; the row goes on after them
        EXPECT_EQ(d.text(1, top, 7), "    \xF0\x9F\x91\x8D ");
    });
    // The first line that holds the name is the header's From line, its encoded word decoded.
    show("0000000.MSG", false, "J\xC3\xB6rg", "J\xC3\xB6rg", [&](TMsgViewer*, int top) {
        EXPECT_EQ(d.text(1, top, 28), "From: J\xC3\xB6rg Schaible <joerg.s");
    });
}

TEST_F(RealPacketTest, MailBeginningWithAnEnvelopeLine) {
    show("0000004.MSG", true, "From dev-return", "From dev-return", [&](TMsgViewer* v, int top) {
        EXPECT_EQ(v->delta.y, 0); // the envelope line is the message's first line
        EXPECT_EQ(v->lines->line(0).substr(0, 15), "From dev-return");
        // Too long for the window, it is wrapped after "From" in the decoded view.
        EXPECT_EQ(d.text(1, top, 5), "From ");
        EXPECT_EQ(d.text(1, top + 1, 10), "dev-return");
        EXPECT_FALSE(v->lines->fromText.empty());
        EXPECT_GT(v->lines->bodyStart, 1);
    });
}

TEST_F(RealPacketTest, ASignedQuotedPrintableMessageShowsItsTextAndVItsStoredLines) {
    TMsgViewer::showDecoded = true;
    TIndexEntry entry = find("0000000.MSG", false, "Sig_/YTo75I");
    int result = 0;
    TMsgWindow w("Newsgroup: apache.maven.dev", dir + "/0000000.MSG", &entry, 3, 10, &result);
    ASSERT_TRUE(w.valid(cmValid));
    auto body = [&] {
        std::string text;
        for (ccIndex i = w.viewer->lines->bodyStart; i < w.viewer->lines->getCount(); ++i)
            text += w.viewer->lines->line(i) + "\n";
        return text;
    };
    const std::string decoded = body();
    EXPECT_NE(decoded.find("\nFrom what I can see, only MJAVADOC-475"), std::string::npos);
    for (const char* stored : {"=20", "=46rom", "--Sig_/", "Content-Transfer-Encoding"})
        EXPECT_EQ(decoded.find(stored), std::string::npos) << stored;
    EXPECT_NE(decoded.find("\n[Part: application/pgp-signature, 833 bytes]\n"), std::string::npos);
    d.stages({[&](THeadlessDriver& drv) {
                  EXPECT_EQ(d.text(2, 5, 26), "View: decoded MIME message");
                  drv.postText("v");
              },
              [&](THeadlessDriver& drv) {
                  EXPECT_EQ(d.text(2, 5, 23), "View: message as stored");
                  const std::string stored = body();
                  EXPECT_NE(stored.find("\n=46rom what I can see"), std::string::npos);
                  EXPECT_NE(stored.find("\n--Sig_/YTo75I.cV2tsnBa7T4qD/tM\n"), std::string::npos);
                  drv.postKey(kbEsc);
              }});
    TProgram::deskTop->execView(&w);
    TMsgViewer::showDecoded = true;
}

} // namespace
