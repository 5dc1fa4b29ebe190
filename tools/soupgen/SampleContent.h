// The sample packet: areas of every message-file kind holding news and mail that read like the
// real thing (threads with quotes and References, signatures, 8-bit and UTF-8 text).
#pragma once

#include "tools/soupgen/SoupWriter.h"

#include <cstddef>
#include <vector>

namespace soupgen {

size_t sampleAreaCount();

// One area of the sample packet with its messages in file order (oldest first). Round 0 is the
// sample packet itself; every further round is the same conversations held again a week later
// per round, with dates and message-IDs of their own, so that packets of any size can be made of
// realistic messages. The same arguments always give the same bytes.
Area sampleArea(size_t index, unsigned round = 0);

// All areas of round 0.
std::vector<Area> samplePacket();

} // namespace soupgen
