/*
 * Tests the reading session, the loop that goes from the area chooser to a message list, on to
 * message windows and back. Sessions are driven by the fixture's run, whose script pairs the
 * dialog each step expects on top, as describe names it, with the key to press there. The session
 * reads and updates the resume position kept in areaIndex and msgIndex, plus readMode and sortKey.
 * The tests cover passing over empty areas and offering to start over, Space against Enter in both
 * reading styles, messages that cannot be shown, marks that survive a sort, Mark Read and Mark
 * Unread, reading stored folders, and the screen after resizes. Marks are compared as one flag
 * byte per message, areas one after another, in file order.
 */
#include "tests/reading/SessionFixture.h"

#include "reading/ReadingSession.h"
#include "store/MessageOrder.h"
#include "store/StoreReporter.h"

using namespace sessiontest;

namespace {

// One-byte mark strings; joined, they give the expected marks of consecutive messages.
const std::string R(1, static_cast<char>(msgRead));
const std::string S(1, static_cast<char>(msgSaved));
const std::string K(1, static_cast<char>(msgKilled));
const std::string RK(1, static_cast<char>(msgRead | msgKilled));
// A message with no flag set.
const std::string O(1, '\0');

// Each subject becomes one message with only its subject given.
std::vector<Msg> unread(std::initializer_list<const char*> subjects) {
    std::vector<Msg> list;
    for (const char* s : subjects)
        list.push_back({s});
    return list;
}

TEST_F(SessionTest, TheAreaLoopPassesOverEmptyAreasAndOffersToStartOver) {
    struct Case {
        const char* name;
        int16_t startArea;
        std::vector<Step> script;
        int16_t endArea;
    };
    // Areas 1 and 3 are empty; area 2 is the last with messages.
    const Case cases[] = {
        {"after the last area with messages, Yes starts over at the first",
         1,
         {{"chooser 2", kbEnter},
          {"list 0", kbEnter},
          {"message 0", kbEnter},
          {"start over?", kbEnter},
          {"chooser 0", kbEsc}},
         0},
        {"leaving the last area, No ends with the position past the areas",
         3,
         {{"chooser 2", kbEnter}, {"list 0", kbEsc}, {"start over?", kbEsc}},
         4},
        {"Enter on an empty area moves on to the next area with messages",
         0,
         {{"chooser 0", kbDown}, {"chooser 1", kbEnter}, {"chooser 2", kbEsc}},
         0},
    };
    // Four areas, alternating between ones with messages and empty ones.
    makePacket(
        {{"alpha", unread({"a1", "a2"})}, {"empty", {}}, {"gamma", unread({"g1"})}, {"void", {}}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both positions are reset because every run leaves its own.
        areaIndex = c.startArea;
        msgIndex = 0;
        run(c.script);
        EXPECT_EQ(areaIndex, c.endArea);
    }
}

TEST_F(SessionTest, EscInTheChooserStepsBackToTheAreaJustRead) {
    // Area 1 is empty, so after alpha the chooser moves straight to gamma.
    makePacket({{"alpha", unread({"a1", "a2", "a3"})}, {"empty", {}}, {"gamma", unread({"g1"})}});
    // The chooser moved on to gamma after alpha; Esc makes alpha the place to resume, with the
    // message the session had reached in it.
    run({{"chooser 0", kbEnter},
         {"list 0", kbEnter},
         {"message 0", kbEnter},
         {"list 1", kbEsc},
         {"chooser 2", kbEsc}});
    EXPECT_EQ(areaIndex, 0);
    EXPECT_EQ(msgIndex, 1);
    // The second run resumes in alpha at message 1, the position the first run kept.
    run({{"chooser 0", kbEnter}, {"list 1", kbEsc}, {"chooser 2", kbEsc}});
    EXPECT_EQ(areaIndex, 0);

    // Where the session only started, Esc leaves the position alone.
    areaIndex = 2;
    run({{"chooser 2", kbEsc}});
    EXPECT_EQ(areaIndex, 2);
}

TEST_F(SessionTest, AreaAndMessageIndexesBeyondTheirListsAreLowered) {
    makePacket({{"alpha", unread({"a1"})}, {"beta", unread({"b1", "b2", "b3"})}});
    // Both indexes are out of range: the chooser comes up on area 1, the last, and the list on
    // message 2, the last of beta's three; after No, areaIndex is 2, past both areas.
    areaIndex = 7;
    msgIndex = 9;
    run({{"chooser 1", kbEnter}, {"list 2", kbEsc}, {"start over?", kbEsc}});
    EXPECT_EQ(areaIndex, 2);
    EXPECT_EQ(msgIndex, 2);
}

TEST_F(SessionTest, AreasWithoutASingleMessageSaySoInsteadOfOfferingToStartOver) {
    makePacket({{"empty", {}}, {"void", {}}});
    // Each read mode has its own text when no area holds a message.
    const std::pair<int16_t, const char*> cases[] = {
        {0, "The packet holds no messages"},
        {1, "No saved mail to read"},
        {2, "No reply mail to read"},
    };
    for (const auto& [mode, text] : cases) {
        readMode = mode;
        std::vector<std::string> shown;
        d.stages({[&](THeadlessDriver& drv) {
                      shown.push_back(describe(drv));
                      EXPECT_TRUE(screenHas(drv, text)) << text;
                      drv.postKey(kbEnter);
                  },
                  [&](THeadlessDriver& drv) {
                      shown.push_back(describe(drv));
                      drv.postKey(kbEsc);
                  }});
        runReadingSession(TReadingPosition{areaIndex, msgIndex}, areas);
        // Only the first stage runs, since the session ends after the box.
        EXPECT_EQ(shown.size(), 1u) << "one box, then the session is over: " << text;
        // The stage that was not used stays queued, so it is dropped before the next mode.
        d.onEmpty = nullptr;
    }
    // readMode is reset so later tests start in the first mode.
    readMode = 0;
}

TEST_F(SessionTest, AnAreaWhoseIndexHoldsNoMessageIsPassedOver) {
    makePacket({{"alpha", unread({"a1"})}, {"beta", unread({"b1"})}});
    // The title still counts a message, but the index file was emptied.
    writeFile(areas.entry(0)->idxPath, "");
    // The chooser's Enter finds the emptied index and moves on to beta without opening a list.
    run({{"chooser 0", kbEnter}, {"chooser 1", kbEsc}});
}

TEST_F(SessionTest, SpaceOpensOnlyUnreadMessagesWhileEnterOpensAny) {
    struct Case {
        int16_t style;
        std::vector<Step> script;
    };
    // Marks start as read, killed, none, none; in both styles the run ends with m1 read and killed
    // and all four read.
    const Case cases[] = {
        // Standard: the list comes back after every message and every skip.
        {0,
         {{"chooser 0", kbEnter},
          {"list 0", key(' ')}, // read: the focus moves to the next unread message
          {"list 2", kbUp},
          {"list 1", kbEnter}, // killed, but Enter opens it
          {"message 1", kbEsc},
          {"list 2", key(' ')},
          {"message 2", kbEnter},
          {"list 3", kbEnter},
          {"message 3", kbEnter},
          {"start over?", kbEsc}}},
        // Esc to index: a skip shows the next unread message at once.
        {1,
         {{"chooser 0", kbEnter},
          {"list 0", key(' ')},
          {"message 2", kbEsc},
          {"list 3", kbUp},
          {"list 2", kbUp},
          {"list 1", kbEnter},
          {"message 1", kbEnter},
          {"message 3", kbEnter},
          {"start over?", kbEsc}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        // The packet is built afresh for each case, and the marks are set after it, so they apply
        // to the new messages.
        areas.freeAll();
        makePacket({{"alpha", unread({"m0", "m1", "m2", "m3"})}});
        setMarks(R + K + O + O);
        setup.options.readingStyle = c.style;
        areaIndex = msgIndex = 0;
        // The same script also checks the dialog order: in style 1 Space opens m2 at once, without
        // the list in between.
        run(c.script);
        EXPECT_EQ(marks(), R + RK + R + R);
    }
}

TEST_F(SessionTest, MinusGoesToThePreviousMessageInBothStyles) {
    struct Case {
        const char* name;
        int16_t style;
        std::vector<Step> script;
    };
    // Only the order of dialogs is checked here; marks are left alone.
    const Case cases[] = {
        {"standard: the list comes back on the previous message",
         0,
         {{"chooser 0", kbEnter},
          {"list 0", kbEnter},
          {"message 0", kbEnter},
          {"list 1", kbEnter},
          {"message 1", key('-')},
          {"list 0", kbEsc},
          {"start over?", kbEsc}}},
        {"esc to index, started with Enter: the previous message is shown, read or not",
         1,
         {{"chooser 0", kbEnter},
          {"list 0", kbEnter},
          {"message 0", kbEnter},
          {"message 1", key('-')},
          {"message 0", kbEsc},
          {"list 2", kbEsc},
          {"start over?", kbEsc}}},
        {"esc to index, started with Space: a read previous message is passed over",
         1,
         {{"chooser 0", kbEnter},
          {"list 0", key(' ')},
          {"message 0", kbEnter},
          {"message 1", key('-')},
          {"message 2", kbEsc},
          {"list 3", kbEsc},
          {"start over?", kbEsc}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        areas.freeAll();
        makePacket({{"alpha", unread({"m0", "m1", "m2", "m3"})}});
        setup.options.readingStyle = c.style;
        areaIndex = msgIndex = 0;
        run(c.script);
    }
}

TEST_F(SessionTest, AMessageThatCannotBeShownIsNotOfferedAgainAndStaysUnread) {
    makePacket({{"alpha", unread({"m0", "m1"})}});
    // The message file is gone: the window is refused (the viewer reports it).
    std::filesystem::remove(areas.entry(0)->msgPath);
    setup.options.readingStyle = 1;
    run({{"chooser 0", kbEnter},
         {"list 0", kbEnter},
         {"other", kbEnter}, // "Unable to open ..."
         {"list 0", kbEsc},
         {"start over?", kbEsc}});
    // The message that failed stays unread, and so does the one never opened.
    EXPECT_EQ(marks(), O + O);
}

TEST_F(SessionTest, MarksStayWithTheirMessagesWhenASortChangesTheOrder) {
    // alpha: file order c, a, b; subject order a, b, c; date order c, b, a.
    // beta: file order y, x; subject order x, y; date order y, x.
    makePacket({{"alpha", {{"c", "1 Jan 1994"}, {"a", "3 Jan 1994"}, {"b", "2 Jan 1994"}}},
                {"beta", {{"y", "1 Jan 1994"}, {"x", "2 Jan 1994"}}}});
    // Read a in alpha and x in beta by subject, then sort beta by date.
    run({{"chooser 0", kbEnter},
         {"list 0", kbEnter}, // a
         {"message 0", kbEsc},
         {"list 1", kbEsc},
         {"chooser 1", kbEnter},
         {"list 0", kbEnter}, // x
         {"message 0", kbEsc},
         {"list 1", key('s')},
         {"other", kbUp}, // the Sort dialog: Subject → From
         {"other", kbUp}, // → Date
         {"other", kbEnter},
         {"list 1", kbEsc}, // beta again in date order, without the chooser; x stays read
         {"start over?", kbEsc}});
    // Date order is sort key 0, and the choice outlives the run.
    EXPECT_EQ(sortKey, 0);
    // In file order alpha is c, a, b and beta y, x, so a and x are the two R bytes.
    EXPECT_EQ(marks(), O + R + O + O + R);

    // alpha in date order: its read mark is still on a; reading c, the first, adds c.
    areaIndex = 0;
    msgIndex = 0;
    // sortKey stays 0, so alpha now lists in date order, c, b, a, and list 0 is c.
    run({{"chooser 0", kbEnter},
         {"list 0", kbEnter}, // c
         {"message 0", kbEsc},
         {"list 1", kbEsc},
         {"chooser 1", kbEsc}});
    EXPECT_EQ(marks(), R + R + O + O + R);

    // Saved and kill marks stay too.
    setMarks(R + K + S);
    areaIndex = 0;
    run({{"chooser 0", kbEnter},
         {"list 1", key('s')},
         {"other", kbDown}, // Date → From
         {"other", kbDown}, // → Subject
         {"other", kbEnter},
         {"list 1", kbEsc},
         {"chooser 1", kbEsc}});
    // Two steps down from Date reach Subject, sort key 2.
    EXPECT_EQ(sortKey, 2);
    EXPECT_EQ(marks().substr(0, 3), R + K + S);
}

TEST_F(SessionTest, ASortCancelledLeavesOrderAndMarks) {
    makePacket({{"alpha", unread({"a", "b"})}});
    setMarks(R + O);
    run({{"chooser 0", kbEnter},
         {"list 0", key('s')},
         {"other", kbUp},
         {"other", kbEsc},
         {"list 1", kbEsc}, // back in the list, on the next unread message
         {"start over?", kbEsc}});
    // Cancelling keeps subject order, sort key 2, and list 1 is b, the first unread message.
    EXPECT_EQ(sortKey, 2);
    EXPECT_EQ(marks(), R + O);
}

// Registers itself as the store's reporter for as long as it lives, records every question it is
// asked, and answers each one with answer.
struct AnsweringReporter : StoreReporter {
    std::vector<std::string> asked;
    bool answer = false;
    AnsweringReporter() { setStoreReporter(this); }
    ~AnsweringReporter() override { setStoreReporter(nullptr); }
    bool report(ReportKind, const std::string& text) override {
        asked.push_back(text);
        return answer;
    }
};

TEST_F(SessionTest, MarkAsReadPassesOverTheAreaWhateverTheAnswer) {
    makePacket({{"alpha", unread({"a1", "a2"})}, {"beta", unread({"b1"})}});
    AnsweringReporter reporter;
    // Whether the answer is No or Yes, the chooser moves on to beta, and only Yes changes the
    // marks.
    for (bool answer : {false, true}) {
        SCOPED_TRACE(answer);
        reporter.answer = answer;
        areaIndex = 0;
        run({{"chooser 0", key('r')}, {"chooser 1", kbEsc}});
        EXPECT_EQ(areaIndex, 0);
        EXPECT_EQ(marks(), answer ? R + R + O : O + O + O);
    }
    // One question is asked per run.
    ASSERT_EQ(reporter.asked.size(), 2u);
    EXPECT_EQ(reporter.asked[0], "Set all messages in alpha to read?");

    // Mark Unread keeps the chooser and puts the message position to the start.
    msgIndex = 1;
    run({{"chooser 0", key('u')}, {"chooser 0", kbEsc}});
    EXPECT_EQ(msgIndex, 0);
    EXPECT_EQ(marks(), O + O + O);
}

TEST_F(SessionTest, ReadStoredReadsTheFoldersOrSaysThereAreNone) {
    // With no folders, the box comes up and the session ends.
    d.stages({[](THeadlessDriver& drv) {
        EXPECT_TRUE(screenHas(drv, "No saved mail to read"));
        drv.postKey(kbEnter);
    }});
    readStored(TReadingPosition{areaIndex, msgIndex});

    makePacket({{"kept", unread({"k1"})}});
    // Read Stored indexes the folders again without marks, so this read mark must not appear.
    setMarks(R); // Read Stored indexes the folders afresh, without marks
    // The out-of-range area is lowered, and the chooser comes up on the first folder.
    areaIndex = 5;
    readMode = 0;
    d.stages({[](THeadlessDriver& drv) {
                  EXPECT_EQ(describe(drv), "chooser 0");
                  drv.postKey(kbEnter);
              },
              [](THeadlessDriver& drv) {
                  EXPECT_EQ(describe(drv), "list 0");
                  EXPECT_TRUE(screenHas(drv, "Newsgroup: kept"));
                  drv.postKey(kbEsc);
              },
              [](THeadlessDriver& drv) {
                  EXPECT_EQ(describe(drv), "start over?");
                  drv.postKey(kbEsc);
              }});
    readStored(TReadingPosition{areaIndex, msgIndex});
    // Read Stored switches to read mode 1, and No leaves areaIndex past the single folder.
    EXPECT_EQ(readMode, 1);
    EXPECT_EQ(areaIndex, 1);
    EXPECT_EQ(marks(), O);
}

TEST_F(SessionTest, ReadStoredCountsAndShowsMessagesWithoutAnEmptyLine) {
    // Each folder record is the text's length in four bytes, high byte first, and then the text;
    // for example, a 10-byte text starts 0, 0, 0, 10.
    auto entry = [](const std::string& text) {
        const auto n = static_cast<uint32_t>(text.size());
        return std::string{static_cast<char>(n >> 24), static_cast<char>(n >> 16),
                           static_cast<char>(n >> 8), static_cast<char>(n)} +
               text;
    };
    const std::string whole = "From: Ann <ann@example.com>\nSubject: whole\n\nbody\n";
    struct Case {
        const char* name;
        std::string folder;
        const char* count; // the chooser line
    };
    // A message with no empty line after its header is still counted and shown, whether it stands
    // alone, ends without a line feed, or sits between two others.
    const Case cases[] = {
        {"all header, the only message", entry("From: Bob <b@x>\nSubject: bare\n"), "    1 Kept"},
        {"all header, no final line feed", entry("From: Bob <b@x>\nSubject: bare"), "    1 Kept"},
        {"all header between two others",
         entry(whole) + entry("From: Bob <b@x>\nSubject: bare\n") + entry(whole), "    3 Kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(dir + "/AREAS", "0000000\tKept\tBn\n");
        writeFile(dir + "/0000000.MSG", c.folder);
        ::unlink(bookmark.c_str());
        // Subject order puts "bare" ahead of "whole".
        sortKey = 2;
        bool counted = false, listed = false, shown = false;
        d.stages({[&](THeadlessDriver& drv) {
                      counted = screenHas(drv, c.count);
                      drv.postKey(kbEnter);
                  },
                  [&](THeadlessDriver& drv) {
                      listed = screenHas(drv, "bare");
                      // Sorted by subject: "bare" comes first.
                      drv.postKey(kbEnter);
                  },
                  [&](THeadlessDriver& drv) {
                      shown = describe(drv) == "message 0" && screenHas(drv, "Subject: bare");
                      drv.postKey(kbEsc);
                  },
                  [](THeadlessDriver& drv) { drv.postKey(kbEsc); },
                  [](THeadlessDriver& drv) { drv.postKey(kbEsc); },
                  [](THeadlessDriver& drv) { drv.postKey(kbEsc); }});
        readStored(TReadingPosition{areaIndex, msgIndex});
        // Stages a case did not use are dropped before the next case.
        d.onEmpty = nullptr;
        EXPECT_TRUE(counted);
        EXPECT_TRUE(listed);
        EXPECT_TRUE(shown);
    }
}

} // namespace

namespace {

TEST_F(SessionTest, ListAndMessageTitlesUseTheWidth) {
    const std::string name = "comp.lang.c++.moderated.discussion.of.the.standard.library.and.more";
    // At 80 columns the frame shows the first 70 bytes, width - 10; at 120 and 160 the whole title
    // fits.
    const std::string title = "Newsgroup: " + name; // 79 bytes
    makePacket({{name, unread({"a1"})}});
    struct Case {
        int width;
        bool whole; // the title is shown whole, else as much as the frame holds
    };
    for (const Case& c : {Case{80, false}, Case{120, true}, Case{160, true}}) {
        SCOPED_TRACE(c.width);
        bool listTitle = false, messageTitle = false;
        areaIndex = 0;
        msgIndex = 0;
        // The resize comes before anything else, so the chooser, the list and the window are all
        // made at the new width.
        d.stages({[&](THeadlessDriver& drv) { drv.resizeTo(c.width, 25); },
                  [](THeadlessDriver& drv) { drv.postKey(kbEnter); },
                  [&](THeadlessDriver& drv) {
                      listTitle = screenHas(drv, c.whole ? title : title.substr(0, c.width - 10));
                      drv.postKey(kbEnter);
                  },
                  [&](THeadlessDriver& drv) {
                      messageTitle =
                          screenHas(drv, c.whole ? title : title.substr(0, c.width - 10));
                      drv.postKey(kbEsc);
                  },
                  [](THeadlessDriver& drv) { drv.postKey(kbEsc); },
                  [](THeadlessDriver& drv) { drv.postKey(kbEsc); },
                  [](THeadlessDriver& drv) { drv.postKey(kbEsc); }});
        runReadingSession(TReadingPosition{areaIndex, msgIndex}, areas);
        d.onEmpty = nullptr;
        EXPECT_TRUE(listTitle);
        EXPECT_TRUE(messageTitle);
    }
}

TEST_F(SessionTest, AfterAResizeTheScreenIsAFreshDrawingOfTheDialogsStacked) {
    makePacket({{"alpha", unread({"a1", "a2"})}, {"beta", unread({"b1"})}});
    // A stacked dialog follows the resize only when its bounds are the desktop's whole extent.
    auto fillsTheDesktop = [] {
        return TView::TheTopView->getBounds() == TProgram::deskTop->getExtent();
    };
    std::vector<Stage> stages = {
        [](THeadlessDriver& drv) { drv.postKey(kbEnter); },  // chooser
        [](THeadlessDriver& drv) { drv.postKey(key('s')); }, // list: the Sort dialog over it
        [&](THeadlessDriver& drv) {
            EXPECT_EQ(describe(drv), "other");
            drv.resizeTo(132, 43);
        },
        [&](THeadlessDriver& drv) {
            EXPECT_TRUE(showsAFreshDrawing(drv));
            drv.postKey(kbEsc); // no new order
        },
        [&](THeadlessDriver& drv) {
            EXPECT_EQ(describe(drv), "list 0");
            EXPECT_TRUE(fillsTheDesktop());
            EXPECT_TRUE(showsAFreshDrawing(drv));
            drv.postKey(kbEnter);
        },
        [&](THeadlessDriver& drv) {
            EXPECT_EQ(describe(drv), "message 0");
            drv.resizeTo(80, 25);
        },
        [&](THeadlessDriver& drv) {
            EXPECT_TRUE(fillsTheDesktop());
            EXPECT_TRUE(showsAFreshDrawing(drv));
            drv.resizeTo(100, 30);
        },
        [&](THeadlessDriver& drv) {
            // The list waited under the message window while the screen went to 80 by 25 and then
            // to 100 by 30.
            drv.postKey(kbEsc); // back to the list, which waited at 80 by 25 outside the desktop
        },
        [&](THeadlessDriver& drv) {
            EXPECT_EQ(describe(drv), "list 1");
            EXPECT_TRUE(fillsTheDesktop());
            EXPECT_TRUE(showsAFreshDrawing(drv));
            drv.postKey(kbEsc);
        },
        [&](THeadlessDriver& drv) {
            // The chooser waited through three sizes.
            EXPECT_EQ(describe(drv), "chooser 1");
            EXPECT_TRUE(fillsTheDesktop());
            EXPECT_TRUE(showsAFreshDrawing(drv));
            drv.postKey(kbEsc);
        },
    };
    d.stages(std::move(stages));
    runReadingSession(TReadingPosition{areaIndex, msgIndex}, areas);
    // A stage left queued means the session ended before the script was used up.
    EXPECT_TRUE(d.onEmpty == nullptr) << "the session ended before its script";
    d.onEmpty = nullptr;
}

} // namespace
