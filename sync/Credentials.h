// Where a server's password comes from: the setup's password-command, the password in the setup
// file (only while no one else can read that file), or ~/.netrc. A password is only ever handed
// to the protocol library, never printed.
#pragma once

#include "sync/SyncConfig.h"

#include <optional>
#include <string>
#include <string_view>

struct Login {
    std::string user; // empty: no login
    std::string password;
};

// The login and password of 'machine' in the text of a .netrc file ("machine M login L password
// P", "default ..."; macdef bodies skipped). When 'user' is not empty only an entry with that
// login (or none) fits.
std::optional<Login> findNetrc(std::string_view text, const std::string& machine,
                               const std::string& user);

// The login for a server of the setup read from 'configPath'. Empty user and no password
// anywhere: no login. A fault (the command failed, the file is readable by others, a user
// without a password) gives nullopt with 'error' set.
std::optional<Login> resolveLogin(const ServerConfig& server, const std::string& configPath,
                                  std::string& error);
