// The message window's actions whose subsystems are not built yet: saving, printing, replying
// and killing. The window already calls them; each does nothing until its subsystem arrives.
#pragma once

#include <cstdint>
#include <string>

class TMsgLines;
class TMsgViewer;
class TMsgWindow;

// The Save command: the Save dialog (folder, or file through saveOrPrint).
void saveMessage(TMsgWindow& window);
// Writes the viewer's marked block, or the whole message, to a chosen file or to the printer.
// 1 done, 0 not done.
int saveOrPrint(TMsgViewer& viewer, const std::string& msgPath, int64_t offset, int64_t length,
                bool print);
// Reply to the message being read.
void replyToMessage(TMsgLines& message);
// The Kill command: kill the message's subject or author.
void killMessage(TMsgWindow& window);
