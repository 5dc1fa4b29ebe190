/*
 * Tests the sync.conf parser and the helpers around it. parseSyncConfig turns the text into
 * per-section settings, or returns nothing with an error naming the line. effectivePort and
 * smtpPort fill in the ports the text leaves out, and findNetrc looks up entries in netrc text.
 * resolveLogin takes a password from the setup, ~/.netrc or a command, and checks who may read
 * those files. parseMailState and mailStateText read and write the per-folder UID state, and the
 * LoginTest fixture points HOME at a temporary directory so that ~/.netrc is the test's own file.
 */
#include "sync/SyncConfig.h"
#include "sync/Credentials.h"
#include "sync/MailState.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(SyncConfigTest, ReadsAFullSetup) {
    std::string error;
    // Comment lines, blank lines and blanks around names and values are passed over. The folders
    // list is split at commas, each name is trimmed, and the empty last item is dropped.
    auto c = parseSyncConfig("# mine\n"
                             "[mail]\n"
                             "server = imap.example.org\n"
                             "security = starttls\n"
                             "user = me@example.org\n"
                             "password-command = pass show mail\n"
                             "folders = INBOX, Lists/kelvara ,\n"
                             "mark-seen = yes\n"
                             "\n"
                             "[news]\n"
                             "  server=news.example.org  \n"
                             "port = 8563\n"
                             "first-fetch = 50\n"
                             "max-per-fetch = 500\n"
                             "ca-file = /etc/my-ca.pem\n",
                             error);
    ASSERT_TRUE(c) << error;
    EXPECT_EQ(c->mail.server, "imap.example.org");
    EXPECT_EQ(c->mail.security, Security::starttls);
    // With starttls and no port given, the mail server gets 143.
    EXPECT_EQ(effectivePort(c->mail, true), 143);
    EXPECT_EQ(c->mail.passwordCommand, "pass show mail");
    EXPECT_EQ(c->mail.folders, (std::vector<std::string>{"INBOX", "Lists/kelvara"}));
    EXPECT_TRUE(c->mail.markSeen);
    EXPECT_EQ(c->news.server, "news.example.org");
    // [news] names no security, so it takes tls.
    EXPECT_EQ(c->news.security, Security::tls);
    EXPECT_EQ(effectivePort(c->news, false), 8563);
    EXPECT_EQ(c->news.firstFetch, 50u);
    EXPECT_EQ(c->news.maxPerFetch, 500u);
    EXPECT_EQ(c->news.caFile, "/etc/my-ca.pem");
    // [mail] names no first-fetch, so it keeps 200, while [news] set its own 50.
    EXPECT_EQ(c->mail.firstFetch, 200u); // the default
}

TEST(SyncConfigTest, ReadsHowRepliesLeave) {
    std::string error;
    // [send] holds the From line, and [smtp] may name a sendmail command, which is kept with its
    // arguments.
    auto c = parseSyncConfig("[send]\nfrom = Me Myself <me@example.org>\n"
                             "[smtp]\nserver = smtp.example.org\nsecurity = starttls\n"
                             "user = me@example.org\nsendmail = /usr/sbin/sendmail -oi\n",
                             error);
    ASSERT_TRUE(c) << error;
    EXPECT_EQ(c->send.from, "Me Myself <me@example.org>");
    EXPECT_EQ(c->smtp.server, "smtp.example.org");
    EXPECT_EQ(c->smtp.user, "me@example.org");
    EXPECT_EQ(c->smtp.sendmail, "/usr/sbin/sendmail -oi");
    // The submission ports unless the setup names one.
    for (auto [security, port] :
         {std::pair{Security::tls, 465}, {Security::starttls, 587}, {Security::none, 25}}) {
        c->smtp.security = security;
        EXPECT_EQ(smtpPort(c->smtp), port);
    }
    // A port named in the setup wins over the default for its security.
    c->smtp.port = 2525;
    EXPECT_EQ(smtpPort(c->smtp), 2525);
}

// The manual's example of a setup naming every key loads as printed.
TEST(SyncConfigTest, TheManualsExampleLoads) {
    // The page is found relative to this source file, two directories up, so the test does not
    // depend on the working directory.
    const fs::path page =
        fs::path(__FILE__).parent_path() / ".." / ".." / "sync" / "man" / "kelvara-sync.1.in";
    std::ifstream in(page);
    ASSERT_TRUE(in) << page;
    std::string line, example;
    bool inExamples = false, inBlock = false, found = false;
    // Stops after the first .nf/.fi block under EXAMPLES that mentions [mail]; an earlier block
    // without it is read and then dropped.
    while (std::getline(in, line) && !found) {
        // Every section heading sets inExamples afresh, so blocks under other sections are passed
        // over.
        if (line.starts_with(".SH")) inExamples = line == ".SH EXAMPLES";
        if (!inExamples) continue;
        if (line == ".nf") {
            inBlock = true;
            example.clear();
        } else if (line == ".fi") {
            inBlock = false;
            found = example.find("[mail]") != std::string::npos;
        } else if (inBlock) {
            // roff writes a minus as "\-", and u with umlaut as "\(:u".
            for (size_t at; (at = line.find("\\-")) != std::string::npos;)
                line.erase(at, 1);
            for (size_t at; (at = line.find("\\(:u")) != std::string::npos;)
                line.replace(at, 4, "\xc3\xbc");
            // Each unescaped line is added with its newline, so the example reads as a file would.
            example += line + "\n";
        }
    }
    ASSERT_TRUE(found) << "no sync.conf among the manual's examples";
    std::string error;
    auto c = parseSyncConfig(example, error);
    ASSERT_TRUE(c) << error << "\n" << example;
    EXPECT_EQ(c->mail.server, "imap.example.org");
    // A folder whose name holds a comma stays whole in the list.
    EXPECT_EQ(c->mail.folders,
              (std::vector<std::string>{"INBOX", "Lists/kelvara", "Entw\xc3\xbcrfe", "Doe, Jo"}));
    EXPECT_EQ(c->news.passwordCommand, "pass show news");
    EXPECT_EQ(c->smtp.server, "smtp.example.org");
    EXPECT_EQ(c->send.from, "Me Myself <me@example.org>");
}

TEST(SyncConfigTest, FaultsNameTheLine) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"[mail]\nserver = a\nport = 70000\n", "line 3: port must be a number 1-65535"},
        // Comments counted as lines, and a comment that leaves a bad value.
        {"# setup\n\n[mail] # mail\nserver = a # here\nport = # none\n",
         "line 5: port must be a number 1-65535"},
        {"[mail]\nserver = a\nsecurity = tls# no blank before it\n",
         "line 3: security must be tls, starttls or none"},
        {"[news]\nserver = a\n# \"\nuser = me\nuser = \"me\n",
         "line 5: a double quote is not closed (inside quotes, \\\" is a quote)"},
        {"[news]\nserver = a\nsecurity = starttls\n", "line 3: security must be tls or none"},
        {"[mail]\nserver = a\nfolder = INBOX\n", "line 3: unknown setting 'folder'"},
        {"server = a\n", "line 1: 'server' before any section"},
        {"[imap]\n", "line 1: unknown section [imap] (sections: [mail], [news], [smtp], [send])"},
        {"[smtp]\nserver = a\nsecurity = ssl\n", "line 3: security must be tls, starttls or none"},
        {"[news]\nserver = a\n[send]\nfrom = Me Myself\n", "line 4: from must hold an address"},
        {"[smtp]\nport = 25\n", "[smtp] names neither a server nor sendmail"},
        {"[mail]\nserver\n", "line 2: expected 'name = value'"},
        {"[mail]\nserver = a\nmark-seen = maybe\n", "line 3: mark-seen must be yes or no"},
        {"[mail]\nserver = a\nmax-per-fetch = 0\n",
         "line 3: max-per-fetch must be a number above 0"},
        {"[mail]\nuser = me\n", "[mail] names no server"},
        {"# nothing\n", "neither [mail], [news] nor [smtp] is set up"},
        {"[send]\nfrom = me@example.org\n", "neither [mail], [news] nor [smtp] is set up"},
    };
    for (const Case& c : cases) {
        std::string error;
        // The error text is compared whole, not searched.
        EXPECT_FALSE(parseSyncConfig(c.text, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(SyncConfigTest, NoCommentBecomesPartOfAValue) {
    // Each case is one line after "[news]\nserver = n\n[send]\n"; the value it gives.
    struct Case {
        const char* line;
        const char* password;
        const char* from;
    } cases[] = {
        {"password = secret # the news password", "secret", ""},
        {"password = secret\t# after a tab", "secret", ""},
        {"password = se#cret", "se#cret", ""}, // no blank before '#': part of the value
        {"password = secret#", "secret#", ""},
        {"password = # nothing", "", ""},            // the blank after '=' counts
        {"password = \"se #cret\"", "se #cret", ""}, // quoted: " #" kept
        {"password = \"se #cret\"  # and a comment", "se #cret", ""},
        {"password = \"#1\"", "#1", ""},
        {"password = \"say \\\"hi\\\" \\\\o/\"", "say \"hi\" \\o/", ""},
        {"password = \"  blanks kept  \"", "  blanks kept  ", ""},
        {"password = \"a\" \"b\"", "\"a\" \"b\"", ""}, // not one quoted value: as written
        {"password = a\\b # c", "a\\b", ""},           // a backslash outside quotes is a backslash
        {"from = \"Doe, John\" <j@example.org>   # the From", "", "\"Doe, John\" <j@example.org>"},
        {"from = \"Doe #1\" <j@example.org>", "", "\"Doe #1\" <j@example.org>"},
        {"from = \"\\\"Q\\\" <q@example.org>\"", "", "\"Q\" <q@example.org>"},
    };
    for (const Case& c : cases) {
        std::string text = "[news]\nserver = n\n[send]\n";
        // Password lines go under [news] alone, so from stays empty; from lines get a [send]
        // section.
        if (std::string_view(c.line).starts_with("password")) text = "[news]\nserver = n\n";
        std::string error;
        auto config = parseSyncConfig(text + c.line + "\n", error);
        ASSERT_TRUE(config) << c.line << ": " << error;
        EXPECT_EQ(config->news.password, c.password) << c.line;
        EXPECT_EQ(config->send.from, c.from) << c.line;
    }
    // Section lines and numbers with comments; the list of folders keeps its names.
    std::string error;
    // Comments after section lines, numbers and lists are dropped too, and the last folder loses
    // only its comment.
    auto config = parseSyncConfig("[mail]   # the mail server\n"
                                  "server = imap.example.org # mine\n"
                                  "folders = INBOX, Lists/kelvara # two\n"
                                  "first-fetch = 20 # a few\n"
                                  "[news] # news\n"
                                  "server = n\n"
                                  "newsrc = /n/.newsrc # not the default\n",
                                  error);
    ASSERT_TRUE(config) << error;
    EXPECT_EQ(config->mail.server, "imap.example.org");
    EXPECT_EQ(config->mail.folders, (std::vector<std::string>{"INBOX", "Lists/kelvara"}));
    EXPECT_EQ(config->mail.firstFetch, 20u);
    EXPECT_EQ(config->news.newsrc, "/n/.newsrc");
}

TEST(SyncConfigTest, AQuoteLeftOpenIsRefusedWithItsLine) {
    // What follows an open quote could be a comment or a part of the value: neither is guessed.
    for (const char* text : {
             "[news]\nserver = n\npassword = \"secret # comment\n",
             "[news]\nserver = n\npassword = se\"cret\n",
             "[news]\nserver = n\npassword = \"secret\\\"\n", // the last quote is escaped
             "[news]\nserver = n\n[send] \"\n",
         }) {
        std::string error;
        EXPECT_FALSE(parseSyncConfig(text, error)) << text;
        EXPECT_EQ(error, "line 3: a double quote is not closed (inside quotes, \\\" is a quote)")
            << text;
    }
}

TEST(SyncConfigTest, NetrcEntriesAreFoundByMachineAndLogin) {
    // macdef starts a macro whose body runs to the blank line, so "machine fake" inside it is no
    // entry. An entry may span two lines, and a quoted password keeps its blank.
    std::string netrc = "machine news.example.org login reader password \"two words\"\n"
                        "macdef init\ncd /pub\nmachine fake password no\n\n"
                        "machine imap.example.org\n  login a password pa\n"
                        "machine imap.example.org login b password pb\n"
                        "default login anon password guest\n";
    auto n = findNetrc(netrc, "news.example.org", "");
    ASSERT_TRUE(n);
    EXPECT_EQ(n->user, "reader");
    EXPECT_EQ(n->password, "two words");
    // Two entries name imap.example.org, and the login chooses the second.
    auto b = findNetrc(netrc, "imap.example.org", "b");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->password, "pb");
    // The macro body is no entry; an unknown machine gets the default.
    auto f = findNetrc(netrc, "fake", "");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->user, "anon");
    // With no matching machine and no default line, nothing is found.
    EXPECT_FALSE(findNetrc("machine x login a password p\n", "y", ""));
}

struct LoginTest : ::testing::Test {
    void SetUp() override {
        // The directory is named by process ID. HOME is pointed at it, so the .netrc written there
        // is the one resolveLogin reads.
        dir = fs::temp_directory_path() / ("sync-login-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        const char* h = std::getenv("HOME");
        oldHome = h ? h : "";
        setenv("HOME", dir.c_str(), 1);
        config = (dir / "sync.conf").string();
        // The setup file only needs to exist; these tests vary its mode.
        std::ofstream(config) << "x";
    }
    void TearDown() override {
        setenv("HOME", oldHome.c_str(), 1);
        fs::remove_all(dir);
    }
    fs::path dir;
    std::string oldHome, config;
};

TEST_F(LoginTest, APasswordInAFileOthersCanReadIsRefused) {
    ServerConfig s;
    s.server = "imap.example.org";
    s.user = "me";
    s.password = "secret-in-file";
    std::string error;
    // A password written in the setup is refused while others can read the file, and the error
    // says why without repeating the password.
    chmod(config.c_str(), 0644);
    EXPECT_FALSE(resolveLogin(s, config, error));
    EXPECT_NE(error.find("others may read it"), std::string::npos);
    EXPECT_EQ(error.find("secret-in-file"), std::string::npos);
    chmod(config.c_str(), 0600);
    auto login = resolveLogin(s, config, error);
    ASSERT_TRUE(login) << error;
    EXPECT_EQ(login->password, "secret-in-file");

    // ~/.netrc likewise.
    s.password.clear();
    std::string netrc = (dir / ".netrc").string();
    std::ofstream(netrc) << "machine imap.example.org login me password from-netrc\n";
    // Group read alone, mode 0640, is enough to refuse the .netrc.
    chmod(netrc.c_str(), 0640);
    // With the setup's password cleared, the password comes from ~/.netrc, matched by server and
    // user.
    EXPECT_FALSE(resolveLogin(s, config, error));
    chmod(netrc.c_str(), 0600);
    login = resolveLogin(s, config, error);
    ASSERT_TRUE(login) << error;
    EXPECT_EQ(login->password, "from-netrc");
}

TEST_F(LoginTest, APasswordCommandGivesItsFirstLineAndAFailureIsReported) {
    ServerConfig s;
    s.server = "imap.example.org";
    s.user = "me";
    // printf writes two lines, and only the first, without its newline, becomes the password.
    s.passwordCommand = "printf 'from command\\nsecond line\\n'";
    std::string error;
    auto login = resolveLogin(s, config, error);
    ASSERT_TRUE(login) << error;
    EXPECT_EQ(login->password, "from command");
    // The command's output stays out of the error, which gives only the exit status.
    s.passwordCommand = "echo leaked; exit 3";
    EXPECT_FALSE(resolveLogin(s, config, error));
    EXPECT_EQ(error, "password-command failed (exit 3)");
    // No password anywhere for a user: said so, not sent empty.
    s.passwordCommand.clear();
    // With no password, no command and no .netrc, resolveLogin fails rather than logging in with
    // an empty password.
    EXPECT_FALSE(resolveLogin(s, config, error));
    EXPECT_NE(error.find("no password for me"), std::string::npos);
}

TEST(MailStateTest, RoundTripsAndPassesOverBadLines) {
    // Each line holds UID validity, last UID and folder name, split at the first two tabs, so a
    // name keeps any further tab. The non-number line and the number refused as too big are passed
    // over, leaving two folders.
    MailState s = parseMailState("kelvara-sync mail state 1\n"
                                 "17\t42\tINBOX\n"
                                 "x\t1\tBad\n"
                                 "5\t99999999999\tTooBig\n"
                                 "3\t7\tLists/with tab\tinside\n");
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s["INBOX"].uidValidity, 17u);
    EXPECT_EQ(s["INBOX"].lastUid, 42u);
    EXPECT_EQ(s["Lists/with tab\tinside"].lastUid, 7u);
    // Writing the state and reading it back gives the same map, including the name that holds a
    // tab.
    EXPECT_EQ(parseMailState(mailStateText(s)), s);
}
