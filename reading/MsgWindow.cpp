#include "reading/MsgWindow.h"

#include "frame/Commands.h"
#include "reading/CommandKey.h"
#include "reading/FullScreenLayout.h"
#include "reading/HeaderText.h"
#include "reading/KillMessage.h"
#include "reading/MsgViewer.h"
#include "reading/SaveMessage.h"
#include "reading/SaveOrPrint.h"
#include "replies/ComposeReply.h"
#include "store/AreaList.h"
#include "store/DisplayName.h"
#include "store/HeaderWords.h"
#include "store/MsgLines.h"
#include "sys/TextCut.h"
#include "ui/DeskTop.h"
#include "ui/FormatText.h"
#include "ui/Keys.h"
#include "ui/Program.h"
#include "ui/ScrollBar.h"

#include <algorithm>

namespace {

// The colour pairs of the header rows: (normal, '~' parts), both window entries.
constexpr uint16_t headerColors = 0x0B0A;  // header text / header titles
constexpr uint16_t fromColors = 0x0B0C;    // header from text / header titles
constexpr uint16_t subjectColors = 0x0B0D; // header subject text / header titles

// The subject shown in the header of an 80-column window is cut to this many bytes.
constexpr size_t subjectWidth = 69;

// The window width up to which the header rows keep their 80-column layout.
constexpr int narrowWidth = 80;
// A wide window's width less the room of its From and Subject values: both frame columns, the
// row's first blank and the label ("From: ", "Subject: "); for From also the Lines part.
constexpr int fromRoomLess = 23;
constexpr int subjectRoomLess = 12;
// The Lines part takes this many columns at the right of the From row.
constexpr int linesPart = 14;

// The From value of the header row, decoded. The message's From line is kept only to 58 bytes,
// which may cut an encoded word; when it is the start of the index's From value, that one is
// whole.
std::string headerFrom(const TMsgLines& lines, const TIndexEntry& entry) {
    const std::string& kept = lines.fromText;
    const std::string_view whole =
        entry.from.size() > kept.size() && entry.from.compare(0, kept.size(), kept) == 0
            ? entry.from.view()
            : std::string_view(kept);
    return unquotedName(decodeHeaderWords(whole));
}

// A header value cut for a window 'width' columns wide: to 'bytes' up to 80 columns, to the
// characters that fill its room on a wider window.
std::string headerValue(std::string_view text, int width, size_t bytes, int roomLess) {
    if (width <= narrowWidth) return cutText(text, bytes);
    return std::string(firstColumns(text, width - roomLess));
}

} // namespace

TMsgWindow::TMsgWindow(const std::string& aTitle, const std::string& aMsgPath, TIndexEntry* anEntry,
                       int aNumber, int aCount, int* aResult)
    : TWindow(readingDialogBounds(), aTitle, wnNoNumber), entry(anEntry), result(aResult),
      number(aNumber), count(aCount), msgPath(aMsgPath) {
    // It always covers the desktop and follows it when the screen changes size.
    flags = wfClose;
    growMode = gfGrowHiX | gfGrowHiY;
    helpCtx = hcMsgWindow;

    TScrollBar* hBar = standardScrollBar(sbHorizontal | sbHandleKeyboard);
    TScrollBar* vBar = standardScrollBar(sbVertical | sbHandleKeyboard);
    TRect r = getExtent();
    r.grow(-1, -3);
    r.move(0, 2);
    viewer = new TMsgViewer(r, hBar, vBar, msgPath, entry, title);
    insert(viewer);
    if (!viewer->valid(cmValid)) return;

    dateLine = makeDateLine();
    dateView = new THeaderText(TRect(1, 1, 2, 2), dateLine, headerColors);
    insert(dateView);

    // The From and Subject rows get their texts as they are laid out.
    fromView = new THeaderText(TRect(1, 2, 2, 3), "", fromColors);
    insert(fromView);

    linesView =
        new THeaderText(TRect(1, 2, 2, 3), " ~Lines:~ " + padText(entry->lines, 7), headerColors);
    insert(linesView);

    subjectView = new THeaderText(TRect(1, 3, 2, 4), "", subjectColors);
    insert(subjectView);
    if (viewer->lines->mime) {
        viewNote = new THeaderText(TRect(1, 4, 2, 5), makeViewNote(), headerColors);
        insert(viewNote);
    }
    layoutHeader();
}

void TMsgWindow::layoutHeader() {
    const int right = std::max(1, size.x - 1);
    const bool wide = size.x > narrowWidth;
    const int fromEnd = wide ? right - linesPart : std::min(65, right);
    if (fromView) {
        const std::string from = headerValue(headerFrom(*viewer->lines, *entry), size.x,
                                             TMsgLines::fromSize, fromRoomLess);
        fromView->text = "~From:~ " + padText(from, wide ? size.x - fromRoomLess : 58);
    }
    if (subjectView)
        subjectView->text = "~Subject:~ " + headerValue(decodeHeaderWords(entry->subject), size.x,
                                                        subjectWidth, subjectRoomLess);
    if (dateView) dateView->changeBounds(TRect(1, 1, right, 2));
    if (fromView) fromView->changeBounds(TRect(1, 2, fromEnd, 3));
    if (linesView) linesView->changeBounds(TRect(fromEnd, 2, right, 3));
    if (subjectView) subjectView->changeBounds(TRect(1, 3, right, 4));
    if (viewNote) viewNote->changeBounds(TRect(1, 4, right, 5));
}

void TMsgWindow::changeBounds(const TRect& bounds) {
    lock();
    TWindow::changeBounds(bounds);
    layoutHeader();
    unlock();
}

std::string TMsgWindow::makeViewNote() const {
    return viewer->lines && viewer->lines->decoded
               ? "~View:~ decoded MIME message  (~V~ shows it as stored)"
               : "~View:~ message as stored  (~V~ shows it decoded)";
}

std::string TMsgWindow::makeDateLine() const {
    return "~Date:~ " + padText(entry->date, 36) +
           formatText(" ~Message~ %4d ~of~ %-4d  ~%s~  ~%s~", number, count,
                      (entry->flags & msgRead) ? "READ" : "    ",
                      (entry->flags & msgSaved) ? "SAVED" : "");
}

void TMsgWindow::updateDateLine() {
    if (!dateView) return;
    dateLine = makeDateLine();
    dateView->text = dateLine;
    dateView->drawView();
}

TPalette& TMsgWindow::getPalette() const {
    // The blue window's frame and scroll bars, then the message roles 136 to 143.
    static TPalette palette("\x08\x09\x0A\x0B\x0C\x88\x89\x8A\x8B\x8C\x8D\x8E\x8F", 13);
    return palette;
}

void TMsgWindow::closeWindow(TEvent& event) {
    clearEvent(event);
    TEvent close = TEvent::command(cmClose, this);
    putEvent(close);
}

void TMsgWindow::handleEvent(TEvent& event) {
    const CommandKey key(event);

    if (key.is(cmSaveMsg, 'S')) {
        clearEvent(event);
        saveMessage(*this);
        updateDateLine();
        select();
    } else if (key.is(cmPrintMsg, 'P')) {
        clearEvent(event);
        // The header shows the mark the next time the message is opened.
        if (saveOrPrint(*viewer, msgPath, entry->offset, entry->lengthValue(), true))
            entry->flags |= msgSaved;
        select();
    } else if (key.is(cmReply, 'R')) {
        clearEvent(event);
        if (viewer->lines) replyToMessage(*viewer->lines, mailArea);
    } else if (key.command == cmPrevMsg || key.c == '-') {
        if (result) *result = msgResultPrevious;
        closeWindow(event);
    } else if (event.what == evKeyDown && event.keyDown.keyCode == kbEnter) {
        closeWindow(event);
    } else if (event.what == evKeyDown && event.keyDown.keyCode == kbEsc) {
        if (result) *result = msgResultList;
        closeWindow(event);
    } else if (key.command == cmCancel) {
        endModal(cmCancel);
        clearEvent(event);
    } else if (key.c == 'V' || key.c == 'v') {
        clearEvent(event);
        if (viewNote && viewer->switchView()) {
            viewNote->text = makeViewNote();
            viewNote->drawView();
        }
    } else if (key.is(cmKill, 'K')) {
        clearEvent(event);
        killMessage(*this);
        select();
    } else {
        TWindow::handleEvent(event);
    }
}

bool showMessage(const std::string& title, const std::string& msgPath, TIndexEntry& entry,
                 int number, int count, int& result, bool mailArea) {
    if (!TProgram::application || !TProgram::deskTop) return false;
    auto* window = static_cast<TMsgWindow*>(TProgram::application->validView(
        new TMsgWindow(title, msgPath, &entry, number, count, &result)));
    if (!window) return false;
    window->mailArea = mailArea;
    window->helpCtx = hcMsgWindow;
    TProgram::deskTop->execView(window);
    destroy(window);
    return true;
}
