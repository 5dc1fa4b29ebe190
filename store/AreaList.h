// The records of a packet: TAreaEntry/TAreaCollection (the areas of an area list) and
// TIndexEntry/TIndexCollection (the messages of one area, as the indexer finds them).
#pragma once

#include "store/EntryText.h"
#include "ui/Collection.h"

#include <cstdint>
#include <string>
#include <string_view>

// The mark byte of a message (TIndexEntry::flags, and one byte per message in a bookmark file).
constexpr uint8_t msgRead = 0x01;
constexpr uint8_t msgSaved = 0x02;
constexpr uint8_t msgKilled = 0x08;

// The longest length text an index record holds.
constexpr size_t maxLengthText = 10;

// One message of an area.
struct TIndexEntry {
    TIndexEntry() = default;
    // 'lengthText' longer than maxLengthText is cut; the indexer never makes one.
    TIndexEntry(int64_t anOffset, std::string aThreadMarks, std::string aSubject, std::string aFrom,
                std::string aDate, std::string_view lengthText, std::string aLines);

    // Where the message text begins in the message file (after its separator or length).
    int64_t offset = 0;
    uint8_t flags = 0;     // msgRead, msgSaved, msgKilled; other bits are carried along
    int64_t matchPos = -1; // file position of the first body-search hit
    int16_t matchCount = 0;
    char length[maxLengthText + 1] = {}; // the length in bytes as decimal text
    TEntryText date;
    TEntryText threadMarks; // one '>' per message-ID of the first References line, at most 10
    TEntryText subject;
    TEntryText from;
    TEntryText lines; // the Lines value; "-" when an index record had none
    // The message's line number in the area's index file (0 for the first), which is also its
    // byte in the area's run of marks; -1 for an entry not read from an index file.
    int32_t filePos = -1;

    void setLength(std::string_view text);
    // The decimal value of 'length' (0 when it holds none).
    int64_t lengthValue() const;
};

// The messages of one area while it is indexed; owns its entries.
class TIndexCollection : public TCollection {
  public:
    explicit TIndexCollection(ccIndex aLimit = 50, ccIndex aDelta = 100);
    ~TIndexCollection() override;

    TIndexEntry* entry(ccIndex index) { return static_cast<TIndexEntry*>(at(index)); }

  protected:
    void freeItem(void* item) override;
};

// One area of an area list.
struct TAreaEntry {
    TAreaEntry() = default;
    TAreaEntry(std::string aTitle, std::string aMsgPath, std::string anIdxPath)
        : title(std::move(aTitle)), msgPath(std::move(aMsgPath)), idxPath(std::move(anIdxPath)) {}

    std::string title;   // "%5d %s": the message count and the area name
    std::string msgPath; // the message file
    std::string idxPath; // the index file; empty when the area yielded no messages
    bool mail = false;   // its messages are mail, as the area list's kind says (else news)
};

// Whether an area list's kind field (the text after the second tab) names an area of mail: its
// third letter says so ('m' mail, 'n' news); without one, the message format does (mbox, MMDF and
// binary mail are mail; rnews and binary news are news).
bool kindIsMail(std::string_view kind);

// The title of an area: the count right-aligned in five columns, a blank, the name.
std::string areaTitle(long count, std::string_view name);
// The count in an area's title (leading blanks skipped); 0 when there is none. An area whose
// index file could not be written has the count -1.
long areaCount(const TAreaEntry& area);
// The area name: the title after the count and one blank.
std::string_view areaName(const TAreaEntry& area);
// Whether the area can be opened in the reader: it has messages and an index file. An area with
// the count -1 cannot: its index file may be incomplete and it owns no bookmark bytes.
bool areaReadable(const TAreaEntry& area);

// The areas of a packet (or of the folder or reply list); owns its entries.
class TAreaCollection : public TCollection {
  public:
    explicit TAreaCollection(ccIndex aLimit = 30, ccIndex aDelta = 100);
    ~TAreaCollection() override;

    TAreaEntry* entry(ccIndex index) { return static_cast<TAreaEntry*>(at(index)); }
    const TAreaEntry* entry(ccIndex index) const {
        return index >= 0 && index < count ? static_cast<const TAreaEntry*>(items[index]) : nullptr;
    }

  protected:
    void freeItem(void* item) override;
};

// The number of bookmark bytes an area owns: its count, where a negative count owns none.
long areaRunLength(const TAreaEntry& area);
// Where the marks of area 'area' begin in the bookmark file: after the signature and the runs of
// every area before it.
int64_t runOffset(const TAreaCollection& areas, ccIndex area);

// The area list of the open packet, while a command works on it.
extern TAreaCollection* areaList;
