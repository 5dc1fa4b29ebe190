#include "ui/AppPalettes.h"
#include "ui/Button.h"
#include "ui/CheckBoxes.h"
#include "ui/Group.h"
#include "ui/InputLine.h"
#include "ui/Keys.h"
#include "ui/Label.h"
#include "ui/RadioButtons.h"
#include "ui/StaticText.h"
#include "ui/platform/HeadlessDriver.h"
#include "ui/platform/Screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

// A focused, active root on the screen that stands in for a dialog: its palette is the grey
// dialog's attributes, getEvent reads a script and putEvent records what the controls send.
class TestRoot : public TGroup {
  public:
    TestRoot() : TGroup(TRect(0, 0, 60, 20)) {
        state = sfVisible | sfSelected | sfFocused | sfActive | sfModal;
        setScreenRoot(this);
    }
    ~TestRoot() override { setScreenRoot(nullptr); }

    TPalette& getPalette() const override {
        static TPalette palette(standardAppPalette(apColor).substr(31, 32));
        return palette;
    }
    void getEvent(TEvent& event) override {
        ASSERT_FALSE(script.empty()) << "a control waits for an event the test never posted";
        event = script.front();
        script.pop_front();
    }
    void putEvent(TEvent& event) override { sent.push_back(event); }

    // Delivers an event the way the modal loop does.
    void feed(TEvent event) { handleEvent(event); }
    void key(uint16_t keyCode, uint16_t shift = 0) { feed(TEvent::key(keyCode, shift)); }
    void type(const std::string& s) {
        for (unsigned char c : s)
            key(keyCodeOfChar(c));
    }
    // A left click: the down event now, the release in the script.
    void click(TPoint where, TPoint releaseAt) {
        script.push_back(TEvent::mouseEvent(evMouseUp, releaseAt, 0));
        feed(TEvent::mouseEvent(evMouseDown, where));
    }
    void click(TPoint where) { click(where, where); }
    // A press that the receiving view does not track.
    void mouseDown(TPoint where) { feed(TEvent::mouseEvent(evMouseDown, where)); }
    std::vector<uint16_t> commandsSent() const {
        std::vector<uint16_t> out;
        for (const auto& e : sent)
            if (e.what == evCommand) out.push_back(e.message.command);
        return out;
    }

    std::deque<TEvent> script;
    std::vector<TEvent> sent;
};

class Controls : public ::testing::Test {
  protected:
    void SetUp() override {
        TView::getCommands(savedCommands);
        d = &THeadlessDriver::install(80, 25);
        TScreen::clear();
        root = std::make_unique<TestRoot>();
    }
    void TearDown() override {
        root.reset();
        TView::setCommands(savedCommands);
    }

    std::string row(int y, int x = 0, int w = 60) {
        TScreen::flush();
        return d->text(x, y, w);
    }
    uint8_t attr(int x, int y) {
        TScreen::flush();
        return d->attr(x, y);
    }
    // Attributes of the grey dialog palette (entries 32..63 of the colour palette).
    static uint8_t dialogAttr(int entry) {
        return static_cast<uint8_t>(standardAppPalette(apColor)[31 + entry - 1]);
    }

    THeadlessDriver* d = nullptr;
    std::unique_ptr<TestRoot> root;
    TCommandSet savedCommands;
};

TEvent utf8Key(const char* s) {
    TEvent e = TEvent::key(0);
    e.keyDown.textLength = static_cast<uint8_t>(std::strlen(s));
    std::memcpy(e.keyDown.text, s, e.keyDown.textLength);
    return e;
}

TEST_F(Controls, StaticTextWrapsWordsBreaksLinesAndCentres) {
    root->insert(
        new TStaticText(TRect(0, 0, 12, 5), "one two three four\n\x03mid\nstreamlinedword"));
    root->drawView();
    EXPECT_EQ(row(0, 0, 12), "one two     ");
    EXPECT_EQ(row(1, 0, 12), "three four  ");
    EXPECT_EQ(row(2, 0, 12), "    mid     ");
    // A word wider than the view is cut at the edge.
    EXPECT_EQ(row(3, 0, 12), "streamlinedw");
    EXPECT_EQ(row(4, 0, 12), "ord         ");
    EXPECT_EQ(attr(0, 0), dialogAttr(6));
}

TEST_F(Controls, StaticTextCountsUtf8CharactersAsOneColumn) {
    auto* t = new TParamText(TRect(0, 0, 6, 2));
    root->insert(t);
    t->setText("%s %s", "\xC3\xA9t\xC3\xA9", "\xC3\xA0 la");
    EXPECT_EQ(row(0, 0, 6), "\xC3\xA9t\xC3\xA9 \xC3\xA0 ");
    EXPECT_EQ(row(1, 0, 6), "la    ");
}

TEST_F(Controls, LabelFocusesItsLinkAndLightsWithIt) {
    auto* first = new TInputLine(TRect(10, 0, 30, 1), 20);
    auto* second = new TInputLine(TRect(10, 2, 30, 3), 20);
    auto* label = new TLabel(TRect(0, 2, 9, 3), "~N~ame", second);
    root->insert(first);
    root->insert(second);
    root->insert(label);
    first->focus();
    root->drawView();
    EXPECT_FALSE(label->light);
    EXPECT_EQ(row(2, 0, 9), " Name    ");
    EXPECT_EQ(attr(1, 2), dialogAttr(9)); // shortcut letter
    EXPECT_EQ(attr(2, 2), dialogAttr(7)); // normal text

    root->key(kbAltN);
    EXPECT_EQ(root->current, second);
    EXPECT_TRUE(label->light);
    EXPECT_EQ(attr(2, 2), dialogAttr(8));

    // Leaving the link puts the light out; the plain letter (post-process) brings focus back
    // when no focused view takes it.
    root->click({12, 0});
    EXPECT_EQ(root->current, first);
    EXPECT_FALSE(label->light);
    auto* button = new TButton(TRect(40, 0, 50, 2), "~O~K", cmOK, bfNormal);
    root->insert(button);
    button->focus();
    root->type("n");
    EXPECT_EQ(root->current, second);

    // A click on the label focuses the link too.
    first->focus();
    root->mouseDown({3, 2});
    EXPECT_EQ(root->current, second);
}

TEST_F(Controls, ButtonDrawsItsShadowAndCentredTitle) {
    auto* b = new TButton(TRect(2, 2, 14, 4), "~O~K", cmOK, bfDefault);
    auto* other = new TButton(TRect(20, 2, 32, 4), "Cancel", cmCancel, bfNormal);
    root->insert(b);
    root->insert(other);
    root->insert(new TInputLine(TRect(0, 6, 20, 7), 10)); // takes the focus
    root->drawView();
    EXPECT_EQ(row(2, 2, 12), "     OK    \u2584");
    EXPECT_EQ(row(3, 2, 12), "  \u2580\u2580\u2580\u2580\u2580\u2580\u2580\u2580\u2580\u2580");
    EXPECT_EQ(attr(2, 2), dialogAttr(15)); // shadow column
    EXPECT_EQ(attr(13, 2), dialogAttr(15));
    EXPECT_EQ(attr(4, 2), dialogAttr(11));  // default text
    EXPECT_EQ(attr(7, 2), dialogAttr(14));  // shortcut letter
    EXPECT_EQ(attr(22, 2), dialogAttr(10)); // a normal button

    // The focused button takes the default role and shows selected.
    other->focus();
    EXPECT_EQ(attr(22, 2), dialogAttr(12));
    EXPECT_EQ(attr(4, 2), dialogAttr(10));
}

TEST_F(Controls, ButtonPressesByKeyMouseAndDefault) {
    auto* ok = new TButton(TRect(0, 0, 10, 2), "O~K~", cmOK, bfDefault);
    auto* cancel = new TButton(TRect(12, 0, 22, 2), "Cancel", cmCancel, bfNormal);
    auto* other = new TButton(TRect(24, 0, 34, 2), "~O~ther", 200, bfBroadcast);
    auto* input = new TInputLine(TRect(0, 4, 20, 5), 10);
    root->insert(input);
    root->insert(ok);
    root->insert(cancel);
    root->insert(other);
    input->focus();

    root->feed(TEvent::broadcast(cmDefault));
    root->key(kbAltK);
    root->click({15, 0});
    root->mouseDown({15, 1});      // the shadow row does not press
    root->click({15, 0}, {40, 0}); // released away from the button
    EXPECT_EQ(root->commandsSent(), (std::vector<uint16_t>{cmOK, cmOK, cmCancel}));
    EXPECT_EQ(root->sent[0].message.infoPtr, ok);

    // A plain letter goes to the focused input line, not to the button.
    root->sent.clear();
    root->type("k");
    EXPECT_TRUE(root->sent.empty());
    EXPECT_EQ(input->data, "k");

    // Focusing a normal button gives it the default role: cmDefault and Space press it.
    cancel->focus();
    EXPECT_FALSE(ok->amDefault);
    EXPECT_TRUE(cancel->amDefault);
    root->feed(TEvent::broadcast(cmDefault));
    root->key(kbSpace);
    root->type("k"); // now nobody types: post-process presses OK
    EXPECT_EQ(root->commandsSent(), (std::vector<uint16_t>{cmCancel, cmCancel, cmOK}));
    input->focus();
    EXPECT_TRUE(ok->amDefault);
    EXPECT_FALSE(cancel->amDefault);

    // A broadcast button sends its command to the owner, not through the queue.
    struct Listener : TView {
        Listener() : TView(TRect(0, 10, 1, 11)) { eventMask |= evBroadcast; }
        void handleEvent(TEvent& e) override {
            if (e.what == evBroadcast && e.message.command == 200) from = e.message.infoPtr;
        }
        void* from = nullptr;
    };
    auto* listener = new Listener;
    root->insert(listener);
    root->sent.clear();
    root->key(kbAltO);
    EXPECT_TRUE(root->sent.empty());
    EXPECT_EQ(listener->from, other);
}

TEST_F(Controls, ButtonFollowsItsCommandsEnabledState) {
    TView::disableCommand(cmYes);
    auto* b = new TButton(TRect(0, 0, 10, 2), "~Y~es", cmYes, bfDefault);
    root->insert(b);
    root->drawView();
    EXPECT_TRUE(b->getState(sfDisabled));
    EXPECT_EQ(attr(3, 0), dialogAttr(13));
    root->key(kbAltY);
    root->feed(TEvent::broadcast(cmDefault));
    root->mouseDown({3, 0});
    EXPECT_TRUE(root->sent.empty());

    TView::enableCommand(cmYes);
    root->feed(TEvent::broadcast(cmCommandSetChanged));
    EXPECT_FALSE(b->getState(sfDisabled));
    root->key(kbAltY);
    EXPECT_EQ(root->commandsSent(), (std::vector<uint16_t>{cmYes}));
}

TEST_F(Controls, InputLineEditsWithinItsLength) {
    auto* in = new TInputLine(TRect(0, 0, 20, 1), 6); // five bytes of text
    root->insert(in);
    in->focus();
    root->type("abcdefg");
    EXPECT_EQ(in->data, "abcde");
    root->key(kbLeft);
    root->key(kbLeft);
    root->key(kbBack);
    root->type("X");
    EXPECT_EQ(in->data, "abXde");
    root->key(kbHome);
    root->key(kbDel);
    root->key(kbIns); // overwrite
    root->type("Q");
    root->key(kbEnd);
    root->type("Z");
    EXPECT_EQ(in->data, "QXdeZ");
    EXPECT_EQ(in->curPos, 5);

    // UTF-8 counts its bytes: "é" (2 bytes) no longer fits in a full field.
    root->key(kbCtrlY);
    root->key(kbIns);
    root->type("abc");
    root->feed(utf8Key("\xC3\xA9"));
    EXPECT_EQ(in->data, "abc\xC3\xA9");
    root->feed(utf8Key("\xC3\xA9"));
    EXPECT_EQ(in->data, "abc\xC3\xA9");
    root->key(kbLeft); // steps over the whole character
    EXPECT_EQ(in->curPos, 3);
    root->key(kbDel);
    EXPECT_EQ(in->data, "abc");
    EXPECT_EQ(row(0, 0, 6), " abc  ");
}

TEST_F(Controls, InputLineMovesExactlyItsBytesThroughData) {
    auto* in = new TInputLine(TRect(0, 0, 20, 1), 8);
    root->insert(in);
    EXPECT_EQ(in->dataSize(), 8);
    char rec[9];
    std::memcpy(rec, "abcdefghZ", 9); // no NUL within the field: only 7 bytes are text
    in->setData(rec);
    EXPECT_EQ(in->data, "abcdefg");
    std::memset(rec, '#', sizeof rec);
    in->data = "xy";
    in->getData(rec);
    EXPECT_EQ(std::string(rec, 9), std::string("xy\0\0\0\0\0\0#", 9));
}

TEST_F(Controls, InputLineSelectsAllOnFocusAndTypingReplaces) {
    auto* a = new TInputLine(TRect(0, 0, 20, 1), 20);
    auto* b = new TInputLine(TRect(0, 2, 20, 3), 20);
    root->insert(a);
    root->insert(b);
    a->focus();
    char rec[20] = "hello world";
    b->setData(rec);
    b->focus();
    EXPECT_EQ(b->selStart, 0);
    EXPECT_EQ(b->selEnd, 11);
    EXPECT_EQ(attr(3, 2), dialogAttr(20)); // selected text
    root->type("new");
    EXPECT_EQ(b->data, "new");

    // Shift extends a selection; a plain key drops it.
    root->key(kbHome);
    root->key(kbRight, kbLeftShift);
    root->key(kbRight, kbLeftShift);
    EXPECT_EQ(b->selStart, 0);
    EXPECT_EQ(b->selEnd, 2);
    root->type("N");
    EXPECT_EQ(b->data, "Nw");
}

TEST_F(Controls, InputLineScrollsAndFollowsTheMouse) {
    auto* in = new TInputLine(TRect(0, 0, 8, 1), 40); // six columns of text
    root->insert(in);
    in->focus();
    root->type("0123456789");
    root->drawView();
    EXPECT_EQ(row(0, 0, 8), "\u25C4456789 ");
    EXPECT_EQ(in->cursor.x, 7);
    root->key(kbHome);
    EXPECT_EQ(row(0, 0, 8), " 012345\u25BA");
    EXPECT_EQ(attr(7, 0), dialogAttr(21));

    root->click({3, 0}); // on the '2'
    EXPECT_EQ(in->curPos, 2);
    root->script.push_back(TEvent::mouseEvent(evMouseMove, {5, 0}));
    root->click({2, 0}, {5, 0});
    EXPECT_EQ(in->selStart, 1);
    EXPECT_EQ(in->selEnd, 4);
    // A click on the arrow scrolls.
    root->click({7, 0});
    EXPECT_EQ(in->firstPos, 1);
}

TEST_F(Controls, ClusterHelpContextFollowsTheFocusedItem) {
    auto* r =
        new TRadioButtons(TRect(0, 0, 20, 3),
                          new TSItem("~O~ne", new TSItem("~T~wo", new TSItem("T~h~ree", nullptr))));
    root->insert(r);
    r->focus();
    EXPECT_EQ(r->getHelpCtx(), hcNoContext);
    r->helpCtx = 100;
    root->key(kbDown);
    root->key(kbDown);
    EXPECT_EQ(r->getHelpCtx(), 102);
    EXPECT_EQ(root->getHelpCtx(), 102);
}

TEST_F(Controls, RadioButtonsMoveSelectAndDraw) {
    auto* input = new TInputLine(TRect(0, 6, 20, 7), 20);
    auto* r =
        new TRadioButtons(TRect(0, 0, 30, 2),
                          new TSItem("~O~ne", new TSItem("~T~wo", new TSItem("T~h~ree", nullptr))));
    root->insert(r);
    root->insert(input);
    r->focus();
    root->key(kbDown);
    EXPECT_EQ(r->value, 1);
    root->key(kbUp);
    root->key(kbRight); // second column
    EXPECT_EQ(r->sel, 2);
    EXPECT_EQ(r->value, 2);
    root->key(kbUp);
    root->key(kbUp);
    EXPECT_EQ(r->value, 0);
    root->drawView();
    EXPECT_EQ(row(0, 0, 19), " (\u2022) One  ( ) Three");
    EXPECT_EQ(row(1, 0, 10), " ( ) Two  ");
    EXPECT_EQ(attr(6, 0), dialogAttr(17)); // the focused item
    EXPECT_EQ(attr(6, 1), dialogAttr(16));
    EXPECT_EQ(attr(15, 0), dialogAttr(18)); // shortcut letter

    input->focus();
    root->key(kbAltT);
    EXPECT_EQ(r->value, 1);
    EXPECT_EQ(root->current, r);
    root->click({12, 0});
    EXPECT_EQ(r->value, 2);

    uint8_t rec[2] = {0x01, 0x00};
    r->setData(rec);
    EXPECT_EQ(r->sel, 1);
}

TEST_F(Controls, CheckBoxesToggleBits) {
    auto* c = new TCheckBoxes(TRect(0, 0, 20, 3),
                              new TSItem("~A~", new TSItem("~B~", new TSItem("~C~", nullptr))));
    root->insert(c);
    c->focus();
    root->key(kbSpace);
    root->key(kbDown);
    root->key(kbDown);
    root->key(kbSpace);
    EXPECT_EQ(c->value, 0b101);
    root->type("a"); // the focused cluster takes its own letters
    EXPECT_EQ(c->value, 0b100);
    root->drawView();
    EXPECT_EQ(row(2, 0, 8), " [X] C  ");
    uint8_t rec[2] = {0xAA, 0xAA};
    c->value = 0x0102;
    c->getData(rec);
    EXPECT_EQ(rec[0], 0x02);
    EXPECT_EQ(rec[1], 0x01);
}

} // namespace
