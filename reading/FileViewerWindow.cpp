#include "reading/FileViewerWindow.h"

#include "reading/FileViewer.h"
#include "ui/DeskTop.h"
#include "ui/Program.h"
#include "ui/ScrollBar.h"

namespace {
// The numbers of file viewer windows, one after the other; only 1 to 9 show in the frame.
short viewerWindows = 0;

TRect deskTopExtent() {
    return TProgram::deskTop ? TProgram::deskTop->getExtent() : TRect(0, 0, 80, 23);
}
} // namespace

TFileViewerWindow::TFileViewerWindow(const std::string& fileName)
    : TWindow(deskTopExtent(), fileName, ++viewerWindows) {
    options |= ofTileable;
    TScrollBar* h = standardScrollBar(sbHorizontal | sbHandleKeyboard);
    TScrollBar* v = standardScrollBar(sbVertical | sbHandleKeyboard);
    TRect r = getExtent();
    r.grow(-1, -1);
    viewer = new TFileViewer(r, h, v, fileName);
    insert(viewer);
}
