// The picklists of the header dialogs: the mail-address list (KELVARA.PL6) beside To and the
// newsgroup list (KELVARA.PL7) beside Newsgroups. A reading session holds both while it runs.
#pragma once

class TPickList;

// The lists in use; null while none is loaded.
extern TPickList* addressPickList;
extern TPickList* groupPickList;

// Loaded from the work directory at the start of a reading session, freed at its end.
void loadReplyPickLists();
void freeReplyPickLists();
