// A palette: a string of colour indexes (or, at the application, of attributes), 1-based.
#pragma once

#include <cstdint>
#include <string>

class TPalette {
  public:
    TPalette() = default;
    TPalette(const char* bytes, size_t length) : data_(bytes, length) {}
    explicit TPalette(std::string bytes) : data_(std::move(bytes)) {}

    int size() const { return static_cast<int>(data_.size()); }
    // Entry 'index' (1-based); 0 when outside the palette.
    uint8_t operator[](int index) const {
        return index >= 1 && index <= size() ? static_cast<uint8_t>(data_[index - 1]) : 0;
    }
    void set(int index, uint8_t value) {
        if (index >= 1 && index <= size()) data_[index - 1] = static_cast<char>(value);
    }
    const std::string& bytes() const { return data_; }
    std::string& bytes() { return data_; }

  private:
    std::string data_;
};
