/*
 * Creates and removes the editor's temporary reply file in the work directory. Creation steps
 * through names until an O_EXCL create succeeds, and removal also deletes the editor's ".bak"
 * copy.
 */
#include "replies/ReplyTempFile.h"

#include "replies/ReplyRecords.h"
#include "store/SetupRecord.h"
#include "sys/FileInDir.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

int createReplyTempFile(std::string& path) {
    const std::string dir = fieldText(setup.paths.workDir);
    // Two letters, a point and three letters, the last changing fastest.
    char name[] = "replyAA.AAA";
    const int positions[] = {5, 6, 8, 9, 10};
    for (;;) {
        path = fileInDir(name, dir);
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) return fd;
        if (errno != EEXIST) return -1;
        // Counts the five letters like an odometer, with the last one changing fastest:
        // "replyAA.AAZ" is followed by "replyAA.ABA". After "replyZZ.ZZZ" creation gives up and
        // returns -1.
        int p = 4;
        while (p >= 0 && name[positions[p]] == 'Z')
            name[positions[p--]] = 'A';
        if (p < 0) return -1;
        ++name[positions[p]];
    }
}

void removeReplyTempFile(const std::string& path) {
    ::unlink(path.c_str());
    size_t slash = path.rfind('/');
    size_t dot = path.rfind('.');
    // A dot that lies inside a directory name is not an extension, so in that case ".bak" is
    // appended to the whole path.
    std::string backup = (dot == std::string::npos || (slash != std::string::npos && dot < slash))
                             ? path + ".bak"
                             : path.substr(0, dot) + ".bak";
    ::unlink(backup.c_str());
}
