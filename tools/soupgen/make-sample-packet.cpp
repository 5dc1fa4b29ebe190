// make-sample-packet: writes the sample SOUP packet as a ZIP archive.
// Usage: make-sample-packet OUTPUT.zip
#include "tools/soupgen/MailDate.h"
#include "tools/soupgen/SampleContent.h"
#include "tools/soupgen/SoupWriter.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// A scratch directory beside the archive, so that the finished archive is moved into place in
// one rename; removed on every path.
class ScratchDir {
  public:
    explicit ScratchDir(const fs::path& near) {
        std::string pattern = (near / ".sample-packet-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

int fail(const std::string& message) {
    std::cerr << "make-sample-packet: " << message << "\n";
    return 1;
}

} // namespace

int main(int argc, char** argv) try {
    if (argc != 2 || argv[1][0] == '\0') {
        std::cerr << "usage: make-sample-packet OUTPUT.zip\n";
        return 2;
    }
    const fs::path output = argv[1];
    fs::path parent = output.parent_path();
    if (parent.empty()) parent = ".";
    std::error_code ec;
    fs::create_directories(parent, ec);
    if (ec) return fail("cannot create " + parent.string() + ": " + ec.message());

    ScratchDir scratch(parent);
    if (scratch.path().empty())
        return fail("cannot create a scratch directory in " + parent.string() + ": " +
                    std::strerror(errno));

    const fs::path packetDir = scratch.path() / "packet";
    std::vector<std::string> files;
    std::string error;
    if (!soupgen::writePacket(packetDir.string(), soupgen::samplePacket(), files, error))
        return fail(error);

    // Every file dated after the newest message, so that the archive is the same on each build.
    const std::time_t stamp = soupgen::utcSeconds(1996, 6, 24, 12, 0, 0);
    const fs::path archive = scratch.path() / "packet.zip";
    if (!soupgen::zipPacket(packetDir.string(), files, archive.string(), error, stamp))
        return fail(error);

    fs::rename(archive, output, ec);
    if (ec) return fail("cannot write " + output.string() + ": " + ec.message());
    return 0;
} catch (const std::exception& e) {
    std::cerr << "make-sample-packet: " << e.what() << "\n";
    return 1;
}
