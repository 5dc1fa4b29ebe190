// IMAP folder names as the server spells them (modified UTF-7: printable ASCII stands for
// itself, "&-" for '&', and anything else as UTF-16 in a base64 run "&...-" with ',' for '/')
// and as the user sees and writes them (UTF-8).
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The server's spelling of a name written in UTF-8; nullopt when 'name' is not UTF-8.
std::optional<std::string> encodeFolderName(std::string_view name);

// The name as the user sees it; nullopt when 'name' is not well-formed modified UTF-7 (raw
// 8-bit bytes, a run left open, bits left over, a lone surrogate, or printable ASCII in a run).
std::optional<std::string> decodeFolderName(std::string_view name);

// Whether 'name' is INBOX, which IMAP knows in any letter case.
bool isInbox(std::string_view name);

// A folder named in the setup as the server spells it: modified UTF-7, and INBOX in capitals.
std::string serverFolderName(const std::string& name);
// A folder as the server spells it as the user sees it: decoded, or as it stands when it is no
// modified UTF-7 (a server that sends UTF-8 or other bytes).
std::string shownFolderName(const std::string& server);
