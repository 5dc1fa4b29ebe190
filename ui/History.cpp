/*
 * Keeps every history list in one deque shared by all ids, with the oldest entry at the front,
 * bounded by historySize bytes of entry cost. historyAdd removes an equal entry of the same id,
 * drops entries from the front, whatever their id, until the new one fits, and appends it. Readers
 * walk from the back, so index 0 is the newest. used recomputes the total on each call.
 */
#include "ui/History.h"

#include <algorithm>
#include <deque>

size_t historySize = 1024;

namespace {
struct Entry {
    uint8_t id;
    std::string text;
};

constexpr size_t kEntryOverhead = 2;

size_t cost(const Entry& e) {
    return e.text.size() + kEntryOverhead;
}

// All lists in one sequence, oldest first: the order in which entries give way.
std::deque<Entry>& store() {
    static std::deque<Entry> entries;
    return entries;
}

size_t used() {
    size_t total = 0;
    for (const Entry& e : store())
        total += cost(e);
    return total;
}
} // namespace

void historyAdd(uint8_t id, const std::string& text) {
    if (text.empty()) return;
    auto& entries = store();
    auto same = std::find_if(entries.begin(), entries.end(),
                             [&](const Entry& e) { return e.id == id && e.text == text; });
    if (same != entries.end()) entries.erase(same);
    Entry entry{id, text};
    // An oversized entry is dropped without evicting anything.
    if (cost(entry) > historySize) return;
    size_t total = used() + cost(entry);
    // Example: bound 10, entries "abc" (5) and "de" (4) use 9; adding "fg" (4) gives 13, so "abc"
    // goes and 8 remains.
    while (total > historySize && !entries.empty()) {
        total -= cost(entries.front());
        entries.pop_front();
    }
    entries.push_back(std::move(entry));
}

int historyCount(uint8_t id) {
    return static_cast<int>(
        std::count_if(store().begin(), store().end(), [id](const Entry& e) { return e.id == id; }));
}

std::string historyStr(uint8_t id, int index) {
    if (index < 0) return {};
    const auto& entries = store();
    // Walks newest to oldest, counting down index only on entries of this id.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (it->id != id) continue;
        if (index-- == 0) return it->text;
    }
    return {};
}

void clearHistory() {
    store().clear();
}

size_t historyUsed() {
    return used();
}
