#include "frame/PacketNameView.h"

TPacketNameView::TPacketNameView(const TRect& bounds) : TView(bounds) {}

void TPacketNameView::setText(const std::string& path) {
    // Kept whole: a long work or download directory must not turn into a wrong path when the
    // packet state is saved; only the file name is shown.
    text_ = path;
    drawView();
}

void TPacketNameView::draw() {
    // One blank, then the name and extension of the path: no directory.
    std::string name = text_;
    if (auto slash = name.find_last_of('/'); slash != std::string::npos) name.erase(0, slash + 1);
    TDrawBuffer b;
    uint8_t color = static_cast<uint8_t>(getColor(2));
    b.moveChar(0, ' ', color, size.x);
    b.moveStr(1, name, color, size.x - 1);
    writeLine(0, 0, size.x, 1, b);
}

TPacketNameView* packetNameView = nullptr;
