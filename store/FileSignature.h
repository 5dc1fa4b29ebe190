// The signature at the head of every binary file of the program's own (setup, packet state,
// bookmark and picklist files). A file is accepted when its first 31 bytes match; the version
// number at the end is not compared, so files of other versions still load.
#pragma once

#include <cstddef>
#include <cstring>

constexpr char FileSignature[] = "Kelvara Offline Reader Version 1.00";
constexpr size_t fileSignatureSize = 35;
constexpr size_t fileSignatureCompared = 31;
static_assert(sizeof(FileSignature) == fileSignatureSize + 1);

inline bool signatureMatches(const char* bytes, size_t length) {
    return length >= fileSignatureCompared &&
           std::memcmp(bytes, FileSignature, fileSignatureCompared) == 0;
}
