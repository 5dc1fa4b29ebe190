// The Setup menu's dialogs: Directories & Utilities, Message Options and Colors Setup, each
// editing its part of the setup and writing the setup file when it changed.
#pragma once

#include "store/SetupRecord.h"

#include <string>

class TColorGroup;
class TDialog;
class TProgram;
class TReaderApp;

// The dialogs as built, before any data is loaded; their data records are the stored blocks
// (setupPathsSize and messageOptionsSize bytes). The first input line has the focus; the top
// line names the setup file they are kept in.
TDialog* makeDirectoriesDialog(const std::string& setupFile);
TDialog* makeMessageOptionsDialog(const std::string& setupFile);
// The colour dialog's groups and items.
TColorGroup* makeColourGroups();

// Each runs its dialog modally on the desktop, after 'program' has accepted it. The two setup
// dialogs write the file only when their block changed in some byte; Colors Setup writes it
// whenever it ends with anything but Cancel.
void editDirectories(TProgram& program, const SetupStore& store);
void editMessageOptions(TProgram& program, const SetupStore& store);
void editColours(TProgram& program, const SetupStore& store);
