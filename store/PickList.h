// TPickList and TGroupPickList: the texts a user keeps for an input line (search keys, kill
// entries, addresses, newsgroups), kept in a picklist file KELVARA.PL1 to KELVARA.PL7.
#pragma once

#include "ui/Collection.h"

#include <string>
#include <string_view>

// The file: the 35-byte signature, then one line per entry, each ended by a line feed.
// TPickList's items are std::string* that it owns.
class TPickList : public TCollection {
  public:
    // Loads the file at once; a missing file gives an empty list.
    explicit TPickList(const std::string& aPath, ccIndex aLimit = 15, ccIndex aDelta = 15);
    ~TPickList() override;

    // The text shown for entry i; empty for an index out of range.
    virtual std::string itemText(ccIndex i);
    // Stores an entry made from 'text' at i; the entry that was there is not freed.
    virtual void putItem(ccIndex i, std::string text);
    // Appends an entry made from 'text'; its index, or -1 when the list could not grow.
    virtual ccIndex insertText(std::string text);
    // Stores a copy of 'text' at i with putItem and frees the entry that was there.
    virtual void replaceText(ccIndex i, const std::string& text);
    // Reads the file into the (emptied) list. A missing file is no error; a file of another
    // program gets a message and leaves the list empty.
    virtual void loadList();
    // Rewrites the whole file; a failure is reported and the old file stays as it was.
    virtual bool saveList();
    virtual void deleteItem(ccIndex i);
    void freeItem(void* item) override;
    // Appends entry i, as the file holds it, to 'out'.
    virtual void writeItem(ccIndex i, std::string& out);
    // Reads one entry from the head of 'in' and appends it; false at the end of the bytes.
    virtual bool readItem(std::string_view& in);

    // The reading without any message: checks the signature (false, nothing read, when it is
    // not ours) and appends every entry. Stops early when memory runs low.
    bool readFrom(std::string_view bytes);
    // The whole file as saveList writes it.
    std::string fileContents();

    std::string path;

  protected:
    // For subclasses whose readItem differs: the base constructor cannot reach the override,
    // so they construct without loading and call loadList() themselves.
    struct DeferLoad {};
    TPickList(const std::string& aPath, ccIndex aLimit, ccIndex aDelta, DeferLoad);
};

// One entry of the newsgroup list: the newsgroup shown and picked, and three texts that the
// file keeps with it and that are written back untouched.
struct TGroupEntry {
    std::string text;
    std::string extra[3];
};

// The newsgroup picklist (KELVARA.PL7): four lines per entry. Its items are TGroupEntry*.
class TGroupPickList : public TPickList {
  public:
    explicit TGroupPickList(const std::string& aPath, ccIndex aLimit = 15, ccIndex aDelta = 15);
    ~TGroupPickList() override;

    std::string itemText(ccIndex i) override;
    // A new record: the text and three empty texts.
    void putItem(ccIndex i, std::string text) override;
    ccIndex insertText(std::string text) override;
    void freeItem(void* item) override;
    void writeItem(ccIndex i, std::string& out) override;
    // A record cut short by the end of the file keeps what it has; the rest is empty.
    bool readItem(std::string_view& in) override;
};

// Takes the next line off the head of 'in' without its line feed; false when 'in' is empty.
// A final line without a line feed is a whole line. Lines of any length are taken whole: an
// entry is never split in two, and no character of it is lost.
bool readPickLine(std::string_view& in, std::string& line);

// The path of picklist file k (1 to 7) in the work directory. An empty directory means the
// current one. When that exact name is missing, a file whose name matches it ignoring case is
// used, as files copied from DOS often have lower-case names.
std::string pickListPath(const std::string& workDir, int k);
