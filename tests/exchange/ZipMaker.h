// Writes small ZIP archives entry by entry, with any name and any Unix file kind, so that tests
// can make the packets a hostile host could send (the real zip refuses to make most of them).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace repliestest {

struct ZipMember {
    std::string name;
    std::string data;        // a link's target for a symbolic link
    uint32_t mode = 0100644; // Unix mode: 0100644 a file, 0120777 a link, 040755 a directory
};

inline uint32_t crc32Of(const std::string& data) {
    uint32_t crc = 0xFFFFFFFF;
    for (unsigned char c : data) {
        crc ^= c;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

// The archive's bytes: every member stored (not compressed), made on Unix.
inline std::string makeZip(const std::vector<ZipMember>& members) {
    auto put16 = [](std::string& s, uint32_t v) {
        s += static_cast<char>(v & 0xFF);
        s += static_cast<char>((v >> 8) & 0xFF);
    };
    auto put32 = [&](std::string& s, uint32_t v) {
        put16(s, v & 0xFFFF);
        put16(s, v >> 16);
    };
    std::string out, central;
    for (const ZipMember& m : members) {
        auto offset = static_cast<uint32_t>(out.size());
        uint32_t crc = crc32Of(m.data);
        auto size = static_cast<uint32_t>(m.data.size());
        put32(out, 0x04034b50);
        put16(out, 10);   // version needed
        put16(out, 0);    // flags
        put16(out, 0);    // stored
        put16(out, 0);    // time
        put16(out, 0x21); // date: 1980-01-01
        put32(out, crc);
        put32(out, size);
        put32(out, size);
        put16(out, static_cast<uint32_t>(m.name.size()));
        put16(out, 0);
        out += m.name + m.data;

        put32(central, 0x02014b50);
        put16(central, 0x031E); // made by Unix, version 3.0
        put16(central, 10);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0x21);
        put32(central, crc);
        put32(central, size);
        put32(central, size);
        put16(central, static_cast<uint32_t>(m.name.size()));
        put16(central, 0); // extra
        put16(central, 0); // comment
        put16(central, 0); // disk
        put16(central, 0); // internal attributes
        put32(central, m.mode << 16);
        put32(central, offset);
        central += m.name;
    }
    auto start = static_cast<uint32_t>(out.size());
    out += central;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<uint32_t>(members.size()));
    put16(out, static_cast<uint32_t>(members.size()));
    put32(out, static_cast<uint32_t>(central.size()));
    put32(out, start);
    put16(out, 0);
    return out;
}

} // namespace repliestest
