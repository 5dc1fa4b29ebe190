/*
 * Finds the password for a mail-server login from three sources, tried in order: a password
 * command run through /bin/sh, a password in the setup file, then a matching entry in ~/.netrc. A
 * file that holds the password must be readable by its owner alone; otherwise the lookup fails
 * with a message naming chmod 600. netrcTokens splits the netrc text, and findNetrc walks those
 * tokens to pick the machine's entry or, failing that, a default entry.
 */
#include "sync/Credentials.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

std::vector<std::string> netrcTokens(std::string_view text) {
    std::vector<std::string> out;
    size_t p = 0;
    while (p < text.size()) {
        while (p < text.size() && std::strchr(" \t\r\n", text[p])) {
            // A macro body ends at an empty line; the caller skips its tokens by this marker.
            if (text[p] == '\n' && p + 1 < text.size() && text[p + 1] == '\n')
                out.emplace_back("\n");
            ++p;
        }
        if (p >= text.size()) break;
        std::string token;
        // A quoted token may hold blanks; a backslash takes the next character literally, and the
        // closing quote is skipped.
        if (text[p] == '"') {
            ++p;
            while (p < text.size() && text[p] != '"') {
                if (text[p] == '\\' && p + 1 < text.size()) ++p;
                token += text[p++];
            }
            ++p;
        } else {
            while (p < text.size() && !std::strchr(" \t\r\n", text[p]))
                token += text[p++];
        }
        out.push_back(std::move(token));
    }
    return out;
}

// Runs the command with /bin/sh and gives its first output line.
std::optional<std::string> runPasswordCommand(const std::string& command, std::string& error) {
    int fds[2];
    if (pipe(fds) != 0) {
        error = std::string("password-command: ") + std::strerror(errno);
        return std::nullopt;
    }
    pid_t pid = fork();
    if (pid < 0) {
        error = std::string("password-command: ") + std::strerror(errno);
        close(fds[0]);
        close(fds[1]);
        return std::nullopt;
    }
    if (pid == 0) {
        // The child's standard output goes into the pipe. Standard error is left as it was, so the
        // command's messages reach it unchanged.
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        // The child gets the default SIGPIPE action back, whatever this process set.
        signal(SIGPIPE, SIG_DFL);
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        // This is reached only when exec fails, and 127 is the shell's code for a command not
        // found.
        _exit(127);
    }
    close(fds[1]);
    std::string out;
    char buf[4096];
    ssize_t n;
    // The pipe is drained to its end even past 64 KiB, so the child never blocks on a full pipe;
    // only the text kept is bounded. A read interrupted by a signal is retried.
    while ((n = read(fds[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0 && out.size() < 65536) out.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = "password-command failed (exit " +
                std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)) +
                ")";
        return std::nullopt;
    }
    // Only the first line counts, with a trailing CR removed: "secret\r\nmore" gives "secret".
    size_t nl = out.find('\n');
    if (nl != std::string::npos) out.resize(nl);
    if (!out.empty() && out.back() == '\r') out.pop_back();
    if (out.empty()) {
        error = "password-command gave no password";
        return std::nullopt;
    }
    return out;
}

// True when the file exists and only its owner may read or write it.
bool privateFile(const std::string& path, bool& exists) {
    struct stat st {};
    exists = stat(path.c_str(), &st) == 0;
    // Any group or other permission bit (mode & 077) makes the file not private. A file that
    // cannot be stat'd counts as missing.
    return exists && (st.st_mode & 077) == 0;
}

} // namespace

std::optional<Login> findNetrc(std::string_view text, const std::string& machine,
                               const std::string& user) {
    std::vector<std::string> t = netrcTokens(text);
    std::optional<Login> fallback;
    size_t i = 0;
    while (i < t.size()) {
        if (t[i] == "macdef") {
            // Skips a macro definition up to the blank-line marker that netrcTokens adds, so its
            // body is never read as keywords.
            while (i < t.size() && t[i] != "\n")
                ++i;
            continue;
        }
        bool isDefault = t[i] == "default";
        if (t[i] != "machine" && !isDefault) {
            ++i;
            continue;
        }
        std::string name;
        // default has no machine name; for machine, the next token is the name.
        if (!isDefault && i + 1 < t.size()) name = t[++i];
        ++i;
        Login entry;
        bool hasPassword = false;
        // An entry runs until the next entry keyword, and unknown tokens are skipped one by one.
        while (i < t.size() && t[i] != "machine" && t[i] != "default" && t[i] != "macdef") {
            if (t[i] == "\n") {
                ++i;
                continue;
            }
            if ((t[i] == "login" || t[i] == "password" || t[i] == "account") && i + 1 < t.size()) {
                if (t[i] == "login") entry.user = t[i + 1];
                if (t[i] == "password") entry.password = t[i + 1], hasPassword = true;
                i += 2;
            } else {
                ++i;
            }
        }
        // An entry needs a password, and its login must equal the requested user when both are
        // known. Example: for user "ann", "machine m login bob password x" does not fit, but an
        // entry without a login does and takes "ann".
        bool fits = hasPassword && (user.empty() || entry.user.empty() || entry.user == user);
        if (!fits) continue;
        if (entry.user.empty()) entry.user = user;
        // The first fitting machine entry wins at once. Only the first fitting default entry is
        // kept, as a fallback used when no machine entry matches.
        if (!isDefault && name == machine) return entry;
        if (isDefault && !fallback) fallback = entry;
    }
    return fallback;
}

std::optional<Login> resolveLogin(const ServerConfig& server, const std::string& configPath,
                                  std::string& error) {
    Login login;
    login.user = server.user;
    // A password command takes precedence, and its failure ends the lookup without trying the
    // other sources.
    if (!server.passwordCommand.empty()) {
        auto pw = runPasswordCommand(server.passwordCommand, error);
        if (!pw) return std::nullopt;
        login.password = std::move(*pw);
        return login;
    }
    if (!server.password.empty()) {
        bool exists = false;
        // A password stored in the setup file is used only when that file is private to its owner.
        if (!privateFile(configPath, exists)) {
            error = configPath + " holds a password but others may read it (chmod 600 " +
                    configPath + ")";
            return std::nullopt;
        }
        login.password = server.password;
        return login;
    }
    const char* home = std::getenv("HOME");
    std::string netrc = std::string(home ? home : "") + "/.netrc";
    bool exists = false;
    bool isPrivate = privateFile(netrc, exists);
    if (exists) {
        std::ifstream in(netrc, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        auto found = findNetrc(text.str(), server.server, server.user);
        if (found) {
            // A matching netrc entry in a file others may read is refused. A file that gives no
            // match is ignored, whatever its permissions.
            if (!isPrivate) {
                error =
                    netrc + " holds a password but others may read it (chmod 600 " + netrc + ")";
                return std::nullopt;
            }
            return found;
        }
    }
    // With no password found, a named user is an error; with no user either, the empty login is
    // returned.
    if (!login.user.empty()) {
        error = "no password for " + login.user + " on " + server.server +
                " (password-command, password or ~/.netrc)";
        return std::nullopt;
    }
    return login;
}
