// A set of command codes 0..255; the enabled commands of the program are one such set.
#pragma once

#include <bitset>
#include <cstdint>

class TCommandSet {
  public:
    TCommandSet() = default;

    // Codes from 256 up have no bit: has always reports them enabled, and enableCmd and disableCmd
    // ignore them.
    bool has(uint16_t cmd) const { return cmd >= 256 || bits_.test(cmd); }
    void enableCmd(uint16_t cmd) {
        if (cmd < 256) bits_.set(cmd);
    }
    void disableCmd(uint16_t cmd) {
        if (cmd < 256) bits_.reset(cmd);
    }
    void enableCmd(const TCommandSet& s) { bits_ |= s.bits_; }
    // Clears each bit that is set in s and leaves the others as they are.
    void disableCmd(const TCommandSet& s) { bits_ &= ~s.bits_; }
    // True when no code below 256 is enabled, whatever has says about the higher codes.
    bool isEmpty() const { return bits_.none(); }
    void enableAll() { bits_.set(); }

    TCommandSet& operator+=(uint16_t cmd) {
        enableCmd(cmd);
        return *this;
    }
    TCommandSet& operator-=(uint16_t cmd) {
        disableCmd(cmd);
        return *this;
    }
    TCommandSet& operator+=(const TCommandSet& s) {
        enableCmd(s);
        return *this;
    }
    TCommandSet& operator-=(const TCommandSet& s) {
        disableCmd(s);
        return *this;
    }
    friend bool operator==(const TCommandSet&, const TCommandSet&) = default;

  private:
    std::bitset<256> bits_;
};
