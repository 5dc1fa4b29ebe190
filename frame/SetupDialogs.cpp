/*
 * Builds the Directories & Utilities and Message Options dialogs and the colour groups, and runs
 * each dialog on its part of the setup store. The two setup dialogs go through editPart. It packs
 * the part into a fixed-size block and normalises the block by unpacking and packing again. The
 * dialog loads the block and returns it unless cancelled, and the part is unpacked and saved only
 * when some byte differs. The colour dialog edits a copy of the palette bytes, copies the result
 * back into the store's palette, redraws the desktop and saves.
 */
#include "frame/SetupDialogs.h"

#include "frame/Commands.h"

#include "ui/Button.h"
#include "ui/ColorDialog.h"
#include "ui/DeskTop.h"
#include "ui/Dialog.h"
#include "ui/InputLine.h"
#include "ui/Label.h"
#include "ui/Palette.h"
#include "ui/Program.h"
#include "ui/RadioButtons.h"
#include "ui/StaticText.h"

#include "sys/TextCut.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Each helper creates a control, sets its help context and inserts it. The order of insertion
// therefore fixes the dialog's tab order and the order of fields in its data record.
TInputLine* addInput(TDialog* d, const TRect& r, int length, uint16_t help) {
    auto* input = new TInputLine(r, length);
    input->helpCtx = help;
    d->insert(input);
    return input;
}

TRadioButtons* addRadio(TDialog* d, const TRect& r, TSItem* items, uint16_t help) {
    auto* radio = new TRadioButtons(r, items);
    radio->helpCtx = help;
    d->insert(radio);
    return radio;
}

void addButton(TDialog* d, const TRect& r, const char* title, uint16_t command, uint8_t flags,
               uint16_t help) {
    auto* button = new TButton(r, title, command, flags);
    button->helpCtx = help;
    d->insert(button);
}

// A line naming the setup file the dialog edits; a path too long for the line keeps its end.
void addSetupFileLine(TDialog* d, const TRect& r, const std::string& setupFile) {
    const std::string lead = "Setup file: ";
    // Example: the 52-column line minus the 12 characters of the lead leaves 40 columns for the
    // path.
    int room = r.b.x - r.a.x - static_cast<int>(lead.size());
    int chars = 0;
    // Counts the steps skipChars needs to consume the whole path, one character per step.
    for (std::string_view rest = setupFile; !rest.empty(); rest = skipChars(rest, 1))
        ++chars;
    std::string shown = setupFile;
    // Example: a 50-character path with 40 columns of room skips 50 - 37 = 13 characters, and the
    // three dots bring the last 37 characters up to 40.
    if (chars > room) shown = "..." + std::string(skipChars(setupFile, chars - (room - 3)));
    d->insert(new TStaticText(r, lead + shown));
}

// Runs a setup dialog on its block: loads it, runs it modally on the desktop and takes its data
// back unless it was cancelled. True when the block changed in some byte.
bool runOnBlock(TProgram& program, TDialog* dialog, char* block, size_t size) {
    // A dialog the program refuses leaves the block as it was and counts as no change.
    if (!program.validView(dialog)) return false;
    // This copy, taken before setData, is what the result is compared with.
    std::string before(block, size);
    dialog->setData(block);
    // Any ending but Cancel takes the dialog's data back, not only OK.
    if (TProgram::deskTop->execView(dialog) != cmCancel) dialog->getData(block);
    destroy(dialog);
    return std::memcmp(before.data(), block, size) != 0;
}

// Edits one part of the setup record through its dialog, in the part's packed form, and saves
// the setup when the dialog changed it.
template <size_t Size, class Part>
void editPart(TProgram& program, const SetupStore& store, Part& part, TDialog* dialog,
              void (*pack)(const Part&, char*), void (*unpack)(const char*, Part&)) {
    // The copy is compared in the form the dialog gives back: texts padded with NULs.
    char block[Size];
    // The block starts uninitialised. The first pack fills it, and the unpack and second pack turn
    // it into the padded form, so an untouched dialog gives back equal bytes.
    pack(part, block);
    Part padded;
    unpack(block, padded);
    pack(padded, block);
    // When nothing changed or the dialog was refused, the stored part and the file stay as they
    // are.
    if (!runOnBlock(program, dialog, block, sizeof block)) return;
    // The part is overwritten, and the file written, only after a change is seen.
    unpack(block, part);
    saveSetup(store);
}

} // namespace

TDialog* makeDirectoriesDialog(const std::string& setupFile) {
    auto* d = new TDialog(TRect(0, 0, 59, 14), "Directories & Utilities");
    d->options |= ofCentered;

    // Each path line holds up to 80 characters, and each label is linked to the line beside it.
    TInputLine* first = addInput(d, TRect(13, 3, 55, 4), 80, hcDownloadDir);
    d->insert(new TLabel(TRect(3, 3, 12, 4), "Download", first));
    TInputLine* input = addInput(d, TRect(13, 4, 55, 5), 80, hcUploadDir);
    d->insert(new TLabel(TRect(3, 4, 10, 5), "Upload", input));
    input = addInput(d, TRect(13, 5, 55, 6), 80, hcWorkDir);
    d->insert(new TLabel(TRect(3, 5, 9, 6), "Work ", input));
    input = addInput(d, TRect(13, 6, 55, 7), 80, hcFoldersDir);
    d->insert(new TLabel(TRect(3, 6, 11, 7), "Folders", input));
    input = addInput(d, TRect(13, 9, 55, 10), 80, hcEditorPath);
    d->insert(new TLabel(TRect(3, 9, 10, 10), "Editor", input));

    // Buttons and static texts come after the inputs, so the five paths keep their order in the
    // data record: Download, Upload, Work, Folders, Editor.
    addButton(d, TRect(30, 11, 40, 13), "Cancel", cmCancel, bfNormal, hcCancelButton);
    addButton(d, TRect(43, 11, 53, 13), "O~K~", cmOK, bfDefault, hcOKButton);
    d->insert(new TStaticText(TRect(4, 2, 16, 3), "Directories:"));
    d->insert(new TStaticText(TRect(4, 8, 14, 9), "Utilities:"));
    addSetupFileLine(d, TRect(4, 1, 56, 2), setupFile);

    // The Download line has the focus when the dialog opens.
    first->select();
    return d;
}

TDialog* makeMessageOptionsDialog(const std::string& setupFile) {
    auto* d = new TDialog(TRect(0, 0, 49, 22), "Message Options");
    d->options |= ofCentered;

    // The data record follows this order: news quote, mail quote, quote characters, initials
    // choice, reading style, threading style. Each radio cluster holds the index of its chosen
    // item.
    TInputLine* first = addInput(d, TRect(4, 3, 44, 4), 41, hcNewsQuote);
    d->insert(new TLabel(TRect(3, 2, 21, 3), "News Quote Format", first));
    TInputLine* input = addInput(d, TRect(4, 6, 44, 7), 41, hcMailQuote);
    d->insert(new TLabel(TRect(3, 5, 21, 6), "Mail Quote Format", input));
    // The quoting characters field is a narrow box holding at most 3 characters.
    input = addInput(d, TRect(4, 9, 8, 10), 3, hcQuoteChars);
    d->insert(new TLabel(TRect(3, 8, 24, 9), "Quoting Character(s)", input));

    TRadioButtons* radio =
        addRadio(d, TRect(27, 9, 41, 11), new TSItem("None", new TSItem("Initials", nullptr)),
                 hcQuoteInitials);
    d->insert(new TLabel(TRect(26, 8, 46, 9), "Quote with Initials", radio));
    radio = addRadio(d, TRect(4, 12, 22, 14),
                     new TSItem("Standard", new TSItem("Esc to index", nullptr)), hcReadingStyle);
    d->insert(new TLabel(TRect(3, 11, 25, 12), "Message Reading Style", radio));
    radio =
        addRadio(d, TRect(4, 16, 31, 20),
                 new TSItem("Normal subject sort",
                            new TSItem("Don't sort on Re:",
                                       new TSItem("Don't display Re:",
                                                  new TSItem("Indicate thread depth", nullptr)))),
                 hcThreadingStyle);
    d->insert(new TLabel(TRect(3, 15, 27, 16), "Message Threading Style", radio));

    addButton(d, TRect(34, 15, 45, 17), "Cancel", cmCancel, bfNormal, hcCancelButton);
    addButton(d, TRect(34, 18, 45, 20), "~O~K", cmOK, bfDefault, hcOKButton);
    addSetupFileLine(d, TRect(3, 1, 46, 2), setupFile);

    first->select();
    return d;
}

TColorGroup* makeColourGroups() {
    // The viewer and the message window share the blue window's frame and scroll bar entries.
    return &(*new TColorGroup("Desktop") + *new TColorItem("Color", 1) + *new TColorGroup("Menus") +
             *new TColorItem("Normal", 2) + *new TColorItem("Disabled", 3) +
             *new TColorItem("Shortcut", 4) + *new TColorItem("Selected", 5) +
             *new TColorItem("Selected disabled", 6) + *new TColorItem("Shortcut selected", 7) +
             *new TColorGroup("Dialogs") + *new TColorItem("Frame/background", 33) +
             *new TColorItem("Frame icons", 34) + *new TColorItem("Scroll bar page", 35) +
             *new TColorItem("Scroll bar icons", 36) + *new TColorItem("Static text", 37) +
             *new TColorItem("Label normal", 38) + *new TColorItem("Label selected", 39) +
             *new TColorItem("Label shortcut", 40) + *new TColorItem("Button normal", 41) +
             *new TColorItem("Button default", 42) + *new TColorItem("Button selected", 43) +
             *new TColorItem("Button disabled", 44) + *new TColorItem("Button shortcut", 45) +
             *new TColorItem("Button shadow", 46) + *new TColorItem("Cluster normal", 47) +
             *new TColorItem("Cluster selected", 48) + *new TColorItem("Cluster shortcut", 49) +
             *new TColorItem("Input normal", 50) + *new TColorItem("Input selected", 51) +
             *new TColorItem("Input arrow", 52) + *new TColorItem("History button", 53) +
             *new TColorItem("History sides", 54) + *new TColorItem("History bar page", 55) +
             *new TColorItem("History bar icons", 56) + *new TColorItem("List normal", 57) +
             *new TColorItem("List focused", 58) + *new TColorItem("List selected", 59) +
             *new TColorItem("List divider", 60) + *new TColorItem("Information pane", 61) +
             *new TColorGroup("Viewer") + *new TColorItem("Frame passive", 8) +
             *new TColorItem("Frame active", 9) + *new TColorItem("Frame icons", 10) +
             *new TColorItem("Scroll bar page", 11) + *new TColorItem("Scroll bar icons", 12) +
             *new TColorItem("Text", 13) + *new TColorGroup("Message") +
             *new TColorItem("Frame passive", 8) + *new TColorItem("Frame active", 9) +
             *new TColorItem("Frame icons", 10) + *new TColorItem("Scroll bar page", 11) +
             *new TColorItem("Scroll bar icons", 12) + *new TColorItem("header titles", 141) +
             *new TColorItem("header text", 140) + *new TColorItem("header from text", 142) +
             *new TColorItem("header subject text", 143) + *new TColorItem("message text", 136) +
             *new TColorItem("quoted text", 137) + *new TColorItem("highlighted text", 139) +
             *new TColorItem("signature", 138));
}

void editDirectories(TProgram& program, const SetupStore& store) {
    // The size constant and the pack and unpack pair must match this dialog's data record;
    // store.path names the file on the dialog's top line.
    editPart<setupPathsSize>(program, store, store.record.paths, makeDirectoriesDialog(store.path),
                             packPaths, unpackPaths);
}

void editMessageOptions(TProgram& program, const SetupStore& store) {
    editPart<messageOptionsSize>(program, store, store.record.options,
                                 makeMessageOptionsDialog(store.path), packOptions, unpackOptions);
}

void editColours(TProgram& program, const SetupStore& store) {
    auto* dialog = new TColorDialog(&store.palette, makeColourGroups());
    // A refused dialog returns before the palette or the file is touched.
    if (!program.validView(dialog)) return;
    dialog->helpCtx = hcColorDialog;
    // The palette bytes go in as the dialog's data, and the dialog's own dataSize decides how many
    // bytes come back.
    std::string data = store.palette.bytes();
    dialog->setData(data.data());
    if (TProgram::deskTop->execView(dialog) != cmCancel) {
        data.assign(dialog->dataSize(), '\0');
        dialog->getData(data.data());
        std::string& in = store.palette.bytes();
        // Copies no more bytes than the palette holds, so a data block of a different length
        // neither grows the palette nor writes past its end.
        std::copy_n(data.begin(), std::min(data.size(), in.size()), in.begin());
        // Hiding and showing the desktop repaints it and its windows in the new colours.
        TProgram::deskTop->hide();
        TProgram::deskTop->show();
        saveSetup(store);
    }
    destroy(dialog);
}
