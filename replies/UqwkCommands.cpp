/*
 * Collects the uqwk orders given during a reading session and writes them as one R2 entry when the
 * session ends. startUqwkOrders creates the session's order set. Each OK of the Uqwk Commands
 * dialog adds that dialog's fields to the set, creating it if needed. finishUqwkOrders writes a
 * "To: UQWK" message through the reply packet and then discards the set. The dialog's data record
 * is read by offset: four 81-byte text fields followed by the radio-button value.
 */
#include "replies/UqwkCommands.h"

#include "frame/Commands.h"
#include "replies/ReplyPacket.h"
#include "store/AreaList.h"
#include "sys/TextCut.h"
#include "ui/Button.h"
#include "ui/DeskTop.h"
#include "ui/Dialog.h"
#include "ui/History.h"
#include "ui/HistoryButton.h"
#include "ui/InputLine.h"
#include "ui/Label.h"
#include "ui/Program.h"
#include "ui/RadioButtons.h"
#include "ui/StaticText.h"

#include <cstring>
#include <memory>

namespace {

// Holds the running session's orders. It is null outside a session until an OK in the dialog
// creates it.
std::unique_ptr<UqwkOrders> sessionOrders;

// The newsgroup history of the Subscribe, Un-subscribe and Catch-up lines.
constexpr uint8_t groupHistory = 3;
// Size of each text field in the dialog record and the maximum length of each input line.
// addUqwkOrders uses it to find the fields.
constexpr size_t textSize = 81;

TInputLine* addLine(TDialog* d, int row, int labelEnd, const char* label, uint16_t help,
                    uint16_t historyHelp) {
    auto* input = new TInputLine(TRect(16, row, 58, row + 1), textSize);
    input->helpCtx = help;
    d->insert(new TLabel(TRect(3, row, labelEnd, row + 1), label, input));
    d->insert(input);
    // Only lines given a history help context get a history button, so Shell has none.
    if (historyHelp) {
        auto* history = new THistory(TRect(58, row, 61, row + 1), input, groupHistory);
        history->helpCtx = historyHelp;
        d->insert(history);
    }
    return input;
}

void addButton(TDialog* d, const TRect& r, const char* title, uint16_t command, uint8_t flags,
               uint16_t help) {
    auto* button = new TButton(r, title, command, flags);
    button->helpCtx = help;
    d->insert(button);
}

void addCommands(std::string& out, const char* command, const std::vector<std::string>& list) {
    for (const std::string& item : list)
        out.append(command).append(item).push_back('\n');
}

} // namespace

bool UqwkOrders::empty() const {
    return subscribe.empty() && unsubscribe.empty() && catchup.empty() && shell.empty() &&
           !listSubscribed && !listAvailable;
}

UqwkOrders* uqwkOrders() {
    return sessionOrders.get();
}

TDialog* makeUqwkCommandsDialog() {
    auto* d = new TDialog(TRect(8, 4, 71, 18), "Uqwk Commands");
    d->options |= ofCentered;
    d->insert(new TStaticText(TRect(4, 2, 18, 3), "UQwk Commands:"));
    // The order of insertion fixes the layout of the data record: the four input lines, then the
    // radio buttons. addUqwkOrders reads the radio buttons at offset 4 * 81.
    TInputLine* first = addLine(d, 3, 13, "Subscribe", hcSubscribe, hcUqwkButtons);
    addLine(d, 4, 16, "Un-subscribe", hcUnsubscribe, hcUqwkButtons + 1);
    addLine(d, 5, 12, "Catch-up", hcCatchup, hcUqwkButtons + 2);
    addLine(d, 6, 9, "Shell", hcShellCommand, 0);
    auto* choice =
        new TRadioButtons(TRect(4, 9, 24, 12),
                          new TSItem("~N~one", new TSItem("All ~s~ubscribed",
                                                          new TSItem("All ~a~vailable", nullptr))));
    choice->helpCtx = hcNoList; // the platform adds the item's number
    d->insert(new TLabel(TRect(3, 8, 15, 9), "List Groups", choice));
    d->insert(choice);
    addButton(d, TRect(34, 10, 45, 12), "Cancel", cmCancel, bfNormal, hcCancelButton);
    addButton(d, TRect(47, 10, 58, 12), "O~K~", cmOK, bfDefault, hcOKButton);
    first->select();
    return d;
}

void addUqwkOrders(UqwkOrders& orders, const char* record) {
    std::vector<std::string>* lists[] = {&orders.subscribe, &orders.unsubscribe, &orders.catchup,
                                         &orders.shell};
    // Empty fields add nothing, so an OK with every line empty can only change the list choice.
    for (size_t i = 0; i < 4; ++i) {
        const char* field = record + i * textSize;
        std::string text(field, strnlen(field, textSize));
        if (!text.empty()) lists[i]->push_back(std::move(text));
    }
    const auto* choice = reinterpret_cast<const unsigned char*>(record + 4 * textSize);
    // Reads two bytes, low byte first: 1 sets All subscribed and 2 sets All available. None (0)
    // leaves any flag set by an earlier OK as it is.
    const int value = choice[0] | (choice[1] << 8);
    if (value == 1) orders.listSubscribed = true;
    if (value == 2) orders.listAvailable = true;
}

void uqwkCommandsDialog(std::string_view chooserLine) {
    TProgram* app = TProgram::application;
    if (!app || !TProgram::deskTop) return;
    auto* d = static_cast<TDialog*>(app->validView(makeUqwkCommandsDialog()));
    if (!d) return;
    const std::string line = cutText(chooserLine, 255);
    // The chooser line is cut to 255 bytes, and its text from the seventh byte on is added to the
    // newsgroup history that the first three lines offer.
    if (line.size() > 6) historyAdd(groupHistory, line.substr(6));
    // The dialog always opens empty. Orders build up in sessionOrders, not in this record.
    char record[uqwkRecordSize] = {};
    d->setData(record);
    if (TProgram::deskTop->execView(d) == cmOK) {
        d->getData(record);
        if (!sessionOrders) sessionOrders = std::make_unique<UqwkOrders>();
        addUqwkOrders(*sessionOrders, record);
    }
    // The dialog is destroyed after both OK and Cancel.
    destroy(d);
}

std::string uqwkCommandText(const UqwkOrders& orders) {
    // The empty line after "To: UQWK" ends the header. Each order is then one line: the command
    // word followed by its argument.
    std::string out = "To: UQWK\n\n";
    addCommands(out, "SUBSCRIBE ", orders.subscribe);
    addCommands(out, "UNSUBSCRIBE ", orders.unsubscribe);
    addCommands(out, "CATCHUP ", orders.catchup);
    addCommands(out, "SHELL ", orders.shell);
    if (orders.listSubscribed) out += "GROUPS\n";
    if (orders.listAvailable) out += "ALLGROUPS\n";
    return out;
}

bool writeUqwkCommands(const UqwkOrders& orders) {
    // Nothing is written when no order was given, and that counts as success.
    if (orders.empty()) return true;
    ReplyEntry entry;
    if (!openReplyFile("R2", 2, entry)) return false;
    // uqwkCommandText always begins "To: UQWK\n\n", so the find below hits that first empty line,
    // and the Message-ID goes in just before it, inside the header.
    entry.message = uqwkCommandText(orders);
    // Its own identity, as news and mail have: the same orders given again are carried out again.
    entry.message.insert(entry.message.find("\n\n") + 1, "Message-ID: " + replyMessageId() + "\n");
    return appendReplyEntry(entry);
}

void startUqwkOrders() {
    if (!sessionOrders) sessionOrders = std::make_unique<UqwkOrders>();
}

void finishUqwkOrders() {
    // The set is discarded whether or not the write succeeded.
    if (sessionOrders) writeUqwkCommands(*sessionOrders);
    sessionOrders.reset();
}

void openUqwkCommands(const TAreaEntry& area) {
    // The area's title is passed as the chooser line whose text from the seventh byte on seeds the
    // group history.
    uqwkCommandsDialog(area.title);
}
