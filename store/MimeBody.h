// The decoded view of a MIME message's body (GMime parses it): text parts with their transfer
// encoding undone and their charset turned into UTF-8, the text/plain choice of an alternative,
// HTML as readable text, a line for every other part; damaged parts fall back to their raw lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct MimeBody {
    bool mime = false;              // the header has MIME fields; otherwise 'lines' stays empty
    std::vector<std::string> lines; // the body as the user reads it, without line ends
};

// Decodes the body of 'message' (its whole text, header included, as stored in the message
// file; a leading "From " envelope line is allowed). A message whose header holds no
// MIME-Version, Content-Type or Content-Transfer-Encoding field (isMimeField) is not MIME.
MimeBody decodeMimeBody(std::string_view message);

// Whether a header line is one of the fields that make a message MIME.
bool isMimeField(std::string_view headerLine);

// The line that stands for a part not shown as text, as in the decoded body.
std::string partLine(std::string_view mimeType, std::string_view fileName, size_t size);
