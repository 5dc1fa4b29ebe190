// The record of the last packing: which archive the reply files went into, and each file's name,
// size and modification time then. It lets the reply files be dropped only when they are exactly
// what left with an archive. Kept as KELVARA.PKD beside the reply files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ReplyFileStamp {
    std::string name; // as the work directory spells it
    uint64_t size = 0;
    int64_t seconds = 0;
    uint32_t nanoseconds = 0;

    bool operator==(const ReplyFileStamp&) const = default;
};

struct PackedReplies {
    std::string archive; // absolute path
    std::vector<ReplyFileStamp> files;
};

// The stamps of the reply files (REPLIES, R0.MSG, R1.MSG, R2.MSG) that exist in 'workDir'.
std::vector<ReplyFileStamp> replyFileStamps(const std::string& workDir);

std::string packedRecordPath(const std::string& workDir);
// Rewrites the record whole; false when it could not be written (the old one is then intact).
bool writePackedRecord(const std::string& workDir, const PackedReplies& record);
// False when there is no record or it cannot be read as one.
bool readPackedRecord(const std::string& workDir, PackedReplies& record);
void removePackedRecord(const std::string& workDir);
