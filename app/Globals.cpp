// The program-wide state and the paths of the program's own files.
#include "ReaderApp.h"

#include <climits>
#include <unistd.h>

TReaderApp* theApp = nullptr;
TFilename* packetNameView = nullptr;
TMenuBar* spareMenuBar = nullptr;
TAreaCollection* areaList = nullptr;
bool repliesChanged = false;
int16_t sortKey = 2;
int16_t readMode = 0;
std::string setupPath = "KELVARA.CFG";

std::string programDirectory() {
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "";
    std::string path(buf, static_cast<size_t>(n));
    return path.substr(0, path.find_last_of('/') + 1);
}

std::string helpPath() {
    return setupPath.substr(0, setupPath.find_last_of('/') + 1) + "KELVARA.H16";
}
