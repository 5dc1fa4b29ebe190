// The message list's Find: asks for search keys and shows the matches as a list of their own.
#pragma once

#include "reading/ReadingSession.h"

#include <string>

class TAreaCollection;
class TMsgCollection;

// Shows the matches with readArea under "Matches in: " and returns how that list was left, or
// how nothing was shown (areaLeft) when there were no matches or no keys.
//
// A delete or an edit carried out inside the list of matches changes the file under the outer
// list, and a new sort order the order its marks are stored in; that end is passed back, and the
// outer list then leaves the area as after a delete, an edit or a sort of its own.
TAreaResult searchMessages(int areaIndex, TAreaCollection& areas, TMsgCollection& list,
                           const std::string& msgPath);
