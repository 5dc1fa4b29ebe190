// TFileViewerWindow: a window over the whole desktop showing one file in a TFileViewer, with
// scroll bars that take the keyboard. Several can be open at once, each on its own.
#pragma once

#include "ui/Window.h"

#include <string>

class TFileViewer;

class TFileViewerWindow : public TWindow {
  public:
    // Reads the file; the window is invalid when it could not (already reported).
    explicit TFileViewerWindow(const std::string& fileName);

    TFileViewer* viewer;
};
