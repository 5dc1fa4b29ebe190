// StoreReporter: how the packet store reports failures, asks questions, steps the busy indicator
// and learns that memory runs low without knowing any view; the application connects it.
#pragma once

#include <string>

enum class ReportKind {
    error,        // error box with OK
    information,  // information box with OK
    confirmation, // confirmation box with Yes and No; true means Yes
    retry,        // error box with OK and Cancel; true means OK
};

class StoreReporter {
  public:
    virtual ~StoreReporter() = default;

    // Shows the text (the final text, not a format) and returns the answer: true for Yes or OK.
    // The default shows nothing and answers false.
    virtual bool report(ReportKind kind, const std::string& text);
    // One step of the indexing window's busy indicator. The default does nothing.
    virtual void spinnerTick();
    // Whether memory runs low; the default asks the UI layer's safety pool.
    virtual bool memoryLow();
};

// The reporter in use; the default one until setStoreReporter() connects another.
StoreReporter& storeReporter();
// Connects a reporter (not owned); null puts the default back.
void setStoreReporter(StoreReporter* reporter);

// Shortcuts over storeReporter().
void storeError(const std::string& text);
bool storeAskYesNo(const std::string& text);
void storeSpinnerTick();
bool storeMemoryLow();

// The text of the last system error, for the second line of a file message; when the failure
// left no error number (a read that met the end of the file) it says so instead.
std::string lastErrorText();
