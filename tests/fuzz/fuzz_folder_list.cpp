// Reads random bytes as the folder list file: what is loaded is saved and loaded back unchanged,
// every folder's message file is a numbered name in the folders directory, and a new folder gets a
// number no other folder has.
#include "reading/FolderList.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace {
using fuzz::check;

std::vector<std::string> names(TFolderList& list) {
    std::vector<std::string> out;
    for (ccIndex i = 0; i < list.getCount(); ++i)
        out.push_back(list.itemText(i));
    return out;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string dir = fuzz::scratchPrefix("fuzz_folder_list");
    ::mkdir(dir.c_str(), 0700);
    const std::string areas = dir + "/AREAS";
    fuzz::putFile(areas, data, size);
    TFolderList list(dir);
    // Saved and loaded again, the list is the same, and saving it again changes no byte.
    check(list.saveList());
    const std::string saved = fuzz::fileText(areas);
    TFolderList again(dir);
    check(names(again) == names(list));
    check(again.saveList() && fuzz::fileText(areas) == saved);

    for (ccIndex i = 0; i < list.getCount(); ++i) {
        const std::string path = list.folderPath(i);
        check(path.rfind(dir + "/", 0) == 0);
        check(path.find('/', dir.size() + 1) == std::string::npos);
        check(path.size() > 4 && path.compare(path.size() - 4, 4, ".MSG") == 0);
    }
    // A new folder, or the one of that name: found again by its name, with a number no other
    // folder has (lines without a number of their own are not folders).
    const std::string name = "new folder " + std::to_string(size);
    const ccIndex before = list.getCount();
    ccIndex at = list.insertText(name);
    if (at < 0) return 0;
    check(list.findName(list.itemText(at)) == at);
    const long number = list.folderNumber(at);
    check(number >= 0 && list.getCount() <= before + 1);
    for (ccIndex i = 0; i < list.getCount(); ++i)
        check(i == at || list.folderNumber(i) != number);
    std::remove(areas.c_str());
    return 0;
}
