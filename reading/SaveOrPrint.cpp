/*
 * Writes a message as plain text, either to a file picked in a file dialog or to the print
 * spooler, and provides the status windows shown during that work. saveOrPrint chooses the output
 * (TFileOutput or TPrinterOutput behind TTextOutput) and works out the line range from the
 * viewer's marks. It then feeds that output either the viewer's decoded lines or the raw message
 * bytes read from the file, and closing the output decides success. showStatusWindow and
 * closeStatusWindow bracket the work so that the window stays up at least statusShownMs.
 */
#include "reading/SaveOrPrint.h"

#include "frame/Commands.h"
#include "frame/StatusWindows.h"
#include "reading/MsgViewer.h"
#include "store/FileOps.h"
#include "store/MsgLines.h"
#include "sys/PrintSpooler.h"
#include "ui/DeskTop.h"
#include "ui/Dialog.h"
#include "ui/FileDialog.h"
#include "ui/MsgBox.h"
#include "ui/Program.h"
#include "ui/platform/Screen.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// This is passed to the file dialog as its history number.
constexpr uint8_t saveHistory = 30;
// This is the last line used when nothing is marked. writeLines and writeShownLines both stop at
// the message's end before reaching it.
constexpr int wholeMessageLines = 30000;
// The longest piece writeLines makes of one line, so its numbering matches the viewer's.
constexpr size_t linePiece = 255;

// Where the text goes: an existing file extended, or the print spooler.
class TTextOutput {
  public:
    virtual ~TTextOutput() = default;
    virtual bool write(std::string_view text) = 0;
    // False when the output failed; error() tells why.
    virtual bool close() = 0;
    virtual std::string error() const { return std::strerror(err_ ? err_ : EIO); }

  protected:
    int err_ = 0;
};

class TFileOutput : public TTextOutput {
  public:
    // O_APPEND extends the chosen file. before_ records its size so that close() can cut a failed
    // message back out.
    bool open(const std::string& path) {
        fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
        if (fd_ < 0) {
            err_ = errno;
            return false;
        }
        struct stat st {};
        ::fstat(fd_, &st);
        before_ = st.st_size;
        return true;
    }
    bool write(std::string_view text) override {
        // The loop goes over short writes. Once a write fails, ok_ stays false and later writes do
        // nothing.
        while (ok_ && !text.empty()) {
            ssize_t n = ::write(fd_, text.data(), text.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                err_ = n < 0 ? errno : EIO;
                ok_ = false;
                break;
            }
            text.remove_prefix(static_cast<size_t>(n));
        }
        return ok_;
    }
    // Lets saveOrPrint mark the file failed after a read error, so that close() truncates it.
    void fail(int err) {
        ok_ = false;
        err_ = err;
    }
    bool close() override {
        if (fd_ < 0) return false;
        // fsync runs only while everything has succeeded. Any failure up to here makes the file
        // cut back to before_.
        if (ok_ && ::fsync(fd_) != 0) fail(errno);
        // A message written in part is taken out again: the file keeps only whole messages.
        if (!ok_ && ::ftruncate(fd_, before_) != 0) {}
        if (::close(fd_) != 0 && ok_) fail(errno);
        fd_ = -1;
        return ok_;
    }
    // An output left open is closed here, and so it is truncated if it failed.
    ~TFileOutput() override {
        if (fd_ >= 0) close();
    }

  private:
    int fd_ = -1;
    off_t before_ = 0;
    bool ok_ = true;
};

class TPrinterOutput : public TTextOutput {
  public:
    bool open() {
        if (!job_.open()) {
            err_ = errno;
            return false;
        }
        return true;
    }
    bool write(std::string_view text) override {
        if (!job_.write(text)) {
            // The first errno seen is kept, and ok_ stays false once any write has failed.
            if (!err_) err_ = errno;
            ok_ = false;
        }
        return ok_;
    }
    bool close() override {
        // The spooler can still refuse the job at close. Its own error text then replaces the
        // errno text in error().
        bool taken = job_.close();
        if (!taken && ok_) {
            ok_ = false;
            text_ = job_.errorText();
        }
        return ok_;
    }
    std::string error() const override { return text_.empty() ? TTextOutput::error() : text_; }

  private:
    PrintJob job_;
    bool ok_ = true;
    std::string text_;
};

// Writes lines first..last of the message (numbered as the viewer numbers them: pieces of at
// most 255 bytes) to 'out', each ended by a line feed. False when the message file could not be
// read.
bool writeLines(std::FILE* in, int64_t offset, int64_t length, int first, int last,
                TTextOutput& out) {
    // Lines are counted from 'offset', and reading stops at offset+length even if the file goes
    // on.
    if (fseeko(in, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
    const int64_t end = offset + length;
    int64_t pos = offset;
    std::string piece;
    for (int n = 0; n <= last && pos < end; ++n) {
        piece.clear();
        int c = 0;
        // Each piece holds at most 255 bytes. For example, a 600-byte line gives pieces of 255,
        // 255 and 90 bytes, numbered as three lines.
        while (piece.size() < linePiece && pos < end && (c = std::getc(in)) != EOF) {
            ++pos;
            if (c == '\n') break;
            piece += static_cast<char>(c);
        }
        // A read error fails the save. A clean end of file with nothing read ends the loop, so no
        // empty last line is written.
        if (c == EOF && std::ferror(in)) return false;
        if (c == EOF && piece.empty()) break;
        // A piece that filled up takes the newline right after it as its own end.
        if (c != '\n' && piece.size() == linePiece && pos < end) {
            int next = std::getc(in);
            if (next == '\n')
                ++pos;
            else if (next != EOF)
                std::ungetc(next, in);
        }
        // Pieces before 'first' are still read so the count stays right, but only first..last are
        // written.
        if (n >= first && !out.write(piece + "\n")) return true;
    }
    return true;
}
// Writes lines first..last as the viewer holds them: a MIME message's decoded body is saved and
// printed as the user reads it.
void writeShownLines(const TMsgLines& lines, int first, int last, TTextOutput& out) {
    for (int n = first; n <= last && n < lines.getCount(); ++n)
        if (!out.write(lines.line(n) + "\n")) return;
}
} // namespace

// Takes ownership of 'window': without an application or desktop, the window is deleted and null
// returned.
TDialog* showStatusWindow(TDialog* window, TimeOfDay& since) {
    if (!TProgram::application || !TProgram::deskTop) {
        delete window;
        return nullptr;
    }
    auto* shown = static_cast<TDialog*>(TProgram::application->validView(window));
    if (!shown) return nullptr;
    since = currentTimeOfDay();
    TProgram::deskTop->insert(shown);
    TScreen::flush();
    return shown;
}

void closeStatusWindow(TDialog* window, const TimeOfDay& since) {
    if (!window) return;
    // Polls every 20 ms. For example, work that took 150 ms keeps the window up about 450 ms more.
    while (elapsedMs(currentTimeOfDay(), since) < statusShownMs)
        ::usleep(20 * 1000);
    window->close();
}

bool saveOrPrint(TMsgViewer& viewer, const std::string& msgPath, int64_t offset, int64_t length,
                 bool print) {
    if (!TProgram::application || !TProgram::deskTop) return false;
    char here[4096];
    // The working directory before the dialog is kept in 'here', and finish puts it back.
    const bool haveHere = ::getcwd(here, sizeof here) != nullptr;
    auto* dialog = static_cast<TFileDialog*>(TProgram::application->validView(
        new TFileDialog("*.TXT", "Save Message", "~S~ave message as", fdOKButton, saveHistory)));
    if (!dialog) return false;
    dialog->helpCtx = hcSaveFile;
    // finish destroys the dialog and restores the directory, and every return after the dialog was
    // made goes through it.
    auto finish = [&](bool result) {
        destroy(dialog);
        if (haveHere) changeDir(here);
        return result;
    };
    // Printing skips the dialog, so "PRN" is then only the name shown in an error message.
    std::string name = "PRN";
    if (!print) {
        if (TProgram::deskTop->execView(dialog) == cmCancel) return finish(false);
        dialog->getFileName(name);
    }

    TimeOfDay since;
    TDialog* status = showStatusWindow(print ? makePrintingWindow() : makeSavingWindow(), since);
    if (!status) return finish(false);

    bool ok = false;
    std::string error;
    TFileOutput file;
    TPrinterOutput printer;
    TTextOutput& out = print ? static_cast<TTextOutput&>(printer) : file;
    bool opened = false;
    bool told = false; // the user already knows why nothing was printed
    if (print) {
        told = !printerReady();
        // The printer is opened only when printerReady reports it ready.
        opened = !told && printer.open();
    } else {
        struct stat st {};
        // stripCtrlZ is applied only to a file that already exists, before that file is opened for
        // appending.
        if (::stat(name.c_str(), &st) == 0) stripCtrlZ(name);
        opened = file.open(name);
    }
    int first = viewer.markTop, last = viewer.markBottom;
    if (viewer.markTop == 0) first = viewer.markBottom;
    if (viewer.markTop == 0 && viewer.markBottom == 0) last = wholeMessageLines;
    if (opened) {
        bool read = true;
        // Decoded lines come from the viewer; otherwise the raw bytes are read from msgPath
        // between offset and offset+length.
        if (viewer.lines && viewer.lines->decoded) {
            writeShownLines(*viewer.lines, first, last, out);
            ok = true;
        } else if (std::FILE* in = std::fopen(msgPath.c_str(), "rb")) {
            ok = writeLines(in, offset, length, first, last, out);
            int err = errno;
            std::fclose(in);
            // A read failure marks the file failed so that close() cuts the partial text out. The
            // printer output has no such step.
            if (!ok && !print) file.fail(err);
        } else {
            read = false;
            int err = errno;
            messageBox(mfError | mfOKButton, "Unable to open %s\n%s", msgPath.c_str(),
                       std::strerror(err));
            if (!print) file.fail(err);
        }
        // The marks are cleared and the viewer redrawn whenever the message could be read, even if
        // writing it failed.
        if (read) {
            viewer.clearMarks();
            viewer.drawView();
        }
        // close() is evaluated first, so it always runs, including after a failure, where it
        // truncates the file.
        ok = out.close() && ok;
        if (!ok) error = out.error();
    } else {
        error = out.error();
    }
    // No second message is shown when printerReady has already told the user.
    if (!ok && !told)
        messageBox(mfError | mfOKButton, "Unable to save to %s\n%s", name.c_str(), error.c_str());
    closeStatusWindow(status, since);
    return finish(ok);
}
