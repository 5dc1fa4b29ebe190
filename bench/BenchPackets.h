// Message files of any size for the benchmarks, made of the sample packet's conversations
// (soupgen), so that headers and bodies look like real news and mail.
#pragma once

#include "tools/soupgen/SoupWriter.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// Stands for "every sample area" where an area index is asked for.
constexpr size_t allSampleAreas = static_cast<size_t>(-1);

// The messages of one sample area round after round, or of every sample area (each round's
// areas one after another), without end. With a body scale above 1 each body is repeated that
// many times and its Lines header made to match: the same messages, more bytes.
class SampleMessages {
  public:
    explicit SampleMessages(size_t area, unsigned bodyScale = 1);
    const soupgen::Message& next();

  private:
    void refill();

    size_t area_;
    unsigned scale_;
    unsigned round_ = 0;
    std::vector<soupgen::Message> batch_;
    size_t pos_ = 0;
};

// Writes 'count' messages of the source into a message file of the kind (its first letter);
// the bytes written, or 0 with 'error' set.
uint64_t writeMessageFile(const std::string& path, char kind, SampleMessages& source, size_t count,
                          std::string& error);

// A bookmark file for 'count' messages: the signature, then one mark byte per message, every
// third one read and every fiftieth saved, as after some reading.
bool writeBookmarkFile(const std::string& path, size_t count);

} // namespace bench
