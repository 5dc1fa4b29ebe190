/*
 * Implements the owning side of TEntryText: copies it makes and releases, and moves that hand over
 * ownership.
 */
#include "store/EntryText.h"

#include <cstring>
#include <ostream>

std::ostream& operator<<(std::ostream& out, const TEntryText& text) {
    return out << text.view();
}

TEntryText& TEntryText::operator=(TEntryText&& other) noexcept {
    if (this != &other) {
        release();
        data_ = other.data_;
        size_ = other.size_;
        owned_ = other.owned_;
        // The source is left empty and not owning, so its destructor frees nothing.
        other.data_ = "";
        other.size_ = 0;
        other.owned_ = false;
    }
    return *this;
}

void TEntryText::assign(std::string_view text) {
    // An empty text allocates nothing and points at a literal "".
    if (text.empty()) {
        release();
        data_ = "";
        size_ = 0;
        return;
    }
    // The copy is made before release() runs, so assigning the field's own text still reads live
    // bytes.
    char* copy = new char[text.size()];
    std::memcpy(copy, text.data(), text.size());
    release();
    data_ = copy;
    size_ = static_cast<uint32_t>(text.size());
    owned_ = true;
}
