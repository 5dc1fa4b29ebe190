#include "reading/ReviewReplies.h"

#include "frame/StatusWindows.h"
#include "replies/ReplyRecords.h"
#include "store/AreaList.h"
#include "store/Indexer.h"
#include "store/PacketState.h"
#include "store/SetupRecord.h"
#include "sys/CaseFile.h"
#include "sys/FileInDir.h"
#include "ui/DeskTop.h"
#include "ui/Dialog.h"
#include "ui/MsgBox.h"
#include "ui/Program.h"
#include "ui/platform/Screen.h"

#include <unistd.h>

namespace {
bool anyReadable(const TAreaCollection& areas) {
    for (ccIndex i = 0; i < areas.getCount(); ++i)
        if (areaReadable(*areas.entry(i))) return true;
    return false;
}
} // namespace

void reviewReplies(TApplication& app, TReadingPosition position) {
    const std::string dir = fieldText(setup.paths.workDir);
    TAreaCollection areas(3, 2);
    // Without a reply list there is nothing to index, and nothing to report but that.
    if (::access(findFileNoCase(fileInDir("REPLIES", dir)).c_str(), F_OK) == 0 &&
        TProgram::deskTop) {
        auto* window = static_cast<TDialog*>(app.validView(makeIndexingWindow()));
        if (window) {
            TProgram::deskTop->insert(window);
            TScreen::flush();
            bookmarkPath = findFileNoCase(fileInDir("replymsg.bkm", dir));
            indexPacket(areas, bookmarkPath, dir, "REPLIES");
            window->close();
        }
    }
    if (!anyReadable(areas)) {
        messageBox("No reply mail to read", mfInformation | mfOKButton);
        return;
    }
    readMode = 2;
    // repliesChanged is left as it is: a reply archive that still waits to be packed again is
    // packed when the review ends.
    position.areaIndex = 0;
    position.msgIndex = 0;
    runReadingSession(position, areas);
}
