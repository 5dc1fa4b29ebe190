/*
 * Maps a help context number to the one-line hint shown on the status line. The table is a
 * constant array sorted by context, and hintText finds an entry by binary search. Each returned
 * text is a string literal that lives for the whole program, so callers may keep the pointer.
 * THintStatusLine::hint only wraps that lookup in a std::string. A context with no entry yields an
 * empty text rather than a failure.
 */
#include "frame/HintStatusLine.h"

#include <algorithm>
#include <iterator>

namespace {
// One table row: the help context it answers and the hint text shown for it.
struct Hint {
    uint16_t context;
    const char* text;
};

// Sorted by context.
const Hint kHints[] = {
    {1002, "Read in mail Packet and make indexes"},
    {1005, "View contents of text file"},
    {1006, "Dos command Line"},
    {1007, "Exit from Kelvara"},
    {1010, "Read mail from news packet"},
    {1012, "Read mail stored in folders"},
    {1013, "Make new indexs for *.MSG files (if old corrupt)"},
    {1020, "Enter or select the filename to append a message to"},
    {1021, "To add message to folder, Enter name or select from picklist"},
    {1025, "Enter the text key(s) to search for in messages"},
    {1026, "Enter the phrase to search for in Subject line"},
    {1027, "Enter the name to search for in From line"},
    {1034, "Enter the mail address to send message to"},
    {1036, "Enter the newsgroup to post this message to"},
    {1037, "Optionally enter the newsgroup name for follow-up messages"},
    {1038, "Enter the subject of the message"},
    {1039, "Optionally enter a few keywords to describe the message"},
    {1040, "Optionally enter a summary of the message"},
    {1041, "Optionally enter mail address for replies"},
    {1044, "Send reply to message in newsgroup"},
    {1045, "Send reply to message by email"},
    {1046, "Include message in your reply"},
    {1047, "Don't include message in your reply"},
    {1049, "Enter newsgroup to subscribe to"},
    {1050, "Enter newsgroup to un-subscribe to"},
    {1051, "Enter newsgroup to mark all articles as read"},
    {1052, "Send no list"},
    {1053, "Send list of all newsgroups currently subscribed to"},
    {1054, "Send list of all available newsgroups"},
    {1055, "Enter shell command to execute"},
    {1062, "Hit Enter to kill this subject or edit first"},
    {1063, "Hit Enter to kill this author or edit first"},
    {1064, "Add the message's subject to the kill file"},
    {1065, "Add the message's author to the kill file"},
    {1066, "Enter email message contents"},
    {1067, "Read, edit or delete replies that you have wrote"},
    {1068, "Enter directories and utility paths"},
    {1069, "Quoting options and reading style"},
    {1070, "Enter presses the highlighted button, Esc closes the box"},
    {1071, "Enter directory where incoming packets are stored"},
    {1072, "Enter directory to store temporary files"},
    {1073, "Enter directory where reply packets are stored"},
    {1074, "Enter directory of saved messages (folders)"},
    {1075, "Enter pathname of editor to use for replies"},
    {1076, "Enter quoting format for replies to news messages"},
    {1077, "Enter quoting format for replies to mail messages"},
    {1078, "Enter characters to add to the start of quoted text"},
    {1079, "Don't add initials to the start of quoted text"},
    {1080, "Add authors initials to the start of quoted text"},
    {1081, "Returns to message index after each message"},
    {1082, "Press Esc to go to message index, else next message displayed"},
    {1083, "Display messages sorted on subject in message list"},
    {1084, "Same as 1st option, but Re: is ignored in sort"},
    {1085, "Same as 2nd option, but Re: is not displayed"},
    {1086, "Same as 3rd option, but '>' is added to indicate depth of thread"},
    {1087, "Select your favorite color scheme"},
    {1089, "Sort messages on the date"},
    {1090, "Sort messages on the author (From)"},
    {1091, "Sort messages on the subject"},
    {1093, "Copyright information"},
    {1095, "Cancel any changes made in dialog"},
    {1096, "Use any changes made in dialog"},
};
} // namespace

// lower_bound depends on the table's ascending order. A row added out of place would make lookups
// for it, or for its neighbours, miss.
const char* hintText(uint16_t helpCtx) {
    auto it = std::lower_bound(std::begin(kHints), std::end(kHints), helpCtx,
                               [](const Hint& h, uint16_t c) { return h.context < c; });
    // For example, 1003 lands on the row for 1005, so the contexts differ and "" comes back. Any
    // context above 1096 reaches the end and also gives "".
    return it != std::end(kHints) && it->context == helpCtx ? it->text : "";
}

// The lookup is not cached; each call searches again and copies the text.
std::string THintStatusLine::hint(uint16_t aHelpCtx) {
    return hintText(aHelpCtx);
}
