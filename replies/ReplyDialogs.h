// The dialogs of writing a message: Reply Options (news or mail, quote or not) and the two
// "Message Reply Options" header dialogs whose data are NewsReplyRecord and MailReplyRecord.
#pragma once

class TDialog;
class TPickList;

// Its data is the reply type (16-bit: 0 news, 1 mail); it ends with cmYes (quote), cmNo (don't
// quote) or cmCancel.
TDialog* makeReplyOptionsDialog();
// The header dialogs refuse OK while Newsgroups or To is empty, with these error boxes.
inline constexpr const char* noNewsgroupText =
    "No newsgroup given\nEnter the newsgroup to post this message to";
inline constexpr const char* noAddressText =
    "No address given\nEnter the mail address to send this message to";
// The picklist buttons serve the lists given (not owned); without one there is no button.
TDialog* makeNewsHeaderDialog(TPickList* groups);
TDialog* makeMailHeaderDialog(TPickList* addresses);
