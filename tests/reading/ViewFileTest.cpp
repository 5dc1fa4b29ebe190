// View File: the chosen file opens in a window left on the desktop; Cancel opens none; the
// current directory is the same afterwards, wherever the dialog went.
#include "tests/replies/RepliesFixture.h"

#include "frame/Commands.h"
#include "reading/FileViewer.h"
#include "reading/FileViewerWindow.h"
#include "reading/ViewFile.h"
#include "ui/DeskTop.h"

#include <unistd.h>

namespace {

using namespace repliestest;

std::string currentDirectory() {
    char buf[4096];
    return ::getcwd(buf, sizeof buf) ? buf : "";
}

struct ViewFileTest : ExchangeTest {
    std::vector<TFileViewerWindow*> viewers() {
        std::vector<TFileViewerWindow*> found;
        TProgram::deskTop->forEach([&](TView* v) {
            if (auto* w = dynamic_cast<TFileViewerWindow*>(v)) found.push_back(w);
        });
        return found;
    }
};

TEST_F(ViewFileTest, ChosenFileOpensInAWindowOnTheDesktop) {
    std::string here = currentDirectory();
    writeFile(work + "/notes.txt", "some notes\n");
    viewFile(app); // cancelled
    EXPECT_TRUE(viewers().empty());
    // The dialog goes into the work directory, the program does not.
    choices = {work + "/", "notes.txt"};
    viewFile(app);
    EXPECT_EQ(dialogDirectory, work + "/");
    EXPECT_EQ(currentDirectory(), here);
    ASSERT_EQ(viewers().size(), 1u);
    TFileViewerWindow* w = viewers()[0];
    EXPECT_EQ(w->helpCtx, hcFileViewer);
    EXPECT_EQ(w->title, work + "/notes.txt");
    EXPECT_EQ(w->viewer->fileLines, std::vector<std::string>{"some notes"});
    EXPECT_TRUE(boxes.empty());
}

} // namespace
