// TReaderApp: the one application object; builds the screen, loads the setup, turns menu
// commands and hot keys into the program's operations, and owns the program-wide state.
#pragma once

#include "Program.h"

#include <cstdint>
#include <string>

class TFilename;
class TMenuBar;
class TAreaCollection;

class TReaderApp : public TApplication {
  public:
    TReaderApp();
    ~TReaderApp() override;

    void getEvent(TEvent& event) override;
    void handleEvent(TEvent& event) override;
    TPalette& getPalette() const override;
    void idle() override;
    void outOfMemory() override;

    static TStatusLine* initStatusLine(TRect r);
    static TMenuBar* initMenuBar(TRect r);
    static TDeskTop* initDeskTop(TRect r);

    int16_t areaIndex = 0;
    int16_t msgIndex = 0;

  private:
    bool helpOpen_ = false;
};

// Program-wide state.
extern TReaderApp* theApp;
extern TFilename* packetNameView;
extern TMenuBar* spareMenuBar;
extern TAreaCollection* areaList; // the area list of the open packet, while a command works on it
extern bool repliesChanged;
extern int16_t sortKey;  // 0 date, 1 author, 2 subject
extern int16_t readMode; // 0 the packet, 1 the folders, 2 the replies

// The setup file's path (beside the program), and the help file's.
extern std::string setupPath;
std::string helpPath();
// The directory of the running executable, ending in '/'.
std::string programDirectory();
