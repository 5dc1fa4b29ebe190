// TFolderList: the folders of saved messages, kept in the folder list AREAS of the folders
// directory (one line "%07d\t%s\tBn\n" per folder: number, name, kind), as the picklist beside
// the Save dialog's folder line. Each folder's messages are in NNNNNNN.MSG of that directory.
#pragma once

#include "store/PickList.h"

#include <string>

class TFolderList : public TPickList {
  public:
    // The longest folder name: the line must fit 254 characters.
    static constexpr size_t maxName = 242;

    // Loads AREAS of the folders directory; a missing file gives an empty list.
    explicit TFolderList(const std::string& aFoldersDir);
    ~TFolderList() override;

    // The folder's name.
    std::string itemText(ccIndex i) override;
    // Renames folder i; its number, kind and messages stay.
    void putItem(ccIndex i, std::string name) override;
    // The folder of exactly this name (letter case counts), or a new one with the lowest
    // number not in use, placed in number order. Tabs and line ends in the name become blanks
    // and a name too long is cut. Its position, or -1 when the list cannot grow.
    ccIndex insertText(std::string name) override;
    void loadList() override;
    // Rewrites AREAS whole (also when no folder is left), through a new file renamed into place.
    bool saveList() override;
    // Deletes folder i after asking "Save folder to file before deleting it?": Yes appends the
    // folder's file to a text file chosen then, No does not. The folder stays when the user
    // closes the question, cancels the file dialog, or its file could not be saved or removed
    // (reported).
    void deleteItem(ccIndex i) override;
    void writeItem(ccIndex i, std::string& out) override;
    bool readItem(std::string_view& in) override;

    // The folder's number (-1 for a line without one).
    long folderNumber(ccIndex i);
    // The folder's message file: its number with ".MSG", in the folders directory.
    std::string folderPath(ccIndex i);
    // The position of the folder named exactly 'name', or -1.
    ccIndex findName(const std::string& name);

    std::string foldersDir;

  private:
    const std::string& line(ccIndex i);
};

// The folder list of the reading session: loaded when a session starts, freed when it ends.
extern TFolderList* folderList;
void loadFolderList();
void freeFolderList();
