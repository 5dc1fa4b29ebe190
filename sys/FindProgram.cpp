/*
 * Resolves a program name to a path and a class. pathDirectories splits a ':' list into
 * directories that each end in '/'. findProgram uses that list to search a name without '/',
 * checking each candidate with usable. commandInterpreter passes the first word of COMSPEC, SHELL
 * or /bin/sh to findProgram and keeps the first that resolves to a program to load. A ".bat" name
 * only needs to be a regular file; any other must also be executable.
 */
#include "sys/FindProgram.h"

#include <cerrno>
#include <climits>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Compares the last four bytes ignoring case, so "x.Bat" is a batch file; a name shorter than four
// bytes never is.
bool isBatch(const std::string& name) {
    return name.size() >= 4 && strcasecmp(name.c_str() + name.size() - 4, ".bat") == 0;
}

// A regular file; a program to load must also be executable.
bool usable(const std::string& path, bool batch) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return batch || access(path.c_str(), X_OK) == 0;
}

} // namespace

std::vector<std::string> pathDirectories(const std::string& pathList) {
    std::vector<std::string> dirs;
    size_t start = 0;
    // start runs up to size() inclusive, so a trailing ':' yields a last empty entry, which is
    // skipped: "/bin::/usr/bin:" gives "/bin/" and "/usr/bin/".
    while (start <= pathList.size()) {
        size_t end = pathList.find(':', start);
        if (end == std::string::npos) end = pathList.size();
        std::string dir = pathList.substr(start, end - start);
        start = end + 1;
        if (dir.empty()) continue;
        if (dir.back() != '/') dir += '/';
        dirs.push_back(std::move(dir));
    }
    return dirs;
}

int findProgram(std::string& name, const std::string& pathList, bool haveInterpreter) {
    if (name.empty()) return haveInterpreter ? programInterpreter : programNoInterpreter;
    if (name.size() >= PATH_MAX) return programPathTooLong;
    if (name.back() == '/') return programBadName;
    bool batch = isBatch(name);
    int kind = batch ? programBatch : programToLoad;

    size_t slash = name.rfind('/');
    if (slash != std::string::npos) {
        // For "/prog" the directory is the root; for "a/b/prog" it is "a/b". A missing directory
        // is reported apart from a missing file.
        std::string dir = slash == 0 ? "/" : name.substr(0, slash);
        struct stat st {};
        if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return programPathMissing;
        return usable(name, batch) ? kind : programNotFound;
    }

    for (const std::string& dir : pathDirectories(pathList)) {
        // Blanks in front of an entry are a slip of the user's, as the shell of old forgave.
        const size_t lead = dir.find_first_not_of(' '); // found: dir ends in '/'
        const std::string trimmed = dir.substr(lead);
        // An entry "   " became "   /" and trims to "/", so it is skipped. A real "/" entry has
        // lead 0 and is searched.
        if (lead > 0 && trimmed == "/") continue; // an entry of blanks only
        std::string path = trimmed + name;
        if (usable(path, batch)) {
            name = path;
            return kind;
        }
    }
    return programNotFound;
}

CommandInterpreter commandInterpreter(const char* comspec, const char* shell,
                                      const std::string& pathList) {
    // Tried in this order; null values and values of blanks only are passed over. SHELL "/bin/bash
    // -l" gives path "/bin/bash" and extra "-l ".
    for (const char* value : {comspec, shell, "/bin/sh"}) {
        if (!value) continue;
        std::string v = value;
        size_t begin = v.find_first_not_of(" \t");
        if (begin == std::string::npos) continue;
        size_t end = v.find_first_of(" \t", begin);
        CommandInterpreter found;
        found.path = v.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
        if (end != std::string::npos) {
            size_t rest = v.find_first_not_of(" \t", end);
            // 79 characters plus the added blank keep extra at 80 characters or fewer.
            if (rest != std::string::npos) found.extra = v.substr(rest, 79) + " ";
        }
        // The path is never empty here, so haveInterpreter has no effect. findProgram rewrites a
        // bare name such as "sh" into its PATH path, and a ".bat" path gives programBatch and is
        // passed over.
        if (findProgram(found.path, pathList, false) == programToLoad) return found;
    }
    return {};
}
