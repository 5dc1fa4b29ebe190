// The menu bar kept aside: the application's own while a reading window shows a menu bar of its
// own, exchanged back when that window goes.
#pragma once

class TMenuBar;

extern TMenuBar* spareMenuBar;
