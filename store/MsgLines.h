// TMsgLines: the lines of the message being shown, read from its message file, with what its
// header tells (where the body starts, the From and References values) and the search hit's line.
#pragma once

#include "ui/Collection.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

struct TIndexEntry;

class TMsgLines : public TCollection {
  public:
    // A stored line longer than this is held as several lines (a decoded body's lines are held
    // whole).
    static constexpr size_t pieceSize = 255;
    // The most of the From value kept in fromText.
    static constexpr size_t fromSize = 58;
    // A long References line is followed over its pieces while the value is shorter than this.
    static constexpr size_t referencesLimit = 768;

    // 'anEntry' is not owned; the message's length is taken from it now.
    TMsgLines(std::string aPath, ccIndex aLimit, ccIndex aDelta, TIndexEntry* anEntry,
              std::string aTitle);
    ~TMsgLines() override;

    // Reads the message's lines from the file. Returns the longest line's length, or 0 when
    // nothing could be shown: the file cannot be opened (reported), the message holds no
    // characters, or memory ran low (ranOutOfMemory() tells).
    int load();
    bool ranOutOfMemory() const { return outOfMemory_; }

    // The line at 'index' (an empty text outside the list).
    const std::string& line(ccIndex index) const;

    TIndexEntry* entry;
    int64_t length;         // the message's length in bytes
    std::string path;       // the message file
    std::string title;      // the message window's title
    int bodyStart = 0;      // first line after the header's empty line; 0 while none was met
    int hitLine = 0;        // line of the first body-search hit; 0 when none
    std::string fromText;   // the header's (last) From value, at most fromSize bytes
    std::string references; // the header's (last) References value
    // Set before load: a MIME message's body is shown decoded (MimeBody) rather than as stored.
    bool decode = false;
    // Set before load: the width flowed text is wrapped to in the decoded view (0: each
    // paragraph one line, for the viewer to wrap).
    int wrapWidth = 0;
    bool flowed = false;  // after load: the decoded body holds flowed text
    bool mime = false;    // after load: the header has MIME fields
    bool decoded = false; // after load: the lines from bodyStart on are the decoded body

  protected:
    void freeItem(void* item) override;

  private:
    // Adds the decoded body of the message in the open file 'f', whose body starts at the file
    // position 'bodyPos'; returns the longest line's length then ('longest' when GMime does not
    // take the message for MIME and nothing was added).
    size_t decodeBody(std::FILE* f, size_t longest, int64_t bodyPos);

    bool outOfMemory_ = false;
};
