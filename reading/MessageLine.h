// messageLine: the one-line text of a message in an area's message list.
#pragma once

#include "ui/Collection.h"

#include <string>

class TMsgCollection;

// The mark ('k' killed, '*' read, else a blank), the Lines text in five columns, the subject
// column (45 wide; the threading style decides what it holds) and the author's name (22 wide),
// cut to 'width'. Empty for an index outside the list.
//
// 'extraColumns' are the columns a list has beyond its width on an 80-column screen; the subject
// and author columns share them. With none the line keeps its 80-column layout exactly, its
// subject cut to 45 bytes; a wider subject column is filled by characters.
std::string messageLine(TMsgCollection& list, ccIndex index, int width, int extraColumns = 0);
