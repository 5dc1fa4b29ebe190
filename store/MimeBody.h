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
    bool flowed = false;            // it holds format=flowed text, wrapped to the width given
};

// Decodes the body of 'message' (its whole text, header included, as stored in the message
// file; a leading "From " envelope line is allowed). A message whose header holds no
// MIME-Version, Content-Type or Content-Transfer-Encoding field (isMimeField) is not MIME.
// format=flowed text is joined into paragraphs wrapped to 'wrapWidth' characters (0: not
// wrapped).
MimeBody decodeMimeBody(std::string_view message, int wrapWidth = 0);

// Whether a header line is one of the fields that make a message MIME.
bool isMimeField(std::string_view headerLine);

// The line that stands for a part not shown as text, as in the decoded body.
std::string partLine(std::string_view mimeType, std::string_view fileName, size_t size);

// The decoding steps of the decoded view, shared with the scan that finds a body's text without
// GMime's object model (MimeText), so that both give the same text.
namespace mimedecode {
// How much of base64 text decodes soundly: whole lines of the alphabet, in complete groups of
// four, nothing after the padding. What follows is shown as it stands.
size_t soundBase64(std::string_view enc);
// Decodes base64 text in place; bytes outside the alphabet are passed over.
void decodeBase64InPlace(std::string& text);
// 'bytes' in the charset 'charset' (null or empty: none named) as UTF-8; an unknown charset
// leaves them as they are.
std::string charsetToUtf8(std::string bytes, const char* charset);
} // namespace mimedecode
