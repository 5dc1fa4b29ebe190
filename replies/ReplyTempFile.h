// The temporary reply file handed to the editor: "replyAA.AAA", "replyAA.AAB", ... in the work
// directory, the first name that is free, taken with O_EXCL so that two runs never share one.
#pragma once

#include <string>

// Creates the file (empty) and returns its descriptor, open for writing, with its path; -1 when
// no name could be taken.
int createReplyTempFile(std::string& path);
// Deletes the file and the editor's backup of it (the name with the extension ".bak");
// failures are ignored.
void removeReplyTempFile(const std::string& path);
