/*
 * Drives reply composition end to end on a headless screen. A message is written as a
 * length-prefixed entry, loaded, and answered through replyToMessage, enterNewMessage or
 * composeAndStore, while staged callbacks press keys in Reply Options, the header dialog and any
 * message box. The editor is a shell script that appends text and copies the file it started on to
 * "seen". Each test can therefore check what the editor was given, what the header dialog held
 * when it opened and, through readSoupReplies, the exact headers and body stored in the reply
 * packet. Stages run in the order the program waits for input, so each list must match the dialogs
 * the chosen path opens.
 */
#include "tests/replies/ReplyFixture.h"

#include "replies/ComposeReply.h"
#include "replies/ReplyPacket.h"
#include "store/AreaList.h"
#include "ui/Dialog.h"
#include "ui/Memory.h"

using namespace replytest;

namespace {

// The cast to unsigned char gives keyCodeOfChar the byte's value 0..255 whatever the signedness of
// char.
uint16_t key(char c) {
    return keyCodeOfChar(static_cast<unsigned char>(c));
}

// Joins every row of the headless screen with a newline, so a test can look for a dialog's or
// box's words anywhere on it.
std::string screenText(THeadlessDriver& drv) {
    std::string out;
    for (int y = 0; y < drv.size().y; ++y)
        out += drv.rowText(y) + "\n";
    return out;
}

// The record of the header dialog on top: {first field, subject}.
std::pair<std::string, std::string> headerFields() {
    // Only the reply header dialog counts; any other view on top gives the "(no dialog)" marker,
    // which no case expects, so a stage that reads at the wrong moment fails visibly.
    auto* dlg = dynamic_cast<TDialog*>(TView::TheTopView);
    if (!dlg || dlg->title != "Message Reply Options") return {"(no dialog)", ""};
    NewsReplyRecord r{}; // the larger record: the mail record is its first 580 bytes
    dlg->getData(&r);
    // For a mail dialog the first slot of the news layout holds the address, which is why the mail
    // cases expect an address in 'field'.
    return {fieldText(r.newsgroups), fieldText(r.subject)};
}

// A news article with Followup-To and References, so a news answer must go to comp.b, and any
// answer must end References with the answered ID <2@ex>.
const std::string answered = "From: John Smith <js@example.com>\n"
                             "Newsgroups: comp.a,comp.b\n"
                             "Subject: Hello\n"
                             "Message-ID: <2@ex>\n"
                             "References: <1@ex>\n"
                             "Followup-To: comp.b\n"
                             "\n"
                             "First line.\n"
                             "\n"
                             "Last line.\n";

// Keeps the index entry and the loaded message as members because TMsgLines is handed a pointer to
// the entry, and the reference read returns must stay valid while the compose call runs.
struct Compose : ReplyTest {
    std::unique_ptr<TIndexEntry> entry;
    std::unique_ptr<TMsgLines> message;

    TMsgLines& read(const std::string& text) {
        // The message file holds the text as one binary entry, a 4-byte big-endian length and then
        // the bytes, which is the form TMsgLines loads.
        readingtest::writeFile(dir + "/0000001.MSG", entryBytes(text));
        entry = std::make_unique<TIndexEntry>(4, "", "Hello", "John Smith <js@example.com>",
                                              "Tue, 05 Jul 1994", std::to_string(text.size()), "3");
        message = std::make_unique<TMsgLines>(dir + "/0000001.MSG", 50, 100, entry.get(),
                                              "Newsgroup: comp.a");
        message->load();
        return *message;
    }

    // The one stored message of the reply packet, read as the packet maker does.
    SoupMessage stored() {
        std::vector<SoupMessage> all;
        EXPECT_TRUE(readSoupReplies(work, all));
        EXPECT_EQ(all.size(), 1u);
        // Each test stores exactly one message; an empty packet yields a default SoupMessage so
        // that the later comparisons fail instead of indexing past the end.
        return all.empty() ? SoupMessage{} : all[0];
    }
};

TEST_F(Compose, RepliesTakeTheirAddressesSubjectAndReferencesFromTheMessage) {
    struct Case {
        const char* name;
        std::string message;
        std::vector<uint16_t> options; // keys in Reply Options
        bool initials;
        std::string seen;           // what the editor found
        std::string field, subject; // the header dialog as it opens
        std::string kind;           // of the stored message's file
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
    };
    const std::string added = "My answer.\n";
    const Case cases[] = {
        {"news, quoted: Followup-To over Newsgroups, the ID ends the References",
         answered,
         {kbEnter},
         false,
         "In <2@ex>, John Smith <js@example.com> wrote:\n>First line.\n\n>Last line.\n",
         "comp.b",
         "Re: Hello",
         "Bn",
         {{"Newsgroups", "comp.b"},
          {"Subject", "Re: Hello"},
          {"References", "<1@ex> <2@ex>"},
          {"Message-ID", "<id@test>"},
          {"Lines", "5"}},
         "In <2@ex>, John Smith <js@example.com> wrote:\n>First line.\n\n>Last line.\n" + added},
        {"mail, not quoted: Reply-To over From",
         "From: js@example.com (John Smith)\nReply-To: list@example.com\nSubject: Hello\n\nx\n",
         {key('m'), key('d')},
         false,
         "",
         "list@example.com",
         "Re: Hello",
         "bn",
         {{"To", "list@example.com"},
          {"Subject", "Re: Hello"},
          {"Message-ID", "<id@test>"},
          {"Lines", "1"}},
         added},
        {"mail without Reply-To goes to the From value; initials quote",
         "From: John Smith <js@example.com>\nSubject: Hello\n\nx\n",
         {key('m'), kbEnter},
         true,
         "On Tue, 05 Jul 1994 in Newsgroup: comp.a you wrote:\nJS>x\n",
         "John Smith <js@example.com>",
         "Re: Hello",
         "bn",
         {{"To", "John Smith <js@example.com>"},
          {"Subject", "Re: Hello"},
          {"Message-ID", "<id@test>"},
          {"Lines", "3"}},
         "On Tue, 05 Jul 1994 in Newsgroup: comp.a you wrote:\nJS>x\n" + added},
        {"mail: In-Reply-To the answered ID, References its chain ending in the ID",
         answered,
         {key('m'), key('d')},
         false,
         "",
         "John Smith <js@example.com>",
         "Re: Hello",
         "bn",
         {{"To", "John Smith <js@example.com>"},
          {"Subject", "Re: Hello"},
          {"In-Reply-To", "<2@ex>"},
          {"References", "<1@ex> <2@ex>"},
          {"Message-ID", "<id@test>"},
          {"Lines", "1"}},
         added},
        {"news to mail delivered into a news area goes to the area it is read in",
         "From: John Smith <js@example.com>\nSubject: Hello\n\nx\n",
         {key('d')},
         false,
         "",
         "comp.a",
         "Re: Hello",
         "Bn",
         {{"Newsgroups", "comp.a"},
          {"Subject", "Re: Hello"},
          {"Message-ID", "<id@test>"},
          {"Lines", "1"}},
         added},
    };
    // Appends the answer after whatever the program put in the file; the quoted text the editor
    // started on is what seen() returns.
    useEditor("echo 'My answer.' >> \"$1\"");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the work directory per case keeps the packet to one message, so stored() finds
        // exactly this case's reply.
        std::filesystem::remove_all(work);
        ::mkdir(work.c_str(), 0755);
        // Only the third case turns initials on, so its quote line starts JS> instead of the plain
        // > of quoteChars.
        setup.options.quoteInitials = c.initials ? 1 : 0;
        TMsgLines& m = read(c.message);
        std::pair<std::string, std::string> fields;
        std::vector<THeadlessDriver::Stage> stages;
        // Runs when Reply Options waits: the dialog must be on screen, then the case's keys choose
        // mail, news or, with 'd', the unquoted answer the empty seen of those cases shows.
        stages.push_back([&](THeadlessDriver& drv) {
            EXPECT_NE(screenText(drv).find("Reply Options"), std::string::npos);
            for (uint16_t k : c.options)
                drv.postKey(k);
        });
        // Runs when the header dialog waits: its fields are read before Enter accepts them, so
        // they show what the dialog opened with.
        stages.push_back([&](THeadlessDriver& drv) {
            fields = headerFields();
            drv.postKey(kbEnter);
        });
        d.stages(std::move(stages));
        replyToMessage(m);
        EXPECT_EQ(seen(), c.seen);
        EXPECT_EQ(fields.first, c.field);
        EXPECT_EQ(fields.second, c.subject);
        SoupMessage s = stored();
        EXPECT_EQ(s.kind, c.kind);
        EXPECT_EQ(s.headers, c.headers);
        EXPECT_EQ(s.body, c.body);
        // A successful store leaves no reply* file behind: the temporary file the editor worked on
        // is gone.
        EXPECT_TRUE(replyFilesLeft().empty());
    }
}

TEST_F(Compose, ReplyOptionsArePresetToTheKindOfTheAreaTheMessageIsReadIn) {
    struct Case {
        const char* name;
        bool mailArea;
        std::vector<uint16_t> options; // keys in Reply Options
        std::string kind;              // of the stored message's file
        std::string destination;       // its header
    };
    const Case cases[] = {
        {"a mail area: Enter answers by mail", true, {kbEnter}, "bn", "To"},
        {"a news area: Enter answers in the newsgroup", false, {kbEnter}, "Bn", "Newsgroups"},
        {"a mail area, News chosen", true, {key('n'), kbEnter}, "Bn", "Newsgroups"},
    };
    useEditor("echo 'My answer.' >> \"$1\"");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(work);
        ::mkdir(work.c_str(), 0755);
        TMsgLines& m = read(answered);
        d.stages({[&](THeadlessDriver& drv) {
                      for (uint16_t k : c.options)
                          drv.postKey(k);
                  },
                  [&](THeadlessDriver& drv) { drv.postKey(kbEnter); }});
        // The second argument marks the area as mail; without 'n' the options keep that preset, so
        // Enter alone decides the kind.
        replyToMessage(m, c.mailArea);
        SoupMessage s = stored();
        EXPECT_EQ(s.kind, c.kind);
        // Only the presence of the destination header is checked here, since the previous test
        // covers its value.
        EXPECT_FALSE(s.header(c.destination).empty());
    }
}

TEST_F(Compose, NothingIsStoredWhenTheUserGivesUp) {
    struct Case {
        const char* name;
        std::string editor;
        std::vector<THeadlessDriver::Stage> stages;
        // Whether the editor was started; seen() gives "(none)" when it never ran.
        bool editorRan;
    };
    const Case cases[] = {
        {"Esc in Reply Options",
         "echo text >> \"$1\"",
         {[](THeadlessDriver& drv) { drv.postKey(kbEsc); }},
         false},
        {"not quoted, and the editor saved nothing",
         "true",
         {[](THeadlessDriver& drv) { drv.postKey(keyCodeOfChar('d')); }},
         true},
        {"the header dialog cancelled",
         "echo text >> \"$1\"",
         {[](THeadlessDriver& drv) { drv.postKey(kbEnter); },
          [](THeadlessDriver& drv) { drv.postKey(kbEsc); }},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink((dir + "/seen").c_str());
        // The seen copy of the previous case was just removed, so seen() reflects this case's
        // editor alone; "true" leaves the empty unquoted file untouched, which counts as giving
        // up.
        useEditor(c.editor);
        TMsgLines& m = read(answered);
        d.stages(c.stages);
        replyToMessage(m);
        EXPECT_EQ(seen() != "(none)", c.editorRan);
        // Giving up at any of the three points leaves no reply list, no message file and
        // repliesChanged false.
        EXPECT_FALSE(exists(work + "/REPLIES"));
        EXPECT_FALSE(exists(work + "/R0.MSG"));
        EXPECT_FALSE(repliesChanged);
        EXPECT_TRUE(replyFilesLeft().empty());
    }
}

TEST_F(Compose, EnterMsgOnAChooserLinePreparesItsNewsgroup) {
    useEditor("echo 'New article.' >> \"$1\"");
    // areaTitle pads the count to width five before the name, as the assertion shows, and the
    // newsgroup is taken from that title.
    TAreaEntry area(areaTitle(12, "comp.misc"), dir + "/x.MSG", dir + "/x.idx");
    ASSERT_EQ(area.title, "   12 comp.misc");
    std::pair<std::string, std::string> fields;
    d.stages({[&](THeadlessDriver& drv) {
        fields = headerFields();
        drv.postKey(kbEnter);
    }});
    enterNewMessage(area);
    // A new message opens the header dialog with the group filled in and no subject.
    EXPECT_EQ(fields, (std::pair<std::string, std::string>{"comp.misc", ""}));
    EXPECT_EQ(seen(), "") << "the editor starts on an empty file";
    SoupMessage s = stored();
    EXPECT_EQ(s.header("Newsgroups"), "comp.misc");
    EXPECT_EQ(s.body, "New article.\n");
}

TEST_F(Compose, OkWithoutADestinationIsRefusedAndTheDialogKeepsWhatWasTyped) {
    struct Case {
        const char* name;
        // 0 for news and 1 for mail, as the refusal texts of the two cases show.
        int kind;
        const char* refusal;
        std::string field; // the header the destination goes into
    };
    const Case cases[] = {
        {"news without a newsgroup", 0, "No newsgroup given", "Newsgroups"},
        {"mail without an address", 1, "No address given", "To"},
    };
    useEditor("echo 'Kept words.' >> \"$1\"");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(work);
        ::mkdir(work.c_str(), 0755);
        std::string box, after;
        std::pair<std::string, std::string> fields;
        d.stages({[&](THeadlessDriver& drv) {
                      // A blank alone is no destination either.
                      drv.postKey(key(' '));
                      drv.postKey(kbEnter);
                  },
                  [&](THeadlessDriver& drv) {
                      box = screenText(drv);
                      drv.postKey(kbEnter);
                  },
                  [&](THeadlessDriver& drv) {
                      // The header dialog again: the subject given to composeAndStore is still
                      // there, and x.y is typed after the blank the field kept.
                      fields = headerFields();
                      for (char ch : std::string("x.y"))
                          drv.postKey(key(ch));
                      drv.postKey(kbEnter);
                  }});
        TApplication* app = dynamic_cast<TApplication*>(TProgram::application);
        ASSERT_NE(app, nullptr);
        std::string tempPath = work + "/replyAA.AAA";
        // No Reply Options dialog comes first on this path, so the first stage already meets the
        // header dialog; the editor works on tempPath.
        composeAndStore(*app, "", tempPath, "Typed subject", "", "", c.kind);
        EXPECT_NE(box.find(c.refusal), std::string::npos) << box;
        EXPECT_EQ(fields.second, "Typed subject") << "the dialog stayed open with its fields";
        SoupMessage s = stored();
        // The field held a blank followed by x.y, and the header keeps that leading blank.
        EXPECT_EQ(s.header(c.field), " x.y");
        EXPECT_EQ(s.header("Subject"), "Typed subject");
        EXPECT_EQ(s.body, "Kept words.\n");
    }
}

TEST_F(Compose, WhenStoringFailsTheTextIsKeptAndTheUserToldWhere) {
    useEditor("echo 'Precious words.' >> \"$1\"");
    ::mkdir((work + "/REPLIES").c_str(), 0755); // the reply list cannot be written
    std::string boxes;
    // Reply Options, the header dialog, then two message boxes: the failure to create the list,
    // then the notice of where the text is kept.
    d.stages({[&](THeadlessDriver& drv) { drv.postKey(kbEnter); },
              [&](THeadlessDriver& drv) { drv.postKey(kbEnter); },
              [&](THeadlessDriver& drv) {
                  boxes += screenText(drv);
                  drv.postKey(kbEnter);
              },
              [&](THeadlessDriver& drv) {
                  boxes += screenText(drv);
                  drv.postKey(kbEnter);
              }});
    replyToMessage(read(answered));
    EXPECT_NE(boxes.find("Unable to create"), std::string::npos) << boxes;
    EXPECT_NE(boxes.find("Your text is kept in"), std::string::npos) << boxes;
    const std::vector<std::string> left = replyFilesLeft();
    ASSERT_EQ(left.size(), 1u);
    // The edited file stays under its temporary name instead of being removed.
    EXPECT_EQ(left[0], "replyAA.AAA");
    EXPECT_NE(readFile(work + "/replyAA.AAA").find("Precious words."), std::string::npos);
    EXPECT_NE(boxes.find("replyAA.AAA"), std::string::npos) << "the box names the file";
}

} // namespace

namespace {

TEST_F(Compose, AHeaderDialogThatCannotBeMadeKeepsTheText) {
    useEditor("echo 'Precious words.' >> \"$1\"");
    TAreaEntry area(areaTitle(1, "comp.misc"), "", "");
    std::string box;
    // The only stage is the box naming the kept file; no header dialog ever waits.
    d.stages({[&](THeadlessDriver& drv) {
        box = screenText(drv);
        drv.postKey(kbEnter);
    }});
    // With memory reported low the header dialog cannot be made; the flag is cleared right after
    // the call so it does not carry beyond this test.
    setLowMemoryForTest(true);
    enterNewMessage(area);
    setLowMemoryForTest(false);
    EXPECT_FALSE(exists(work + "/REPLIES"));
    ASSERT_EQ(replyFilesLeft(), std::vector<std::string>{"replyAA.AAA"});
    EXPECT_EQ(readFile(work + "/replyAA.AAA"), "Precious words.\n");
    EXPECT_NE(box.find("Your text is kept in"), std::string::npos) << box;
}

} // namespace
