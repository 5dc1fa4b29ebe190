// TProgram::insertWindow: puts a new window on the desktop when it may be used and the focus
// may leave the current window.
#include "ui/DeskTop.h"
#include "ui/Program.h"
#include "ui/Window.h"

TWindow* TProgram::insertWindow(TWindow* pWin) {
    if (!validView(pWin)) return nullptr;
    if (deskTop && canMoveFocus()) {
        deskTop->insert(pWin);
        return pWin;
    }
    delete pWin;
    return nullptr;
}
