// View File: choose any file and open it in a file viewer window beside the others.
#pragma once

class TApplication;

// Runs the "View a File" dialog; a chosen file opens in a new file viewer window on the desktop,
// not run modally. The current directory is the same afterwards.
void viewFile(TApplication& app);
