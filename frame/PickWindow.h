// TPickWindow: the window a picklist button opens over its input line; the user picks an entry
// there, or adds, edits and deletes entries, each change written to the list's file at once.
#pragma once

#include "ui/Window.h"

#include <string>

class TPickList;
class TPickViewer;

class TPickWindow : public TWindow {
  public:
    // No title, no number, a close icon; the list fills the interior.
    TPickWindow(const TRect& bounds, TPickList* aList);

    TPalette& getPalette() const override;
    // The focused entry's text, at most 255 bytes; empty when the list is empty.
    virtual std::string getSelection();
    // Add (a, A, cmPickAdd), Edit (e, E, cmPickEdit) and Delete (d, D, cmPickDelete).
    void handleEvent(TEvent& event) override;

    TPickViewer* viewer;
    TPickList* list;

  private:
    bool addEntry();
    bool editEntry();
    bool deleteEntry();
};
