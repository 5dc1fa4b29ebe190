// The text of a MIME body as the decoded view shows it, found without GMime's object model: the
// structure read from the header lines and the boundary lines alone, only the parts shown as text
// decoded, a charset converted only where one other than US-ASCII or UTF-8 is named. A search
// looks at thousands of messages in a row; building GMime's objects for each costs some forty
// times what reading its text does. What the scan does not take (a message inside a message, a
// part shown as a part line, unusual header syntax) is left to decodeMimeBody.
#pragma once

#include <string>
#include <string_view>

class MimeTextScan {
  public:
    // Puts into 'text' the lines decodeMimeBody(message).lines would hold, each followed by a
    // line feed. False when the message is not MIME or takes a form the scan leaves to
    // decodeMimeBody; 'text' then holds nothing of use. 'bodyStart', when known, is where the
    // body starts: after the message's first empty line.
    bool scan(std::string_view message, std::string& text,
              size_t bodyStart = std::string_view::npos);

  private:
    std::string work_; // a part's decoded bytes, kept from one message to the next
};
