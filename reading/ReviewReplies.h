// Review Replies (F8): the reply packet read as a reading session (readMode 2), its areas
// indexed afresh from REPLIES, every reply starting unread.
#pragma once

#include "reading/ReadingSession.h"

class TApplication;

// "No reply mail to read" when there is no REPLIES or nothing in it to read.
void reviewReplies(TApplication& app, TReadingPosition position);
