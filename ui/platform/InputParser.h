// Turns the bytes a terminal sends (keys, escape sequences, xterm mouse reports, UTF-8 text) into
// key and mouse events with PC BIOS key codes. Pure: the terminal driver feeds it, tests too.
#pragma once

#include "ui/Event.h"

#include <deque>
#include <string>
#include <string_view>

class TInputParser {
  public:
    // Time after a lone Esc (or a cut-off sequence) before it counts as typed as it stands.
    static constexpr int escTimeoutMs = 50;

    void feed(std::string_view bytes);
    // No byte came within escTimeoutMs: what is held is resolved now. A lone Esc becomes kbEsc,
    // Esc '[' and Esc 'O' become Alt keys, the cut-off rest of any other sequence is dropped.
    void timeout();
    // True while the parser holds the start of a sequence (an Esc above all) waiting for more.
    bool hasPending() const { return !held_.empty(); }

    // Takes the next decoded event; false when there is none.
    bool take(TEvent& ev);
    bool hasEvents() const { return !events_.empty(); }

  private:
    // Decodes the sequence at the head of p[0..n); returns the bytes it used, or 0 when it is
    // cut off and more bytes may complete it ('final' never returns 0).
    size_t parse(const unsigned char* p, size_t n, bool final);
    size_t parseEsc(const unsigned char* p, size_t n, bool final);
    size_t parseCsi(const unsigned char* p, size_t n, bool final);
    size_t parseSs3(const unsigned char* p, size_t n, bool final);
    size_t parseUtf8(const unsigned char* p, size_t n, bool final, bool emit);
    void run(bool final);

    void putKey(uint16_t keyCode, uint16_t state);
    void putChar(unsigned char c, uint16_t state);
    void putMouse(int code, int x, int y, bool release, bool sgr);

    std::string held_;
    std::deque<TEvent> events_;
    uint8_t buttons_ = 0;   // mouse buttons held, as the reports told
    bool skipping_ = false; // inside an overlong control sequence that is being dropped
};
