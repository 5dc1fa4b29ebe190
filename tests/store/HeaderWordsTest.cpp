#include "store/HeaderWords.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(HeaderWordsTest, DecodesWellFormedWordsAndKeepsBrokenOnesAsWritten) {
    struct Case {
        const char* raw;
        const char* shown;
    };
    const Case cases[] = {
        // Nothing encoded: the text as it is, stray "=?" included.
        {"Plain subject", "Plain subject"},
        {"a =? b ?= c", "a =? b ?= c"},
        // Q in two charsets; '_' is a blank; the encoding and charset ignore case.
        {"=?ISO-8859-1?Q?Herv=E9?= BOUTEMY", "Herv\xC3\xA9 BOUTEMY"},
        {"=?UTF-8?Q?Arnaud_H=C3=A9ritier?=", "Arnaud H\xC3\xA9ritier"},
        {"=?iso-8859-2?q?=A3=F3d=bc?=", "\xC5\x81\xC3\xB3"
                                        "d\xC5\xBA"},
        // B, with and without padding, in UTF-8 and KOI8-R.
        {"=?UTF-8?B?Q2Fmw6kgbGlzdA==?=", "Caf\xC3\xA9 list"},
        {"=?utf-8?b?Q2Fmw6kgbGlzdA?=", "Caf\xC3\xA9 list"},
        {"=?KOI8-R?B?8NLJ18XU?=", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
        // Text around words stays; blanks between two words go.
        {"Re: =?UTF-8?Q?Caf=C3=A9?= list", "Re: Caf\xC3\xA9 list"},
        {"=?UTF-8?Q?a?= =?UTF-8?Q?b?=\t=?ISO-8859-1?Q?c?=", "abc"},
        // A character split between two words.
        {"=?UTF-8?B?Q2Fmww==?= =?UTF-8?B?qSBsaXN0?=", "Caf\xC3\xA9 list"},
        // Latin-1 labels get the quotes Windows-1252 has there; an RFC 2231 language is ignored.
        {"=?ISO-8859-1?Q?=93hi=94?=", "\xE2\x80\x9Chi\xE2\x80\x9D"},
        {"=?UTF-8*en?Q?hi?=", "hi"},
        // Controls a word brings become blanks.
        {"=?UTF-8?Q?a=0D=0Ab=1B?=", "a  b "},
        // Broken words stay raw: bad hex, bad base64, unknown encoding or charset, no end,
        // bytes that are not of the charset, blanks inside.
        {"=?UTF-8?Q?H=ZZ?=", "=?UTF-8?Q?H=ZZ?="},
        {"=?UTF-8?Q?end=?=", "=?UTF-8?Q?end=?="},
        {"=?UTF-8?B?Q2F*?=", "=?UTF-8?B?Q2F*?="},
        {"=?UTF-8?B?Q?=", "=?UTF-8?B?Q?="},
        {"=?UTF-8?X?abc?=", "=?UTF-8?X?abc?="},
        {"=?X-NO-SUCH-SET?Q?abc?=", "=?X-NO-SUCH-SET?Q?abc?="},
        {"=?UTF-8?Q?abc", "=?UTF-8?Q?abc"},
        {"=?UTF-8?Q?=FF?=", "=?UTF-8?Q?=FF?="},
        {"=?UTF-8?Q?a b?=", "=?UTF-8?Q?a b?="},
        // A broken word keeps its blanks; its good neighbours are still decoded.
        {"=?UTF-8?Q?=FF?=  =?UTF-8?Q?ok=C3=A9?= x", "=?UTF-8?Q?=FF?=  ok\xC3\xA9 x"},
        {"=?UTF-8?Q?ok?= =?X-NONE?Q?a?= =?UTF-8?Q?ok?=", "ok =?X-NONE?Q?a?= ok"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(decodeHeaderWords(c.raw), c.shown);
    }
}

} // namespace
