// The printer of this platform: text is piped to the print spooler, lpr (found on PATH and
// started without a shell); lpr's own settings (PRINTER, its configuration) choose the queue.
#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>

class PrintJob {
  public:
    PrintJob() = default;
    ~PrintJob(); // a job still open is closed and waited for
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    // Starts lpr with a pipe as its standard input. False with errno set when it cannot start.
    bool open();
    // Sends text; false with errno set when lpr no longer takes it.
    bool write(std::string_view text);
    // Ends the input and waits for lpr. True when it took the job (exit status 0); otherwise
    // errorText() tells why: the first line lpr wrote on its error output, or the system's text.
    bool close();
    const std::string& errorText() const { return error_; }

  private:
    pid_t pid_ = -1;
    int in_ = -1;      // the pipe to lpr's standard input
    int errFile_ = -1; // what lpr writes on its error output
    std::string error_;
};
