// TPacketNameView: the small view at the right end of the top line that shows the file name of the
// current packet archive; its text is the archive's full path.
#pragma once

#include "ui/View.h"

#include <string>

class TPacketNameView : public TView {
  public:
    explicit TPacketNameView(const TRect& bounds);

    // The full path of the packet archive; the view redraws.
    void setText(const std::string& path);
    const std::string& getText() const { return text_; }
    void draw() override;

  private:
    std::string text_;
};

// The view on the top line, while the application runs.
extern TPacketNameView* packetNameView;
