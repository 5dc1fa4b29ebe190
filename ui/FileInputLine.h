// TFileInputLine: the name line of the file dialog; while the user is elsewhere it shows the
// entry the file list focuses (a directory as "name/wildcard").
#pragma once

#include "ui/InputLine.h"

class TFileInputLine : public TInputLine {
  public:
    TFileInputLine(const TRect& bounds, int aMaxLen);

    void handleEvent(TEvent& event) override;
};
