// TFileInfoPane: the bottom of the file dialog; shows the directory and wildcard being listed
// and the name, size and time of the entry the file list focuses.
#pragma once

#include "ui/FileList.h"
#include "ui/View.h"

#include <string>

class TFileInfoPane : public TView {
  public:
    explicit TFileInfoPane(const TRect& bounds);

    void draw() override;
    TPalette& getPalette() const override;
    void handleEvent(TEvent& event) override;

    // The time as the pane shows it: "Mon dd, yyyy  hh:mmam" in local time.
    static std::string formatTime(time_t t);

    TSearchRec file_block;
};
