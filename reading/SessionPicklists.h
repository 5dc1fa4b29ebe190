// The picklists a reading session keeps while it runs: the three lists of search keys
// (KELVARA.PL1 text, KELVARA.PL2 subjects, KELVARA.PL3 authors) beside the kill lists.
#pragma once

class TPickList;

// Null outside a session.
extern TPickList* searchTextList;
extern TPickList* searchSubjectList;
extern TPickList* searchAuthorList;

void loadSearchPicklists();
void freeSearchPicklists();

// Every picklist of a reading session (search keys, kill lists, the folder list): loaded when
// a session starts, freed when it ends.
void loadSessionPicklists();
void freeSessionPicklists();
