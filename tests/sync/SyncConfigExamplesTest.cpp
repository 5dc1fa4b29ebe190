// The examples of sync.conf that users copy: every one the README prints, and the example file
// installed with the documentation, must load as they stand, and no comment may end up in a value.
#include "sync/SyncConfig.h"
#include "sys/WholeFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string sourceFile(const std::string& name) {
    std::string text;
    EXPECT_TRUE(readWholeFile(std::string(KELVARA_SOURCE_DIR) + "/" + name, text)) << name;
    return text;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t p = 0;
    while (p < text.size()) {
        size_t end = text.find('\n', p);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(p, end - p));
        p = end + 1;
    }
    return out;
}

size_t indentOf(const std::string& line) {
    return line.find_first_not_of(' ');
}

bool startsSetup(const std::string& text) {
    for (const char* start : {"[mail]", "[news]", "[smtp]", "[send]", "# kelvara-sync setup"})
        if (text.starts_with(start)) return true;
    return false;
}

// The indented blocks of the Markdown text that begin with a section or the setup's heading
// comment, their indent taken off: a block runs while its lines are empty or indented as deep
// as its first one.
std::vector<std::string> setupBlocks(const std::string& markdown) {
    std::vector<std::string> blocks;
    std::vector<std::string> all = lines(markdown);
    for (size_t i = 0; i < all.size(); ++i) {
        size_t indent = indentOf(all[i]);
        bool afterBlank = i > 0 && indentOf(all[i - 1]) == std::string::npos;
        if (indent == std::string::npos || indent < 4 || !afterBlank ||
            !startsSetup(all[i].substr(indent)))
            continue;
        std::string block;
        size_t j = i;
        for (; j < all.size(); ++j) {
            size_t in = indentOf(all[j]);
            if (in != std::string::npos && in < indent) break;
            block += (in == std::string::npos ? "" : all[j].substr(indent)) + "\n";
        }
        while (block.ends_with("\n\n"))
            block.pop_back();
        blocks.push_back(block);
        i = j - 1;
    }
    return blocks;
}

// Every text value of the setup: none may hold a '#'.
void expectNoComment(const SyncConfig& c, const std::string& block) {
    std::vector<const std::string*> values = {&c.send.from, &c.news.newsrc, &c.smtp.sendmail};
    for (const ServerConfig* s :
         {static_cast<const ServerConfig*>(&c.mail), static_cast<const ServerConfig*>(&c.news),
          static_cast<const ServerConfig*>(&c.smtp)})
        for (const std::string* v :
             {&s->server, &s->user, &s->password, &s->passwordCommand, &s->caFile})
            values.push_back(v);
    for (const std::string& folder : c.mail.folders)
        values.push_back(&folder);
    for (const std::string* v : values)
        EXPECT_EQ(v->find('#'), std::string::npos) << "'" << *v << "' in\n" << block;
}

} // namespace

TEST(SyncConfigExamplesTest, EveryExampleOfTheReadmeLoadsAsPrinted) {
    std::vector<std::string> blocks = setupBlocks(sourceFile("README.md"));
    // The short one of the first steps and the full one.
    ASSERT_GE(blocks.size(), 2u);
    bool full = false;
    for (const std::string& block : blocks) {
        std::string error;
        auto config = parseSyncConfig(block, error);
        ASSERT_TRUE(config) << error << " in\n" << block;
        expectNoComment(*config, block);
        if (!block.starts_with("# kelvara-sync setup")) continue;
        full = true;
        // Every section, and the keys whose comments were once taken into their values.
        EXPECT_TRUE(config->mail.present && config->news.present && config->smtp.present);
        EXPECT_EQ(config->news.newsrc, expandHome("~/.newsrc"));
        EXPECT_EQ(config->send.from, "Me Myself <me@example.org>");
        EXPECT_EQ(config->smtp.user, "me@example.org");
        EXPECT_EQ(config->mail.security, Security::tls);
        EXPECT_EQ(config->smtp.security, Security::starttls);
        EXPECT_EQ(config->mail.maxPerFetch, 1000u);
        EXPECT_EQ(config->mail.folders, (std::vector<std::string>{"INBOX", "Lists/kelvara",
                                                                  "Entw\xc3\xbcrfe", "Doe, Jo"}));
    }
    EXPECT_TRUE(full) << "no block starting with '# kelvara-sync setup'";
}

TEST(SyncConfigExamplesTest, TheInstalledExampleIsTheReadmesFullOne) {
    std::string example = sourceFile("sync/sync.conf.example");
    std::string error;
    auto config = parseSyncConfig(example, error);
    ASSERT_TRUE(config) << error;
    expectNoComment(*config, example);
    bool same = false;
    for (const std::string& block : setupBlocks(sourceFile("README.md")))
        same = same || block == example;
    EXPECT_TRUE(same) << "sync/sync.conf.example differs from the README's full example";
}
