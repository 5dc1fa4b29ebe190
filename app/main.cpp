// The program's entry: the desktop with its menu bar and status line.
#include "DeskTop.h"
#include "Keys.h"
#include "Menu.h"
#include "MsgBox.h"
#include "Program.h"
#include "StatusLine.h"

#include "ChildProcess.h"

#include <cerrno>

#include <cstdlib>

namespace {

constexpr uint16_t cmDosShell = 103;
constexpr uint16_t cmAbout = 104;

// The command interpreter: $COMSPEC when set, else $SHELL, else /bin/sh.
std::string commandInterpreter() {
    for (const char* name : {"COMSPEC", "SHELL"}) {
        const char* v = std::getenv(name);
        if (v && *v) return v;
    }
    return "/bin/sh";
}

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
                                   *new TMenuItem("~A~bout...", cmAbout, kbNoKey) +
                                   *new TMenuItem("~D~os Shell", cmDosShell, kbNoKey) + newLine() +
                                   *new TMenuItem("E~x~it", cmQuit, kbAltX, hcNoContext, "Alt-X"));
    }

    void handleEvent(TEvent& event) override {
        TApplication::handleEvent(event);
        if (event.what == evCommand && event.message.command == cmAbout) {
            messageBox("\x03Kelvara Offline Mail Reader\n\n\x03Reads SOUP packets off line",
                       mfInformation | mfOKButton);
            clearEvent(event);
        } else if (event.what == evCommand && event.message.command == cmDosShell) {
            dosShell();
            clearEvent(event);
        }
    }

    void dosShell() {
        std::string shell = commandInterpreter();
        suspend();
        int rc = runChild({shell});
        int err = errno;
        resume();
        if (rc < 0)
            messageBox(mfError | mfOKButton, "Dos error with %s\n%s", shell.c_str(),
                       systemErrorText(err).c_str());
    }
};

} // namespace

int main() {
    TKelvaraApp app;
    app.run();
    return 0;
}
