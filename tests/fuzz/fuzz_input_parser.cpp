// Feeds random bytes to the terminal input parser, whole and cut into pieces at places the input
// chooses: the events must be the same however the bytes arrive (a terminal delivers them in any
// pieces), and after the Esc timeout nothing may stay held.
#include "tests/fuzz/FuzzSupport.h"
#include "ui/platform/InputParser.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {
using fuzz::check;

struct Seen {
    uint16_t what = 0, keyCode = 0, state = 0;
    std::string text;
    int x = 0, y = 0, wheel = 0;
    uint8_t buttons = 0;
    bool operator==(const Seen&) const = default;
};

std::vector<Seen> drain(TInputParser& p) {
    std::vector<Seen> out;
    TEvent ev;
    while (p.take(ev)) {
        Seen s;
        s.what = ev.what;
        if (ev.what == evKeyDown) {
            s.keyCode = ev.keyDown.keyCode;
            s.state = ev.keyDown.controlKeyState;
            check(ev.keyDown.textLength <= 4);
            s.text.assign(ev.keyDown.text, ev.keyDown.textLength);
        } else {
            s.x = ev.mouse.where.x;
            s.y = ev.mouse.where.y;
            s.buttons = ev.mouse.buttons;
            s.wheel = ev.mouse.wheel;
            s.state = ev.mouse.controlKeyState;
            // Screen cells: a report never places the mouse before the first one.
            check(s.x >= 0 && s.y >= 0);
        }
        out.push_back(s);
    }
    return out;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte chooses the largest piece; the rest is the terminal's output.
    const size_t piece = data[0] % 16 + 1;
    std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    TInputParser whole;
    whole.feed(bytes);
    std::vector<Seen> a = drain(whole);
    whole.timeout();
    check(!whole.hasPending());
    std::vector<Seen> tail = drain(whole);
    a.insert(a.end(), tail.begin(), tail.end());

    TInputParser cut;
    std::vector<Seen> b;
    for (size_t at = 0, k = 0; at < bytes.size(); ++k) {
        size_t n = std::min(bytes.size() - at, k % piece + 1);
        cut.feed(bytes.substr(at, n));
        at += n;
        std::vector<Seen> got = drain(cut);
        b.insert(b.end(), got.begin(), got.end());
    }
    cut.timeout();
    check(!cut.hasPending());
    std::vector<Seen> rest = drain(cut);
    b.insert(b.end(), rest.begin(), rest.end());
    check(a == b);
    return 0;
}
