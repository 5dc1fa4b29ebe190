// The entries of a reply archive as Kelvara packs it: REPLIES names each message file and whether
// it holds news or mail; a message file is a run of entries, each a 4-byte length (most
// significant byte first) and that many bytes. An archive that does not read so is refused
// whole, so that nothing of a damaged packing leaves the machine.
#pragma once

#include "sys/ZipDirectory.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

enum class ReplyKind { news, mail };

struct ReplyEntry {
    ReplyKind kind = ReplyKind::mail;
    std::string file;  // the message file as REPLIES names it, e.g. "R1.MSG"
    size_t number = 0; // its place in the file, from 1
    std::string bytes; // the entry as packed
};

// The entries of the reply list 'replies' and the message files 'files' (keyed by the name in
// capitals), in the order of the list and of each file. False with 'fault' naming the damage.
bool parseReplyEntries(std::string_view replies, const std::map<std::string, std::string>& files,
                       std::vector<ReplyEntry>& entries, std::string& fault);

// Far beyond any reply file Kelvara writes (text typed in an editor), and all of an archive's
// reply files together: an archive whose directory states more is refused before anything is
// unpacked, and no member is unpacked past what the directory states.
constexpr uint64_t maxReplyFileSize = 64 << 20;
constexpr uint64_t maxReplyArchiveSize = 128 << 20;

// The members of the archive's directory that are unpacked at all: plain files with plain names
// (others are passed over). False with 'fault' set when one of them is encrypted, larger than
// maxReplyFileSize, or named like another but for the letter case.
bool chooseReplyMembers(const std::vector<ZipEntry>& members, std::vector<ZipEntry>& chosen,
                        std::string& fault);

// The message files the reply list names ("R0.MSG", in capitals), each once, in order.
std::vector<std::string> replyListFiles(std::string_view replies);

// Unpacks REPLIES and the message files it names, one at a time, into a private directory made
// inside 'scratchParent' (plain files with plain names only; nothing is written elsewhere and the
// directory goes again) and parses them.
// False with 'fault' naming what is wrong.
bool readReplyArchive(const std::string& archive, const std::string& scratchParent,
                      std::vector<ReplyEntry>& entries, std::string& fault);
