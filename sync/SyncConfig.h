// The setup of kelvara-sync (sync.conf): the mail and news servers, how to reach them, how much
// to take, and how replies leave (the From of replies, the SMTP server or sendmail). Parsing is
// separate from reading the file so that tests can feed it text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class Security { tls, starttls, none };

struct ServerConfig {
    bool present = false; // the section was in the file
    std::string server;
    uint16_t port = 0; // 0: the default for the security
    Security security = Security::tls;
    std::string user;
    std::string password;        // from the file itself
    std::string passwordCommand; // run by /bin/sh; its first output line is the password
    std::string caFile;          // empty: the system's certificate store
    uint64_t firstFetch = 200;   // taken from a group or folder not fetched before (newest)
    uint64_t maxPerFetch = 1000; // at most this many per group or folder in one fetch
    int timeoutSeconds = 60;
    // A larger message is passed over (left on the server); it also bounds the memory an answer
    // may take.
    uint64_t maxMessageSize = 100 * 1024 * 1024;
};

struct MailConfig : ServerConfig {
    std::vector<std::string> folders{"INBOX"};
    bool markSeen = false;
    std::string sentFolder; // empty: no copy of sent mail kept on the server
};

struct NewsConfig : ServerConfig {
    std::string newsrc; // empty: "newsrc" beside the setup file
};

struct SmtpConfig : ServerConfig {
    std::string sendmail; // a program and its arguments, split at blanks; used instead of server
};

struct SendConfig {
    std::string from; // the From of replies that have none; its domain names their Message-IDs
};

struct SyncConfig {
    MailConfig mail;
    NewsConfig news;
    SmtpConfig smtp;
    SendConfig send;
};

// Parses the text of a setup file. On a fault, 'error' gets "line N: what" (or just what, for
// the file as a whole) and nothing is returned.
std::optional<SyncConfig> parseSyncConfig(std::string_view text, std::string& error);

// The default place of the setup: $XDG_CONFIG_HOME/kelvara/sync.conf, else
// $HOME/.config/kelvara/sync.conf.
std::string defaultConfigPath();

// "~/x" with $HOME put in; any other path unchanged.
std::string expandHome(const std::string& path);

// The port used for the server: the configured one, else 993/143 (IMAP) or 563/119 (NNTP).
uint16_t effectivePort(const ServerConfig& server, bool imap);
// The same for the SMTP server: 465 with tls, 587 with starttls, 25 with none.
uint16_t smtpPort(const ServerConfig& server);
