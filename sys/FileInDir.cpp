/*
 * Joins the last component of a path to a directory, e.g. "a/b/c.lock" in "/tmp" gives
 * "/tmp/c.lock".
 */
#include "sys/FileInDir.h"

std::string fileInDir(std::string_view path, std::string_view dir) {
    size_t slash = path.find_last_of('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    std::string result(dir);
    if (!result.empty() && result.back() != '/') result += '/';
    result.append(name);
    return result;
}
