// The program's entry: the setup file lies beside the program.
#include "app/ReaderApp.h"
#include "app/WorkDirLock.h"
#include "store/SetupRecord.h"

int main() {
    std::string dir = programDirectory();
    setupPath = dir.empty() ? "KELVARA.CFG" : dir + "KELVARA.CFG";
    auto* app = new TReaderApp();
    // A second program on the same work directory ends without changing anything.
    const bool alone = claimWorkDirectory();
    if (alone)
        app->run();
    else
        app->saveAtExit = false;
    delete app;
    return alone ? 0 : 1;
}
