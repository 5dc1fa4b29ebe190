#include "FileInputLine.h"

#include "FileDialog.h"
#include "FileList.h"

namespace {
// At most 'maxBytes' bytes of a text, never ending inside a character.
std::string cutToBytes(const std::string& text, size_t maxBytes) {
    size_t bytes = 0;
    bool full = false;
    decodeText(text, [&](char32_t, int len) {
        if (!full && bytes + static_cast<size_t>(len) <= maxBytes)
            bytes += static_cast<size_t>(len);
        else
            full = true;
    });
    return text.substr(0, bytes);
}
} // namespace

TFileInputLine::TFileInputLine(const TRect& bounds, int aMaxLen) : TInputLine(bounds, aMaxLen) {
    eventMask |= evBroadcast;
}

void TFileInputLine::handleEvent(TEvent& event) {
    TInputLine::handleEvent(event);
    if (event.what != evBroadcast || event.message.command != cmFileFocused || (state & sfSelected))
        return;
    const auto* rec = static_cast<const TSearchRec*>(event.message.infoPtr);
    if (!rec || rec->name.empty()) return;
    std::string text = rec->name;
    if (rec->directory) {
        auto* dialog = dynamic_cast<TFileDialog*>(owner);
        text += "/";
        if (dialog) text += dialog->wildCard;
    }
    data = cutToBytes(text, static_cast<size_t>(maxLen));
    selectAll(false);
}
