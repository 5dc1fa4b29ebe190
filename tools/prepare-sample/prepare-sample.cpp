// Prepares a scratch area for trying the program on the sample packet: the directories, a setup
// file naming them, the packet in the download directory, unpacked and indexed in the work
// directory with its packet state, so that Read News opens it at once. With --download-only the
// packet is only laid into the download directory, for New Packet to find.
// Usage: prepare-sample [--download-only] SCRATCH_DIR SAMPLE_ZIP
#include "app/ReaderApp.h"
#include "frame/ReaderPalette.h"
#include "store/AreaList.h"
#include "store/Indexer.h"
#include "store/PacketState.h"
#include "store/SetupRecord.h"
#include "store/StoreReporter.h"
#include "sys/ChildProcess.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>

namespace fs = std::filesystem;

namespace {
int fail(const std::string& text) {
    std::fprintf(stderr, "prepare-sample: %s\n", text.c_str());
    return 1;
}

// The store reports through this while there is no screen.
struct PrintingReporter : StoreReporter {
    bool report(ReportKind, const std::string& text) override {
        std::fprintf(stderr, "%s\n", text.c_str());
        return false;
    }
};

void copyPath(char (&field)[80], const fs::path& p) {
    std::snprintf(field, sizeof field, "%s", p.c_str());
}
} // namespace

int main(int argc, char** argv) try {
    bool downloadOnly = argc > 1 && std::strcmp(argv[1], "--download-only") == 0;
    if (downloadOnly) {
        --argc;
        ++argv;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: prepare-sample [--download-only] SCRATCH_DIR SAMPLE_ZIP\n");
        return 2;
    }
    fs::path scratch = fs::absolute(argv[1]);
    fs::path download = scratch / "download", upload = scratch / "upload", work = scratch / "work",
             folders = scratch / "folders";
    std::error_code ec;
    for (const fs::path& d : {download, upload, work, folders}) {
        fs::create_directories(d, ec);
        if (ec) return fail(d.string() + ": " + ec.message());
    }
    if ((scratch / "KELVARA.CFG").string().size() > 79 || work.string().size() > 60)
        return fail("the scratch directory's path is too long for the setup fields");

    fs::path packet = download / "SAMPLE.ZIP";
    fs::copy_file(argv[2], packet, fs::copy_options::overwrite_existing, ec);
    if (ec) return fail(std::string(argv[2]) + ": " + ec.message());

    SetupRecord record{};
    copyPath(record.paths.downloadDir, download);
    copyPath(record.paths.uploadDir, upload);
    copyPath(record.paths.workDir, work);
    copyPath(record.paths.foldersDir, folders);
    std::snprintf(record.paths.editorPath, sizeof record.paths.editorPath, "%s", "vi");
    int16_t areaIndex = 0, msgIndex = 0;
    setDefaults(SetupStore{(scratch / "KELVARA.CFG").string(), record, readerPalette(apColor),
                           areaIndex, msgIndex});
    if (downloadOnly) return 0;

    int rc = runChild({"unzip", "-o", "-q", packet.string(), "-d", work.string()});
    if (rc != 0) return fail("unzip of the sample packet failed");

    PrintingReporter reporter;
    setStoreReporter(&reporter);
    bookmarkPath = packetBookmarkPath(packet.string(), work.string());
    areaList = new TAreaCollection();
    if (indexPacket(*areaList, bookmarkPath, work.string(), "AREAS") != 1)
        return fail("indexing the sample packet failed");
    bool saved = savePacketState(work.string(), TPacketState{0, 0, packet.string()});
    freeAreaList();
    setStoreReporter(nullptr);
    return saved ? 0 : fail("the packet state could not be saved");
} catch (const std::exception& e) {
    return fail(e.what());
}
