// The small "Status" windows shown while the program indexes, searches, saves or prints, and
// the About box.
#pragma once

class TDialog;
class TSpinner;

// Each returns a new window for the caller to validate, insert into the desktop and close when
// its work is done.
TDialog* makeIndexingWindow(); // also makes its busy indicator the spinner target
TDialog* makeSearchingWindow();
TDialog* makeSavingWindow();
TDialog* makePrintingWindow();
TDialog* makeWaitingWindow(); // while kelvara-sync holds the reply archive

// The About box, run modally by the caller.
TDialog* makeAboutBox();

// The busy indicator of the indexing window while that window exists, else null; the indexer
// sends its cmSpinnerTick broadcasts here.
extern TSpinner* spinnerTarget;
