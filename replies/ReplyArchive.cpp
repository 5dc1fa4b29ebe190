/*
 * Does nothing: no archive name is found, and packing and dropping are empty.
 */
#include "ReplyArchive.h"

bool replyArchiveName(std::string&) {
    return false;
}
void packReplies() {}
void dropSentReplies() {}
