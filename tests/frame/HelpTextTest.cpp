#include "ui/HelpFile.h"
#include "ui/platform/ScreenCell.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

namespace {

// Every help context a window, dialog, control or menu item of the program carries; radio
// buttons add their index to their group's first context.
std::vector<uint16_t> reachableContexts() {
    std::vector<uint16_t> out = {0};
    const std::pair<int, int> ranges[] = {
        {1000, 1000}, {1002, 1008}, {1010, 1010}, {1012, 1018}, {1020, 1023}, {1025, 1032},
        {1034, 1034}, {1036, 1041}, {1043, 1047}, {1049, 1058}, {1060, 1096},
    };
    for (auto [from, to] : ranges)
        for (int c = from; c <= to; ++c)
            out.push_back(static_cast<uint16_t>(c));
    return out;
}

// The viewer of the help window is 46 columns wide.
constexpr int kHelpViewerWidth = 46;

TEST(HelpTextTest, EveryReachableContextHasATopicThatFitsTheHelpWindow) {
    THelpFile help(KELVARA_HELP_FILE);
    ASSERT_TRUE(help.isValid()) << help.errorText();

    std::vector<uint16_t> pending = reachableContexts();
    for (uint16_t c : pending)
        EXPECT_TRUE(help.hasTopic(c)) << "no topic for help context " << c;

    // Every topic reachable from them, through cross-references too: no line kept as it stands
    // is wider than the help window, and every topic says something.
    std::set<uint16_t> seen;
    while (!pending.empty()) {
        uint16_t c = pending.back();
        pending.pop_back();
        if (!seen.insert(c).second || !help.hasTopic(c)) continue;
        std::unique_ptr<THelpTopic> topic(help.getTopic(c));
        EXPECT_GE(topic->getParagraphs().size(), 2u) << "topic of context " << c;
        for (const auto& p : topic->getParagraphs()) {
            if (!p.wrap) {
                EXPECT_LE(textWidth(p.text), kHelpViewerWidth)
                    << "context " << c << ": \"" << p.text << "\"";
            }
        }
        for (const auto& r : topic->getCrossRefs())
            pending.push_back(r.ref);
    }
}

} // namespace
