/*
 * Makes benchmark files from the sample generator. SampleMessages keeps a batch of one sample
 * area, or of every area, for the current round and hands the messages out in order. When the
 * batch runs out it refills from the next round and enlarges the bodies if asked. writeMessageFile
 * drains the source into a MessageFileWriter, and writeBookmarkFile writes the signature followed
 * by one mark byte per message.
 */
#include "bench/BenchPackets.h"

#include "store/AreaList.h"
#include "store/FileSignature.h"
#include "tools/soupgen/SampleContent.h"

#include <cstdio>

namespace bench {

SampleMessages::SampleMessages(size_t area, unsigned bodyScale)
    : area_(area), scale_(bodyScale < 1 ? 1 : bodyScale) {}

void SampleMessages::refill() {
    batch_.clear();
    pos_ = 0;
    // Rounds that give no message for the chosen area are skipped; round_ advances each time.
    while (batch_.empty()) {
        for (size_t i = 0; i < soupgen::sampleAreaCount(); ++i) {
            if (area_ != allSampleAreas && i != area_) continue;
            for (auto& m : soupgen::sampleArea(i, round_).messages)
                batch_.push_back(std::move(m));
        }
        ++round_;
    }
    if (scale_ == 1) return;
    for (auto& m : batch_) {
        std::string one = m.body;
        // A trailing newline keeps the copies from running into one another.
        if (!one.empty() && one.back() != '\n') one += '\n';
        std::string body;
        for (unsigned k = 1; k < scale_; ++k)
            body += one;
        // scale_ - 1 copies come before the body itself; with scale 3 and body "hi", the result is
        // "hi\nhi\nhi".
        m.body = body + m.body;
        // The Lines header is recounted to match the longer body.
        for (auto& line : m.header)
            if (line.rfind("Lines: ", 0) == 0)
                line = "Lines: " + std::to_string(soupgen::countLines(m.body));
    }
}

const soupgen::Message& SampleMessages::next() {
    if (pos_ >= batch_.size()) refill();
    return batch_[pos_++];
}

uint64_t writeMessageFile(const std::string& path, char kind, SampleMessages& source, size_t count,
                          std::string& error) {
    soupgen::MessageFileWriter writer;
    if (!writer.open(path, kind)) {
        error = writer.error();
        return 0;
    }
    // The first failed add ends the write with 0, and the partly written file is left in place.
    for (size_t i = 0; i < count; ++i)
        if (!writer.add(source.next())) {
            error = writer.error();
            return 0;
        }
    // The byte count is read before close.
    uint64_t bytes = writer.bytes();
    if (!writer.close()) {
        error = writer.error();
        return 0;
    }
    return bytes;
}

bool writeBookmarkFile(const std::string& path, size_t count) {
    std::string bytes(FileSignature, fileSignatureSize);
    for (size_t i = 0; i < count; ++i)
        bytes += static_cast<char>((i % 3 == 0 ? msgRead : 0) | (i % 50 == 0 ? msgSaved : 0));
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose is checked too, so a failure to flush buffered bytes also returns false.
    return std::fclose(f) == 0 && ok;
}

} // namespace bench
