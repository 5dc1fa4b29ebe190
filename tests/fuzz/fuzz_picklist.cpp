// Feeds random bytes to the picklist reader, plain and newsgroup kind, and checks that what is
// read survives being written and read again unchanged.
#include "store/PickList.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {
std::vector<std::string> texts(TPickList& list) {
    std::vector<std::string> out;
    for (ccIndex i = 0; i < list.getCount(); ++i)
        out.push_back(list.itemText(i));
    return out;
}

template <class List> void roundTrip(std::string_view bytes) {
    // An empty path cannot be opened: the lists start empty and never show a message.
    List list("");
    if (!list.readFrom(bytes)) return;
    std::string written = list.fileContents();
    List again("");
    if (!again.readFrom(written) || texts(again) != texts(list) || again.fileContents() != written)
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    roundTrip<TPickList>(bytes);
    roundTrip<TGroupPickList>(bytes);
    return 0;
}
