// Decodes arbitrary bytes as a message; the first byte picks whether MIME fields are put in front,
// so that the inputs reach the parser and every kind of part, not only the header test.
#include "store/HtmlText.h"
#include "store/MimeBody.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const char* const heads[] = {
        "",
        "MIME-Version: 1.0\n",
        "Content-Type: multipart/mixed; boundary=b\n",
        "Content-Type: multipart/alternative; boundary=b\n",
        ("Content-Type: text/plain; charset=windows-1252\n"
         "Content-Transfer-Encoding: quoted-printable\n"),
        ("Content-Type: text/plain; charset=utf-8\n"
         "Content-Transfer-Encoding: base64\n"),
        "Content-Type: text/html; charset=iso-8859-1\n",
        "Content-Type: message/rfc822\n",
    };
    const char* head = heads[data[0] % (sizeof heads / sizeof heads[0])];
    const std::string message =
        head + std::string(reinterpret_cast<const char*>(data) + 1, size - 1);
    MimeBody body = decodeMimeBody(message);
    fuzz::check(body.mime || body.lines.empty());
    if (*head) fuzz::check(body.mime || message.find("\n\n") == std::string::npos);
    for (const std::string& line : body.lines)
        fuzz::check(line.find('\n') == std::string::npos);
    htmlToText(std::string_view(message).substr(0, 4096), 20);
    return 0;
}
