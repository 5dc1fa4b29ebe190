// The reading session's steps and keys that lead to subsystems not built yet: picklists and
// kill lists, uqwk orders, new messages, search, deleting and editing, and the reply packet.
// Each does nothing until its subsystem arrives, and answers as if the user had done nothing.
#pragma once

#include "ReadingSession.h"

#include <string>

class TAreaCollection;
class TMsgCollection;
struct TAreaEntry;
struct TIndexEntry;

// The session's picklists (with the kill lists and the folder list): loaded when a session
// starts, freed when it ends.
void loadSessionPicklists();
void freeSessionPicklists();

// The uqwk orders collected while reading: made when a session starts; written to the reply
// packet and freed when it ends.
void startUqwkOrders();
void finishUqwkOrders();

// The area chooser's Enter Msg: a new message addressed to the area.
void enterNewMessage(const TAreaEntry& area);
// The area chooser's Uqwk Cmds: the uqwk orders dialog for the area.
void openUqwkCommands(const TAreaEntry& area);

// The message list's Find: asks for search keys and shows the matches as a list of their own
// (readArea with "Matches in: "). Returns what that list's readArea returned, or code 0 when no
// list of matches was shown.
//
// A delete or an edit carried out inside the list of matches (code 15 or 16) changes the file
// under the outer list, and a new sort order (17) the order its marks are stored in; the code is
// passed back, and the outer list then leaves the area as after a delete, an edit or a sort of
// its own.
TAreaResult searchMessages(int areaIndex, TAreaCollection& areas, TMsgCollection& list,
                           const std::string& msgPath);
