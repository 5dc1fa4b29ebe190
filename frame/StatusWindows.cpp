/*
 * Builds the centred status dialogs, each titled Status with a two-line message and no buttons.
 * Also builds the About box, which shows the program's file signature and has an OK button. The
 * indexing window also gets a one-character spinner, which is recorded in spinnerTarget so that
 * the indexer's ticks reach it.
 */
#include "frame/StatusWindows.h"

#include "frame/Spinner.h"
#include "store/FileSignature.h"
#include "ui/Button.h"
#include "ui/Dialog.h"
#include "ui/StaticText.h"

#include <string>

TSpinner* spinnerTarget = nullptr;

namespace {
TDialog* makeStatusWindow(const char* firstLine) {
    auto* d = new TDialog(TRect(0, 0, 45, 7), "Status");
    d->options |= ofCentered;
    // The second line is the same for every status window; only the first line differs.
    std::string text = std::string("\x03") + firstLine + "\n\x03Wait one moment\n";
    d->insert(new TStaticText(TRect(5, 2, 40, 5), text));
    return d;
}
} // namespace

TDialog* makeIndexingWindow() {
    TDialog* d = makeStatusWindow("Creating index files ...");
    // Column 22 of the 45-column dialog sits near its middle, on row 4, just below the Wait one
    // moment line.
    auto* spinner = new TSpinner(TRect(22, 4, 23, 5));
    d->insert(spinner);
    // Set here and cleared again by the spinner's destructor, so ticks stop reaching it once it is
    // gone.
    spinnerTarget = spinner;
    return d;
}

TDialog* makeSearchingWindow() {
    return makeStatusWindow("Searching message file ...");
}

TDialog* makeSavingWindow() {
    return makeStatusWindow("Saving Message ...");
}

TDialog* makeWaitingWindow() {
    return makeStatusWindow("Waiting for kelvara-sync ...");
}

TDialog* makePrintingWindow() {
    return makeStatusWindow("Printing Message ...");
}

TDialog* makeAboutBox() {
    auto* d = new TDialog(TRect(0, 0, 45, 10), "About");
    d->options |= ofCentered;
    std::string text = std::string("\x03Kelvara Offline Mail Reader\n\n\x03") + FileSignature;
    d->insert(new TStaticText(TRect(4, 2, 41, 7), text));
    d->insert(new TButton(TRect(16, 7, 27, 9), " OK", cmOK, bfDefault));
    return d;
}
