// Finding a file whose name the program built itself when the directory holds it in another
// letter case (files unpacked from DOS archives are often upper case).
#pragma once

#include <string>
#include <unordered_map>

// 'path' when it exists; otherwise the file of the same directory whose name equals the last
// component of 'path' ignoring ASCII letter case (the first such name in byte order when there
// are several); otherwise 'path' unchanged. The directory part is taken exactly.
std::string findFileNoCase(const std::string& path);

// The same answers for many names of one directory in one operation: the directory is read at
// most once, at the first name that does not exist as written, so a thousand lookups cost one
// reading instead of a thousand. Files made or removed meanwhile under the exact name asked for
// are seen; a name that existed only in another case when the directory was read is still given.
class NoCaseDirectory {
  public:
    // 'dir' as fileInDir takes it: empty is the current directory.
    explicit NoCaseDirectory(std::string dir);

    // findFileNoCase(fileInDir(name, dir)).
    std::string find(const std::string& name);
    // findFileNoCase(path) for a path whose directory part is 'dir' (or another directory, which
    // is then looked up on its own).
    std::string findPath(const std::string& path);

  private:
    std::string dir_; // with its final '/', or empty
    bool read_ = false;
    std::unordered_map<std::string, std::string>
        byFoldedName_; // folded name -> first in byte order
};
