// TEntryText: a text field of a message entry. An entry loaded with its list refers to bytes of
// the list's arena; any other text (a new entry, a text set later) is the field's own copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

class TEntryText {
  public:
    TEntryText() = default;
    TEntryText(std::string_view text) { assign(text); }
    TEntryText(const std::string& text) { assign(text); }
    TEntryText(const char* text) { assign(text); }
    TEntryText(const TEntryText& other) { assign(other.view()); }
    TEntryText(TEntryText&& other) noexcept
        : data_(other.data_), size_(other.size_), owned_(other.owned_) {
        other.data_ = "";
        other.size_ = 0;
        other.owned_ = false;
    }
    TEntryText& operator=(const TEntryText& other) {
        if (this != &other) assign(other.view());
        return *this;
    }
    TEntryText& operator=(TEntryText&& other) noexcept;
    TEntryText& operator=(std::string_view text) {
        assign(text);
        return *this;
    }
    TEntryText& operator=(const std::string& text) { return *this = std::string_view(text); }
    TEntryText& operator=(const char* text) { return *this = std::string_view(text); }
    ~TEntryText() { release(); }

    // Takes a copy of 'text' (which may be this field's own text).
    void assign(std::string_view text);
    // Refers to 'text', which the caller keeps for as long as the field lives.
    void refer(std::string_view text) {
        release();
        data_ = text.data();
        size_ = static_cast<uint32_t>(text.size());
    }

    std::string_view view() const { return {data_, size_}; }
    operator std::string_view() const { return view(); }
    operator std::string() const { return str(); }
    std::string str() const { return std::string(view()); }
    const char* data() const { return data_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    int compare(size_t pos, size_t n, std::string_view other) const {
        return view().compare(pos, n, other);
    }

    friend bool operator==(const TEntryText& a, std::string_view b) { return a.view() == b; }
    friend std::string operator+(const std::string& a, const TEntryText& b) {
        return a + std::string(b.view());
    }

    friend std::ostream& operator<<(std::ostream& out, const TEntryText& text);

  private:
    void release() {
        if (owned_) delete[] data_;
        owned_ = false;
    }

    const char* data_ = "";
    uint32_t size_ = 0;
    bool owned_ = false;
};
