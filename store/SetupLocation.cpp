/*
 * Works out where the setup file, the help file and a new setup's directories lie. It draws on the
 * command-line option, environment variables, the user's home and the running program's directory.
 * placesFromEnvironment gathers those inputs once into SetupPlaces, and chooseSetupFile,
 * dataDirectoryOf, defaultPaths and makeSetupDirectory derive paths from it without reading the
 * environment again. defaultPaths fills fixed 80-byte fields; makeDefaultDirectories compares the
 * user's fields with those defaults to decide which directories to create.
 */
#include "store/SetupLocation.h"

#include "sys/FindProgram.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const char setupName[] = "KELVARA.CFG";
const char helpName[] = "KELVARA.H16";

std::string environment(const char* name) {
    const char* v = std::getenv(name);
    // An unset variable and an empty one both give an empty string, and callers treat both as
    // absent.
    return v ? v : "";
}

std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

std::string homeDirectory() {
    std::string home = environment("HOME");
    if (home.empty()) {
        // Without HOME, the password-database entry of the real user id supplies the home
        // directory. An empty result makes every directory derived from it empty.
        const passwd* pw = getpwuid(getuid());
        if (pw && pw->pw_dir) home = pw->pw_dir;
    }
    return home.empty() ? std::string() : withSlash(home);
}

// An XDG base directory: the variable when it holds an absolute path, else its default.
std::string baseDirectory(const char* variable, const char* fallback) {
    std::string v = environment(variable);
    // A relative value is ignored, so the default under home is used instead.
    if (!v.empty() && v[0] == '/') return withSlash(v);
    std::string home = homeDirectory();
    return home.empty() ? std::string() : home + fallback;
}

bool exists(const std::string& path) {
    std::error_code ec;
    // An error while checking, such as denied search permission, counts as not existing.
    return fs::exists(path, ec);
}

// Like mkdir -p, each new directory private to the user (mail and setup live there).
void makeDirectories(const std::string& path) {
    // Starting at 1 skips the leading '/' of an absolute path. Each prefix that ends before a '/'
    // is made, then the whole path. For "/a/b/" this tries "/a", "/a/b" and "/a/b/". An existing
    // prefix is fine; any other failure stops the loop.
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos < path.size() && path[pos] != '/') continue;
        std::string part = path.substr(0, pos);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return;
    }
}

void setField(char (&field)[80], const std::string& value) {
    // A value of 80 bytes or more would not fit with its NUL, so the field keeps what it held (all
    // zeros from defaultPaths).
    if (value.size() < sizeof field) std::snprintf(field, sizeof field, "%s", value.c_str());
}

std::string fieldText(const char (&field)[80]) {
    // strnlen bounds the read to the field, so a field with no NUL gives all 80 bytes.
    return std::string(field, strnlen(field, sizeof field));
}

} // namespace

SetupPlaces placesFromEnvironment(std::string option) {
    SetupPlaces places;
    places.option = std::move(option);
    places.environment = environment("KELVARA_SETUP");
    places.programDir = programDirectory();
    places.configHome = baseDirectory("XDG_CONFIG_HOME", ".config/");
    places.dataHome = baseDirectory("XDG_DATA_HOME", ".local/share/");
    places.editorSetting = environment("VISUAL");
    // $VISUAL wins over $EDITOR, and PATH is searched only when both are empty.
    if (places.editorSetting.empty()) places.editorSetting = environment("EDITOR");
    if (places.editorSetting.empty()) places.editorSetting = editorOfSystem(environment("PATH"));
    return places;
}

std::string editorOfSystem(const std::string& pathList) {
    std::string name = "editor";
    // "editor" is chosen only when findProgram reports programToLoad for it.
    return findProgram(name, pathList, false) == programToLoad ? "editor" : "vi";
}

std::string chooseSetupFile(const SetupPlaces& places) {
    std::string path;
    if (!places.option.empty())
        path = places.option;
    else if (!places.environment.empty())
        path = places.environment;
    else if (exists(places.programDir + setupName) || places.configHome.empty())
        path = places.programDir + setupName;
    else
        path = places.configHome + "kelvara/" + setupName;
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    // If the absolute path cannot be formed, the path is kept as chosen.
    return ec ? path : absolute.string();
}

std::string dataDirectoryOf(const SetupPlaces& places) {
    return places.dataHome.empty() ? std::string() : places.dataHome + "kelvara/";
}

SetupPaths defaultPaths(const SetupPlaces& places) {
    SetupPaths paths{};
    std::string data = dataDirectoryOf(places);
    if (!data.empty()) {
        setField(paths.downloadDir, data + "download");
        setField(paths.uploadDir, data + "upload");
        setField(paths.workDir, data + "work");
        setField(paths.foldersDir, data + "folders");
    }
    setField(paths.editorPath, places.editorSetting);
    return paths;
}

void makeDefaultDirectories(const SetupPaths& paths, const SetupPaths& defaults) {
    const char(*const pairs[][2])[80] = {{&paths.downloadDir, &defaults.downloadDir},
                                         {&paths.uploadDir, &defaults.uploadDir},
                                         {&paths.workDir, &defaults.workDir},
                                         {&paths.foldersDir, &defaults.foldersDir}};
    for (const auto& pair : pairs) {
        std::string dir = fieldText(*pair[0]);
        // A directory is made only when the user's value still equals the default and is missing,
        // so one the user typed in is never created.
        if (!dir.empty() && dir == fieldText(*pair[1]) && !exists(dir)) makeDirectories(dir);
    }
}

void makeSetupDirectory(const SetupPlaces& places, const std::string& setupFile) {
    std::string dir = places.configHome + "kelvara/";
    // The comparison is with the exact default path that chooseSetupFile builds, so a path from
    // the option or the environment never causes a directory to be made.
    if (!places.configHome.empty() && setupFile == dir + setupName && !exists(dir))
        makeDirectories(dir);
}

std::string chooseHelpFile(const std::string& programDir, const std::string& installedDir) {
    std::string beside = programDir + helpName;
    if (exists(beside)) return beside;
    std::string installed = withSlash(installedDir) + helpName;
    // With an empty installedDir, the bare name is relative and lands beside the program again.
    // The name is always appended, so installed is never empty and only the '/' test matters.
    if (!installed.empty() && installed[0] != '/') installed = programDir + installed;
    return exists(installed) ? installed : beside;
}
