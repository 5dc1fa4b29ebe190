/*
 * Places the reading session's full-screen dialogs over the desktop, or over an 80 by 23 area when
 * there is no desktop, and lays out a list beside its scroll bar.
 */
#include "reading/FullScreenLayout.h"

#include "ui/DeskTop.h"
#include "ui/Dialog.h"
#include "ui/Program.h"
#include "ui/ScrollBar.h"

TRect readingDialogBounds() {
    return TProgram::deskTop ? TProgram::deskTop->getExtent() : TRect(0, 0, 80, 23);
}

void fitToDesktop(TView& view) {
    const TRect r = readingDialogBounds();
    // changeBounds runs only when the bounds differ, so a dialog already fitted is left alone.
    if (view.getBounds() != r) view.changeBounds(r);
}

TScrollBar* insertListScrollBar(TDialog& dialog, uint16_t helpCtx) {
    dialog.growMode = gfGrowHiX | gfGrowHiY;
    dialog.flags &= ~wfMove;
    const TRect r = dialog.getExtent();
    // The bar sits one column inside the right edge, below and above the frame rows.
    auto* bar = new TScrollBar(TRect(r.b.x - 2, 1, r.b.x - 1, r.b.y - 1));
    bar->helpCtx = helpCtx;
    bar->growMode = gfGrowLoX | gfGrowHiX | gfGrowHiY;
    dialog.insert(bar);
    return bar;
}

TRect listBounds(const TDialog& dialog) {
    const TRect r = dialog.getExtent();
    return TRect(1, 1, r.b.x - 2, r.b.y - 1);
}
