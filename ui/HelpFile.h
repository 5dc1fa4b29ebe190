// THelpFile: reads a compiled help file (the format is described in HelpFile.cpp) and gives the
// topic of a help context.
#pragma once

#include "ui/HelpTopic.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// Shared with the help compiler.
constexpr char helpSignature[6] = {'U', 'I', 'H', 'E', 'L', 'P'};
constexpr uint16_t helpVersion = 1;
constexpr uint32_t helpHeaderSize = 24;
// Larger files are refused rather than read into memory.
constexpr uint32_t helpMaxFileSize = 16 * 1024 * 1024;

class THelpFile {
  public:
    THelpFile() = default;
    // Opens and checks the file; see isValid() and errorText().
    explicit THelpFile(const std::string& path);

    // Reads a help file, replacing what was loaded; false (and errorText() says why) when the
    // file cannot be read or is not a sound help file, which then holds no topics.
    bool open(const std::string& path);
    // The same from the bytes of a help file.
    bool loadBytes(std::string_view bytes);

    bool isValid() const { return valid; }
    const std::string& errorText() const { return error; }

    bool hasTopic(uint16_t context) const { return topicOf.count(context) != 0; }
    // A new copy of the topic of 'context', or invalidTopic() when it has none; the caller owns
    // it (a help viewer deletes its topic).
    THelpTopic* getTopic(uint16_t context) const;
    // A new topic saying that there is no help for the context.
    static THelpTopic* invalidTopic();

  private:
    bool fail(const std::string& why);

    std::vector<THelpTopic> topics;
    std::map<uint16_t, size_t> topicOf; // context -> index in 'topics'
    bool valid = false;
    std::string error = "no help file";
    std::string name = "help file";
};
