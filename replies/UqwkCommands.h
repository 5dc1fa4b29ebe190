// Orders for the packet maker uqwk, collected while reading: the session's lists, the "Uqwk
// Commands" dialog that adds to them, and the command message written to R2.MSG at the end.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class TDialog;
struct TAreaEntry;

// The orders of one reading session, in the order given.
struct UqwkOrders {
    std::vector<std::string> subscribe;
    std::vector<std::string> unsubscribe;
    std::vector<std::string> catchup;
    std::vector<std::string> shell;
    bool listSubscribed = false; // GROUPS
    bool listAvailable = false;  // ALLGROUPS

    bool empty() const;
};

// The dialog's data: four texts of 81 bytes (Subscribe, Un-subscribe, Catch-up, Shell), then the
// list choice as a little-endian 16-bit value (0 none, 1 all subscribed, 2 all available).
constexpr size_t uqwkRecordSize = 4 * 81 + 2;

// The session's orders; null outside a session.
UqwkOrders* uqwkOrders();

TDialog* makeUqwkCommandsDialog();
// Adds what a confirmed dialog record holds to the orders: each text that is not empty to its
// list, the choice to its flag (a flag once set stays set).
void addUqwkOrders(UqwkOrders& orders, const char* record);
// Runs the dialog for the chooser's focused line, whose area name is offered in the newsgroup
// history of the first three lines.
void uqwkCommandsDialog(std::string_view chooserLine);

// The command message: "To: UQWK", the empty line, one command per line.
std::string uqwkCommandText(const UqwkOrders& orders);
// Appends the command message to R2.MSG when there are orders. True when nothing needed writing
// or it was written.
bool writeUqwkCommands(const UqwkOrders& orders);

// The orders of a reading session: startUqwkOrders makes empty lists unless they exist;
// finishUqwkOrders writes them and frees them.
void startUqwkOrders();
void finishUqwkOrders();
// The area chooser's Uqwk Cmds: the orders dialog for the area.
void openUqwkCommands(const TAreaEntry& area);
