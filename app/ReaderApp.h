// TReaderApp: the one application object; builds the screen, loads the setup, turns menu
// commands and hot keys into the program's operations, and owns the program-wide state.
#pragma once

#include "ui/Program.h"

#include <cstdint>
#include <string>

class TMenuBar;
struct SetupStore;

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

// The application object while it runs.
extern TReaderApp* theApp;

// The setup file on the application: the global record, the palette in use, the application's
// reading position and the global setup path.
SetupStore setupStoreOf(TReaderApp& app);
bool loadSetup(TReaderApp& app);
void setDefaults(TReaderApp& app);
bool saveSetup(TReaderApp& app);
// The Setup menu's dialogs on the application's setup.
void editDirectories(TReaderApp& app);
void editMessageOptions(TReaderApp& app);
void editColours(TReaderApp& app);
