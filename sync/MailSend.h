// Sending mail: by SMTP through libetpan (implicit TLS, or STARTTLS, or plain; AUTH when the setup
// names a user; the certificate checked as for fetching), or by handing each message to the
// local sendmail program of the setup. The SMTP connection is opened with the first message and
// not again once it broke off.
#pragma once

#include "sync/Credentials.h"
#include "sync/Delivery.h"
#include "sync/Progress.h"
#include "sync/SyncConfig.h"

#include <string>
#include <vector>

struct mailsmtp;

class MailSender {
  public:
    MailSender(const SmtpConfig& config, const Login& login, std::string envelopeFrom,
               Progress& progress)
        : config_(config), login_(login), envelopeFrom_(std::move(envelopeFrom)),
          progress_(progress) {}
    ~MailSender();
    MailSender(const MailSender&) = delete;
    MailSender& operator=(const MailSender&) = delete;

    // Sends the message (LF line ends) to the recipients. A message some recipients of which
    // were refused for good goes to the others; it counts as accepted and the answer names the
    // refused ones.
    DeliveryResult send(const std::string& message, const std::vector<std::string>& recipients);

  private:
    bool connect();
    DeliveryResult bySmtp(const std::string& message, const std::vector<std::string>& recipients);
    DeliveryResult bySendmail(const std::string& message,
                              const std::vector<std::string>& recipients);

    const SmtpConfig& config_;
    Login login_;
    std::string envelopeFrom_;
    Progress& progress_;
    mailsmtp* smtp_ = nullptr;
    bool tried_ = false;
    bool broken_ = false;
};

// How an SMTP answer code that is no success classes the message: 5xx refused for good, anything
// else (4xx, a code that is no answer) not now.
Delivery smtpOutcome(int code);

// The same for the exit status (1..255) of a sendmail program that failed.
Delivery sendmailOutcome(int status);

// The sendmail command line for the recipients: the setup's program and arguments (split at
// blanks, no shell), "-i" (a line of one dot is text), then "--" so that no address is read as
// an option, then the addresses.
std::vector<std::string> sendmailArguments(const std::string& command,
                                           const std::vector<std::string>& recipients);
