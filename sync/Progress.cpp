/*
 * Draws progress on a terminal as one line, redrawn in place with a carriage return and an erase
 * to the end of the line. lineShown_ records whether that line is on screen, so note, fault and
 * the destructor erase it before anything else is printed.
 */
#include "sync/Progress.h"

#include "sync/ServerText.h"

#include <chrono>
#include <cstdio>

Progress::~Progress() {
    clearLine();
}

void Progress::clearLine() {
    if (lineShown_) {
        std::fputs("\r\033[K", stdout);
        std::fflush(stdout);
        lineShown_ = false;
    }
}

void Progress::step(const std::string& server, const std::string& where, uint64_t n, uint64_t m) {
    if (!terminal_) return;
    auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
                   .count();
    // The first step (n 0) and the last (n equal to m) are always drawn. Steps in between are
    // drawn at most once per 100 ms.
    if (n != 0 && n != m && now - lastDraw_ < 100) return;
    lastDraw_ = now;
    std::string text = serverText(server + ": " + where);
    if (m) text += " " + std::to_string(n) + "/" + std::to_string(m);
    // 75 characters plus "..." keep the line at 78.
    if (text.size() > 78) text = text.substr(0, 75) + "...";
    std::printf("\r\033[K%s", text.c_str());
    std::fflush(stdout);
    lineShown_ = true;
}

void Progress::note(const std::string& text) {
    clearLine();
    std::printf("%s\n", serverText(text).c_str());
    std::fflush(stdout);
}

void Progress::fault(const std::string& text) {
    clearLine();
    // Standard output is flushed before writing to standard error, so that on a shared terminal
    // the two appear in order.
    std::fflush(stdout);
    std::fprintf(stderr, "kelvara-sync: %s\n", serverText(text).c_str());
    std::fflush(stderr);
}
