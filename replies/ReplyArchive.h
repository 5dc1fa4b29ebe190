// The reply archive: packing the reply packet into it, and dropping the reply files once it has
// left the upload directory.
#pragma once

#include <string>

// The reply archive's path: the current packet's name with ".REP", in the upload directory.
// False when there is no current packet.
bool replyArchiveName(std::string& path);
// Packs the reply packet again when repliesChanged is set; reports to the user itself.
void packReplies();
// Removes the loose reply files when the packed reply archive is gone. Silent.
void dropSentReplies();
