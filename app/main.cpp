// The program's entry: the desktop with its menu bar and status line.
#include "DeskTop.h"
#include "Keys.h"
#include "Menu.h"
#include "MsgBox.h"
#include "Program.h"
#include "StatusLine.h"

namespace {

constexpr uint16_t cmAbout = 104;

class TKelvaraApp : public TApplication {
public:
    TKelvaraApp() : TProgInit(&initStatusLine, &initMenuBar, &TProgram::initDeskTop) {}

    static TStatusLine* initStatusLine(TRect r) {
        r.a.y = r.b.y - 1;
        return new TStatusLine(r, *new TStatusDef(0, 0xFFFF) +
                                      *new TStatusItem("~Alt-X~ Exit", kbAltX, cmQuit) +
                                      *new TStatusItem("~F10~ Menu", kbF10, cmMenu));
    }

    static TMenuBar* initMenuBar(TRect r) {
        r.b.y = r.a.y + 1;
        return new TMenuBar(r, *new TSubMenu("~F~ile", kbAltF) +
                                   *new TMenuItem("~A~bout...", cmAbout, kbNoKey) + newLine() +
                                   *new TMenuItem("E~x~it", cmQuit, kbAltX, hcNoContext, "Alt-X"));
    }

    void handleEvent(TEvent& event) override {
        TApplication::handleEvent(event);
        if (event.what == evCommand && event.message.command == cmAbout) {
            messageBox("\x03Kelvara Offline Mail Reader\n\n\x03Reads SOUP packets off line",
                       mfInformation | mfOKButton);
            clearEvent(event);
        }
    }
};

} // namespace

int main() {
    TKelvaraApp app;
    app.run();
    return 0;
}
