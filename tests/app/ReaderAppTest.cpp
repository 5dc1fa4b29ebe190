// The application object: start without a setup file, the status line per help context, the
// mouse buttons it ignores, help on F1, the packet-name view and the end on Esc.
#include "app/ReaderApp.h"

#include "frame/Commands.h"
#include "frame/PacketNameView.h"
#include "store/SetupRecord.h"
#include "tests/app/AppFixture.h"
#include "ui/Keys.h"
#include "ui/MsgBox.h"
#include "ui/StatusLine.h"
#include "ui/platform/HeadlessDriver.h"
#include "ui/platform/Screen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct ReaderAppTest : apptest::ProgramTest {
    // Writes a valid setup file so that the program starts without questions.
    void haveSetup() {
        // The first TReaderApp finds no setup file and shows a message; this queued Enter closes
        // it.
        d.postKey(kbEnter);      // the no-setup message
        // The app is built and destroyed at once, so every later TReaderApp in the test finds the
        // setup file and starts without the message.
        delete new TReaderApp(); // writes the file at the end
        ASSERT_TRUE(fs::exists(setupPath));
    }
};

TEST_F(ReaderAppTest, FirstStartExplainsThenOpensDirectoriesAndEscEndsWithTheSetupWritten) {
    std::string seen;
    // This runs whenever the driver has no input. On its first call it copies all 25 rows while
    // the no-setup message is up, then closes the message with Enter; later calls do nothing.
    d.onEmpty = [&](THeadlessDriver& h) {
        if (seen.empty()) {
            for (int y = 0; y < 25; ++y)
                seen += h.rowText(y);
            h.postKey(kbEnter);
        }
    };
    // The constructor itself shows the message, so the handler is set before construction and
    // cleared right after it.
    auto app = std::make_unique<TReaderApp>();
    d.onEmpty = nullptr;
    EXPECT_NE(seen.find("No setup file found. Please enter"), std::string::npos) << seen;
    // The setup dialog opened after the message must show its heading on row 5; Esc closes it.
    run(*app, {[&] {
                   EXPECT_NE(d.rowText(5).find("Directories & Utilities"), std::string::npos);
                   d.postKey(kbEsc);
               },
               [&] {
                   // The file is removed before the program ends, so the size check below passes
                   // only if the destructor writes the file again.
                   fs::remove(setupPath);
                   d.postKey(kbEsc); // on the empty desktop: the end
               }});
    app.reset();
    // reset runs the destructor, and the file it writes must be exactly 674 bytes long.
    EXPECT_EQ(fs::file_size(setupPath), 674u) << "the setup is written at the end";
}

TEST_F(ReaderAppTest, StatusLineFollowsTheHelpContext) {
    haveSetup();
    TReaderApp app;
    THeadlessDriver& h = d;
    // Sets the context, redraws the status line and returns the bottom row, row 24 of 25.
    auto statusFor = [&](uint16_t ctx) {
        app.helpCtx = ctx;
        TProgram::statusLine->update();
        TScreen::flush();
        return h.rowText(24);
    };
    std::string main = statusFor(hcMainScreen);
    for (const char* item :
         {"F3 New Packet", "F4 Read Mail", "F6 Read Stored", "F7 Send Mail", "F8 Review Replies"})
        EXPECT_NE(main.find(item), std::string::npos) << item;
    // The main screen lists F3 to F8, but neither F10 nor F1 Help.
    EXPECT_EQ(main.find("F10"), std::string::npos);
    EXPECT_EQ(main.find("F1 Help"), std::string::npos);

    struct Case {
        uint16_t ctx;
        const char* shows;
    };
    // Each context must show its text somewhere on the bottom row.
    const Case cases[] = {
        {1007, "Exit from Kelvara"},
        {1023, "Delete"},
        {1084, "Same as 1st option, but Re: is ignored in sort"},
        {1008, "Alt-F3 Close Viewer"},
        {1018, "Prev Msg"},
    };
    for (const Case& c : cases)
        EXPECT_NE(statusFor(c.ctx).find(c.shows), std::string::npos) << c.ctx;
    // Contexts that no definition covers show an empty line.
    for (uint16_t ctx : {uint16_t(1019), uint16_t(1024), uint16_t(1059), uint16_t(1097)})
        EXPECT_EQ(statusFor(ctx).find_first_not_of(' '), std::string::npos) << ctx;
}

TEST_F(ReaderAppTest, RadioButtonsShowTheHintOfTheirIndex) {
    haveSetup();
    TReaderApp app;
    // Alt-S and then m open Message Options; the empty steps let the idle redraw of the status
    // line happen before it is read.
    run(app,
        {[&] { d.postKey(kbAltS); }, [&] { d.postKey(keyCodeOfChar('m')); }, // Message Options
         [&] {
             // Tab to the reading style, then its second button.
             for (int i = 0; i < 4; ++i)
                 d.postKey(kbTab);
         },
         [] {}, // the status line follows when the program is idle
         [&] {
             // The hint belongs to the focused radio button; Down moves the focus to the next
             // button, which has its own hint.
             EXPECT_NE(d.rowText(24).find("Returns to message index after each message"),
                       std::string::npos)
                 << d.rowText(24);
             d.postKey(kbDown);
         },
         [] {},
         [&] {
             EXPECT_NE(d.rowText(24).find("Press Esc to go to message index"), std::string::npos)
                 << d.rowText(24);
             d.postKey(kbEsc);
         },
         [&] { d.postKey(kbEsc); }});
}

TEST_F(ReaderAppTest, RightAndTwoButtonClicksDoNothing) {
    haveSetup();
    TReaderApp app;
    run(app,
        {[&] {
             // A right-button press and a press of both buttons at column 3 of the menu bar, each
             // followed by a release.
             d.postEvent(TEvent::mouseEvent(evMouseDown, {3, 0}, mbRightButton));
             d.postEvent(TEvent::mouseEvent(evMouseUp, {3, 0}, 0));
             d.postEvent(TEvent::mouseEvent(evMouseDown, {3, 0}, mbLeftButton | mbRightButton));
             d.postEvent(TEvent::mouseEvent(evMouseUp, {3, 0}, 0));
         },
         [&] {
             // Row 2 would hold the first item of the menu that a click at column 3 opens.
             EXPECT_EQ(d.rowText(2).find("New Packet"), std::string::npos) << "a menu opened";
             // A left click at the same spot must open it, which shows the clicks above were
             // ignored and not missed.
             d.postClick({3, 0});
         },
         [&] {
             EXPECT_NE(d.rowText(2).find("New Packet"), std::string::npos)
                 << "the left button opens the menu";
             d.postKey(kbEsc);
         },
         [&] { d.postKey(kbEsc); }});
}

TEST_F(ReaderAppTest, HelpWithoutItsFileSaysSoAndOpensNoWindow) {
    haveSetup();
    TReaderApp app;
    // The scratch directory has no KELVARA.H16, so F1 shows an error box; after Enter closes it,
    // row 4 must show no help window.
    run(app, {[&] { d.postKey(kbF1); },
              [&] {
                  std::string all;
                  for (int y = 0; y < 25; ++y)
                      all += d.rowText(y) + "\n";
                  EXPECT_NE(all.find("Could not open help file"), std::string::npos) << all;
                  d.postKey(kbEnter);
              },
              [&] {
                  EXPECT_EQ(d.rowText(4).find("Help"), std::string::npos);
                  d.postKey(kbEsc);
              }});
}

TEST_F(ReaderAppTest, MessageBoxesHaveAStatusLineAndHelp) {
    haveSetup();
    // The help file is copied into the scratch directory, the place ProgramTest gives helpPath.
    fs::copy_file(KELVARA_HELP_FILE, fs::path(setupPath).parent_path() / "KELVARA.H16",
                  fs::copy_options::overwrite_existing);
    TReaderApp app;
    std::string help;
    // d.stages runs each function in turn whenever the driver waits for input; here that happens
    // inside the modal messageBox below.
    d.stages({[](THeadlessDriver&) {}, // the status line follows when the program is idle
              [&](THeadlessDriver& h) {
                  EXPECT_NE(h.rowText(24).find("F1 Help"), std::string::npos) << h.rowText(24);
                  EXPECT_NE(h.rowText(24).find("Esc closes the box"), std::string::npos);
                  h.postKey(kbF1);
              },
              [&](THeadlessDriver& h) {
                  for (int y = 0; y < 25; ++y)
                      help += h.rowText(y) + "\n";
                  h.postKey(kbEsc); // the help window
              },
              [](THeadlessDriver& h) { h.postKey(keyCodeOfChar('y')); }});
    // The last stage answers y, so the box must still return cmYes after F1 and Esc have opened
    // and closed the help.
    EXPECT_EQ(messageBox("Delete it?", mfConfirmation | mfYesButton | mfNoButton), cmYes);
    EXPECT_NE(help.find("Message boxes"), std::string::npos) << help;
}

TEST_F(ReaderAppTest, PacketNameViewShowsOnlyTheFileName) {
    haveSetup();
    TReaderApp app;
    TScreen::flush();
    // Columns 66 to 79 of row 0 hold the packet name and are blank before one is set.
    EXPECT_EQ(d.text(66, 0, 14), std::string(14, ' '));
    packetNameView->setText("/home/user/download/UQWK0001.ZIP");
    TScreen::flush();
    // Only the file name is shown, with a space on each side; getText still gives the whole path.
    EXPECT_EQ(d.text(66, 0, 14), " UQWK0001.ZIP ");
    EXPECT_EQ(packetNameView->getText(), "/home/user/download/UQWK0001.ZIP");
}

} // namespace
