#include "app/SendMail.h"

#include "app/Operations.h"
#include "app/ReaderApp.h"
#include "exchange/ReplyArchive.h"
#include "frame/PacketNameView.h"
#include "replies/ComposeReply.h"
#include "replies/ReplyPickLists.h"
#include "replies/ReplyRecords.h"
#include "replies/ReplyTempFile.h"
#include "store/PacketState.h"
#include "store/PickList.h"
#include "store/SetupRecord.h"
#include "ui/MsgBox.h"

#include <unistd.h>

namespace {

// Whether a packet is known; the saved packet state is asked when no name is shown, and the
// area list loaded for it is dropped at once.
bool packetKnown() {
    if (packetNameView && !packetNameView->getText().empty()) return true;
    TPacketState state;
    const bool loaded = loadPacketState(fieldText(setup.paths.workDir), state);
    freeAreaList();
    if (!loaded) return false;
    if (packetNameView && !state.packetName.empty()) packetNameView->setText(state.packetName);
    return true;
}

// The address list for the time of one Send Mail, unless a reading session holds one already.
class AddressListLoan {
  public:
    AddressListLoan() {
        if (addressPickList) return;
        owned_ = new TPickList(pickListPath(fieldText(setup.paths.workDir), 6));
        addressPickList = owned_;
    }
    ~AddressListLoan() {
        if (!owned_) return;
        addressPickList = nullptr;
        delete owned_;
    }
    AddressListLoan(const AddressListLoan&) = delete;
    AddressListLoan& operator=(const AddressListLoan&) = delete;

  private:
    TPickList* owned_ = nullptr;
};

} // namespace

void sendMail(TApplication& app) {
    dropSentReplies();
    if (!packetKnown()) {
        messageBox("No previous packet found, load packet first", mfError | mfOKButton);
        return;
    }
    AddressListLoan addresses;
    std::string tempPath;
    int fd = createReplyTempFile(tempPath);
    if (fd < 0) {
        messageBox("Unable to create a temporary reply file", mfError | mfOKButton);
        return;
    }
    ::close(fd);
    composeAndStore(app, "", tempPath, "", "", "", 1);
    packReplies();
}
