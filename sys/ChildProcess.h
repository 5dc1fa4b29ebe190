// Starting a child program from an argument vector (no shell), finding programs on PATH, and the
// text of a system error.
#pragma once

#include <string>
#include <vector>

struct ChildRequest {
    // argv[0] names the program: a name holding '/' is taken as it stands (relative to the
    // caller's current directory, not to 'cwd'); any other name is searched in PATH.
    std::vector<std::string> argv;
    // Directory the child starts in; empty: the current directory.
    std::string cwd;
    // "NAME=value" entries of the child's environment; null: the caller's environment.
    const std::vector<std::string>* env = nullptr;
    // Descriptors the child gets as its standard input, output and error; -1: inherited.
    int stdinFd = -1;
    int stdoutFd = -1;
    int stderrFd = -1;
    // The largest file the child may write (RLIMIT_FSIZE: a write past it fails and SIGXFSZ
    // ends the child); 0: no limit of ours.
    unsigned long long fileSizeLimit = 0;
};

// Runs the program and waits for it. Returns its exit status (0..255); a child killed by a
// signal gives 128 + the signal number, as a shell reports it. Returns -1 with errno set when the
// program could not be started: ENOENT (not found, or 'cwd' missing), EACCES (not executable),
// ENOEXEC, EINVAL (empty argv), or the error of fork.
// While the child runs, SIGINT and SIGQUIT are ignored here (the child gets them from the
// terminal); the child starts with their default actions and with SIGPIPE at its default.
int runChild(const ChildRequest& request);
int runChild(const std::vector<std::string>& argv, const std::string& cwd = {},
             const std::vector<std::string>* env = nullptr);

// The program a name denotes: a name holding '/' unchanged; otherwise the first PATH directory
// (in order) holding an executable regular file of that name, joined with the name. The
// current directory is not searched unless PATH lists it ("."); empty PATH entries are skipped.
// Returns an empty string with errno set to ENOENT, or EACCES when only non-executable files of
// that name were found.
std::string findInPath(const std::string& name);
// The same over an explicit list of directories separated by ':'.
std::string findInPath(const std::string& name, const std::string& pathList);

// strerror(err).
std::string systemErrorText(int err);
