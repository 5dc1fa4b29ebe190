// messageLine: the one-line text of a message in an area's message list.
#pragma once

#include "Collection.h"

#include <string>

class TMsgCollection;

// The mark ('k' killed, '*' read, else a blank), the Lines text in five columns, the subject
// column (45 wide; the threading style decides what it holds) and the author's name (22 wide),
// cut to 'width'. Empty for an index outside the list.
std::string messageLine(TMsgCollection& list, ccIndex index, int width);
