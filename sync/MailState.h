// What was fetched from each IMAP folder: the folder's UIDVALIDITY and the highest UID taken.
// Kept in a small text file beside the setup ("kelvara-sync mail state 1", then one line per
// folder: UIDVALIDITY, tab, last UID, tab, folder name).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

struct FolderState {
    uint32_t uidValidity = 0;
    uint32_t lastUid = 0;
    bool operator==(const FolderState&) const = default;
};

using MailState = std::map<std::string, FolderState>;

// Lines that do not read are passed over (the folder is then fetched as new).
MailState parseMailState(std::string_view text);
std::string mailStateText(const MailState& state);
