#include "frame/StoreConnection.h"

#include "frame/Commands.h"
#include "frame/Spinner.h"
#include "frame/StatusWindows.h"
#include "store/StoreReporter.h"
#include "ui/MsgBox.h"
#include "ui/Program.h"
#include "ui/platform/Screen.h"

namespace {
class TAppStoreReporter : public StoreReporter {
  public:
    bool report(ReportKind kind, const std::string& text) override {
        // Nothing can be shown before the application exists or after it is gone.
        if (!TProgram::application) return false;
        switch (kind) {
        case ReportKind::error:
            messageBox(text, mfError | mfOKButton);
            return false;
        case ReportKind::information:
            messageBox(text, mfInformation | mfOKButton);
            return false;
        case ReportKind::confirmation:
            return messageBox(text, mfConfirmation | mfYesButton | mfNoButton) == cmYes;
        case ReportKind::retry:
            return messageBox(text, mfError | mfOKButton | mfCancelButton) == cmOK;
        }
        return false;
    }

    void spinnerTick() override {
        if (!spinnerTarget) return;
        message(spinnerTarget, evBroadcast, cmSpinnerTick, nullptr);
        // The work runs without waiting for input, which is when the screen is shown otherwise.
        TScreen::flush();
    }
};

TAppStoreReporter appReporter;
} // namespace

void connectStoreReporter() {
    setStoreReporter(&appReporter);
}
