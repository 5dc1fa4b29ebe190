/*
 * Keeps three palettes, each a standard application palette with eight message-window entries
 * appended; a kind outside 0 to 2 gets the colour palette.
 */
#include "frame/ReaderPalette.h"

#include "ui/AppPalettes.h"

TPalette& readerPalette(int kind) {
    static TPalette palettes[3] = {
        TPalette(standardAppPalette(apColor) + "\x1E\x1B\x1A\x7E\x74\x71\x7A\x7E"),
        TPalette(standardAppPalette(apBlackWhite) + "\x07\x07\x07\x70\x07\x70\x07\x07"),
        TPalette(standardAppPalette(apMonochrome) + "\x07\x07\x07\x70\x07\x70\x07\x07"),
    };
    return palettes[kind >= 0 && kind <= 2 ? kind : 0];
}
