// The reply archive: packing the reply packet into it, and dropping the reply files once what
// was packed has left the upload directory.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The reply archive's path: the current packet's name with ".REP", in the upload directory.
// False when there is no current packet.
bool replyArchiveName(std::string& path);
// The same for a packet path and an upload directory: the file name's extension becomes ".REP"
// (a name without one gets it appended); an empty upload directory keeps the packet's directory.
std::string replyArchivePath(std::string_view packetName, std::string_view uploadDir);

// Packs the reply packet again when repliesChanged is set; reports to the user itself. The
// archive is made afresh beside the old one and renamed over it, so that it always holds exactly
// the reply files of the moment, and a failed packing leaves the old archive whole. A packing
// that succeeds records what it packed (PackedReplies.h).
void packReplies();
// The same as the program ends, when kelvara-sync kept the last packing from its work: it waits
// longer for the upload directory (with a window that says so), so that nothing written stays
// unpacked until some later reading.
void packRepliesBeforeEnd();
// Removes the reply files when they are exactly what the last packing put into an archive that
// has since gone. Reply files that no packing recorded as they are now are kept, and
// repliesChanged is set so that the session end packs them. Silent.
void dropSentReplies();

// The packer's command line: zip, the archive, then the reply files of 'workDir' that exist
// (REPLIES, R0.MSG, R1.MSG, R2.MSG, each as the directory spells it).
std::vector<std::string> packerArguments(const std::string& archive, const std::string& workDir);
