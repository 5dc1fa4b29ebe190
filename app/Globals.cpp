// The application's own globals.
#include "app/ReaderApp.h"

TReaderApp* theApp = nullptr;
