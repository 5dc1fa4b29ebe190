// The subject and author kill lists (KELVARA.PL4 and KELVARA.PL5 in the work directory): loaded
// for a reading session and for New Packet, and the adding of an entry by the Kill command.
#pragma once

#include <string>

class TPickList;

// Makes both lists from their files (a list already loaded is loaded afresh) and hands them to
// the kill test of readIndex (subjectKillList, authorKillList).
void loadKillLists();
// Frees both lists without saving them; the kill test then kills nothing.
void releaseKillLists();

// Appends 'text' to the list and writes the whole list to its file at once, so that a kill the
// user confirmed outlives the session. A failed write is reported and the entry stays in the
// list. True when the file was written.
bool addKillEntry(TPickList& list, const std::string& text);
