// The scan of a MIME body's structure against the whole decode, on arbitrary bytes: whatever it
// takes must come out as the very lines decodeMimeBody gives, with and without the body's start
// given. The first byte picks the header put in front, so that the inputs reach every form.
#include "store/MimeBody.h"
#include "store/MimeText.h"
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
        "Content-Type: text/plain; format=flowed; delsp=yes\nContent-Transfer-Encoding: 8bit\n",
        ("Content-Type: multipart/mixed; boundary=b\n\n--b\n"
         "Content-Type: multipart/alternative; boundary=c\n"),
        ("Content-Type: multipart/mixed; boundary=b\n\n--b\n"
         "Content-Type: text/plain; charset=koi8-r\nContent-Transfer-Encoding: base64\n"),
    };
    const char* head = heads[data[0] % (sizeof heads / sizeof heads[0])];
    const std::string message =
        head + std::string(reinterpret_cast<const char*>(data) + 1, size - 1);
    static MimeTextScan scan;
    std::string text;
    const bool scanned = scan.scan(message, text);
    if (scanned) {
        std::string whole;
        for (const std::string& line : decodeMimeBody(message).lines)
            whole += line + "\n";
        fuzz::check(text == whole);
    }
    // Told where the body starts, as the search tells it, the scan answers the same.
    const size_t blank = message.find("\n\n");
    if (blank != std::string::npos) {
        std::string told;
        fuzz::check(scan.scan(message, told, blank + 2) == scanned);
        fuzz::check(!scanned || told == text);
    }
    return 0;
}
