// The Sort Messages dialog: chooses the order of the message list (date, author or subject).
#pragma once

class TDialog;

// A new dialog with its radio buttons set from sortKey, for the caller to validate and run.
TDialog* makeSortDialog();

// Runs the dialog: OK takes the chosen order into sortKey and gives true (also when the order
// did not change); Cancel leaves sortKey as it was and gives false.
bool chooseSortOrder();
