// The program's entry: the setup file lies beside the program.
#include "app/ReaderApp.h"
#include "store/SetupRecord.h"

int main() {
    std::string dir = programDirectory();
    setupPath = dir.empty() ? "KELVARA.CFG" : dir + "KELVARA.CFG";
    auto* app = new TReaderApp();
    app->run();
    delete app;
    return 0;
}
