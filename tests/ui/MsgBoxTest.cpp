#include "ui/MsgBox.h"

#include "ui/Button.h"
#include "ui/Dialog.h"
#include "ui/InputLine.h"
#include "ui/Keys.h"
#include "ui/Program.h"
#include "ui/RadioButtons.h"
#include "ui/platform/HeadlessDriver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct MsgBoxTest : ::testing::Test {
    THeadlessDriver& d = THeadlessDriver::install(80, 25);
    TApplication app;

    // The screen as the box showed it when it first waited for input.
    std::vector<std::vector<char32_t>> shown;
    void capture(THeadlessDriver& drv) {
        shown.assign(25, std::vector<char32_t>(80));
        for (int y = 0; y < 25; ++y)
            for (int x = 0; x < 80; ++x)
                shown[y][x] = drv.charAt(x, y);
    }
    void captureThen(std::vector<TEvent> events) {
        d.onEmpty = [this, events](THeadlessDriver& drv) {
            capture(drv);
            for (const auto& e : events)
                drv.postEvent(e);
            drv.onEmpty = nullptr; // last: this destroys the closure
        };
    }
    std::string shownText(int x, int y, int w) const {
        std::string out;
        for (int i = x; i < x + w; ++i)
            out += toUtf8(shown.at(y).at(i));
        return out;
    }
};

// The 40x9 box is centred by the desktop's size (80x23) and runs in the application, as the
// framework does: screen rows 7..15, columns 20..59.
constexpr int kTop = 7;
constexpr int kLeft = 20;

TEST_F(MsgBoxTest, EndsWithTheCommandOfTheButtonUsed) {
    struct Case {
        const char* name;
        uint16_t options;
        std::vector<TEvent> events;
        uint16_t expected;
    };
    TPoint noButton{kLeft + 15 + 3, kTop + 6};
    const std::vector<Case> cases = {
        {"Enter presses the first button", mfYesNoCancel, {TEvent::key(kbEnter)}, cmYes},
        {"Enter after Tab presses the focused one",
         mfYesNoCancel,
         {TEvent::key(kbTab), TEvent::key(kbEnter)},
         cmNo},
        {"Esc cancels", mfYesNoCancel, {TEvent::key(kbEsc)}, cmCancel},
        {"Esc cancels without a Cancel button", mfOKButton, {TEvent::key(kbEsc)}, cmCancel},
        {"letter N", mfYesNoCancel, {TEvent::key(keyCodeOfChar('n'))}, cmNo},
        {"letter Y", mfYesNoCancel, {TEvent::key(keyCodeOfChar('Y'))}, cmYes},
        {"Alt+N", mfYesNoCancel, {TEvent::key(kbAltN)}, cmNo},
        {"click on No",
         mfYesNoCancel,
         {TEvent::mouseEvent(evMouseDown, noButton), TEvent::mouseEvent(evMouseUp, noButton, 0)},
         cmNo},
        {"Enter on OK/Cancel", mfOKCancel, {TEvent::key(kbEnter)}, cmOK},
        {"No as the default: Enter says No",
         mfYesButton | mfNoButton | mfNoDefault,
         {TEvent::key(kbEnter)},
         cmNo},
        {"No as the default: Shift-Tab to Yes, Enter",
         mfYesButton | mfNoButton | mfNoDefault,
         {TEvent::key(kbShiftTab), TEvent::key(kbEnter)},
         cmYes},
        {"No as the default: letter Y",
         mfYesButton | mfNoButton | mfNoDefault,
         {TEvent::key(keyCodeOfChar('y'))},
         cmYes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& e : c.events)
            d.postEvent(e);
        EXPECT_EQ(messageBox("Save the changes?", mfConfirmation | c.options), c.expected);
        EXPECT_TRUE(d.empty());
    }
}

TEST_F(MsgBoxTest, ShowsTitleMessageAndButtons) {
    captureThen({TEvent::key(kbEsc)});
    // The path is an argument: its '%' is shown, not interpreted.
    messageBox(mfError | mfOKCancel, "Cannot open %s.", "/tmp/100%d");
    ASSERT_EQ(shown.size(), 25u);
    EXPECT_EQ(shownText(kLeft + 16, kTop, 7), " Error ");
    EXPECT_EQ(shownText(kLeft + 3, kTop + 2, 24), "Cannot open /tmp/100%d. ");
    // OK and Cancel, ten columns each with a gap of two, centred: columns 9 and 21 of the box.
    EXPECT_EQ(shownText(kLeft + 9, kTop + 6, 22), "    OK   \u2584    Cancel \u2584");
}

TEST_F(MsgBoxTest, DialogDataMovesTheRecordLayout) {
    // name: 80 bytes (79 of text and a NUL) at offset 0; radio: 16-bit little-endian at 80.
    constexpr size_t kNameOffset = 0, kNameSize = 80, kRadioOffset = 80, kRecordSize = 82;
    auto* dialog = new TDialog(TRect(0, 0, 60, 10), "Record");
    auto* name = new TInputLine(TRect(2, 2, 40, 3), kNameSize);
    auto* radio = new TRadioButtons(
        TRect(2, 4, 30, 7), new TSItem("~A~", new TSItem("~B~", new TSItem("~C~", nullptr))));
    dialog->insert(name);
    dialog->insert(radio);
    dialog->insert(new TButton(TRect(40, 6, 50, 8), "O~K~", cmOK, bfDefault));
    dialog->selectNext(false);
    EXPECT_EQ(name->dataSize(), kNameSize);
    EXPECT_EQ(radio->dataSize(), 2);
    EXPECT_EQ(dialog->dataSize(), kRecordSize);

    uint8_t rec[kRecordSize];
    std::memset(rec, 0, sizeof rec);
    std::memcpy(rec + kNameOffset, "Alice", 5);
    rec[kRadioOffset] = 0x02;
    rec[kRadioOffset + 1] = 0x00;
    dialog->setData(rec);
    EXPECT_EQ(name->data, "Alice");
    EXPECT_EQ(radio->value, 2);

    d.postKey(kbEnd);
    d.postText("!");
    d.postKey(kbTab);
    d.postKey(kbUp);
    d.postKey(kbEnter);
    dialog->options |= ofCentered;
    EXPECT_EQ(app.execView(dialog), cmOK);

    uint8_t out[kRecordSize + 1];
    std::memset(out, 0xEE, sizeof out);
    dialog->getData(out);
    std::string expectName = "Alice!";
    expectName.resize(kNameSize, '\0');
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out + kNameOffset), kNameSize), expectName);
    EXPECT_EQ(out[kRadioOffset], 0x01);
    EXPECT_EQ(out[kRadioOffset + 1], 0x00);
    EXPECT_EQ(out[kRecordSize], 0xEE); // nothing past the record
    delete dialog;
}

TEST_F(MsgBoxTest, InputBoxCopiesBackOnlyOnOK) {
    std::string s = "old";
    d.postText("new name that is long");
    d.postKey(kbEnter);
    EXPECT_EQ(inputBox("Rename", "~N~ame", s, 9), cmOK);
    EXPECT_EQ(s, "new name"); // eight bytes fit a field of nine

    d.postText("other");
    d.postKey(kbEsc);
    EXPECT_EQ(inputBox("Rename", "~N~ame", s, 9), cmCancel);
    EXPECT_EQ(s, "new name");

    // The buffer form starts from the buffer's text; Cancel pressed with the mouse.
    char buf[16] = "keep";
    d.onEmpty = [&](THeadlessDriver& drv) {
        capture(drv);
        drv.postKey(kbEnd);
        drv.postText("er");
        // The 60x8 box lies on screen rows 7..14, columns 10..69; Cancel takes columns
        // 48..57 of it on its rows 4 and 5.
        TPoint cancel{10 + 48 + 3, 7 + 4};
        drv.postEvent(TEvent::mouseEvent(evMouseDown, cancel));
        drv.postEvent(TEvent::mouseEvent(evMouseUp, cancel, 0));
        drv.onEmpty = nullptr; // last: this destroys the closure
    };
    EXPECT_EQ(inputBox("Rename", "~N~ame", buf, sizeof buf), cmCancel);
    EXPECT_STREQ(buf, "keep");
    ASSERT_EQ(shown.size(), 25u);
    EXPECT_EQ(shownText(10 + 2, 7 + 2, 12), " Name  keep ");

    d.postKey(kbEnd);
    d.postText("er");
    d.postKey(kbEnter);
    EXPECT_EQ(inputBox("Rename", "~N~ame", buf, sizeof buf), cmOK);
    EXPECT_STREQ(buf, "keeper");
}

} // namespace
