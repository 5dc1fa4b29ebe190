// Text sent as format=flowed (RFC 3676): lines that end in a blank go on in the next line of the
// same quote depth. Joined into paragraphs and wrapped to a width, each line keeping its quote
// depth, so that the text reads as it was written rather than as the sender's mailer broke it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Appends the lines of 'text' (LF or CR LF line ends) as they are shown: paragraphs wrapped at
// blanks to 'width' characters (not wrapped when width is 0), a word longer than that left whole,
// quoted paragraphs with '>' for each level of depth and a blank before their text. 'delSp'
// drops the blank that marks a soft break (DelSp=yes). Lines that are not flowed stay as sent.
void appendFlowed(std::vector<std::string>& out, std::string_view text, bool delSp, int width);
