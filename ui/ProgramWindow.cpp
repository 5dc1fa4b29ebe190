// TProgram::insertWindow: puts a new window on the desktop when it may be used and the focus
// may leave the current window.
#include "DeskTop.h"
#include "Program.h"
#include "Window.h"

TWindow* TProgram::insertWindow(TWindow* pWin) {
    if (!validView(pWin)) return nullptr;
    if (deskTop && canMoveFocus()) {
        deskTop->insert(pWin);
        return pWin;
    }
    delete pWin;
    return nullptr;
}
