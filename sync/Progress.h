// What kelvara-sync tells the user while it works: on a terminal one line that is rewritten in
// place (server, group or folder, n of m), otherwise plain lines; faults go to standard error.
// Every line goes through serverText, as most of them carry what a server said or named.
#pragma once

#include <cstdint>
#include <string>

class Progress {
  public:
    explicit Progress(bool terminal) : terminal_(terminal) {}
    ~Progress();
    // "server: where n/m" (shown on a terminal only, at most a few times a second).
    void step(const std::string& server, const std::string& where, uint64_t n, uint64_t m);
    // A line that stays (standard output).
    void note(const std::string& text);
    // A fault (standard error).
    void fault(const std::string& text);

  private:
    void clearLine();
    bool terminal_;
    bool lineShown_ = false;
    int64_t lastDraw_ = 0;
};
