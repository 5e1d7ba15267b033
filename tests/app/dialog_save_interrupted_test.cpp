#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/fake_dialog_host.h"
#include "app/glyphor_dlg.h"
#include "support/interrupted_write.h"
#include "support/process.h"

namespace glyphor {
namespace {

using test::WriteMoment;

// A version-40 symbol at 8 pixels a module: a bitmap of about 9 MB.
void saveLargeSymbol(const std::string& path) {
    test::FakeDialogHost host;
    CGlyphorDlg dlg{host};
    host.DoModal(dlg);
    host.type("interrupted");
    host.choose(kIdVersion, 40);
    host.choose(kIdModuleSize, 7);
    host.fileReplies.push_back({true, path, 1});
    dlg.OnSaveImage();
}

// The dialog's save writes as every front does: a signal during it leaves the old file or the
// new one and nothing beside it, and ends the program with the signal.
TEST(DialogSaveInterrupted, SignalsLeaveTheOldFileOrTheNewAndNothingElse) {
    test::TempDir reference;
    saveLargeSymbol(reference.file("new.bmp"));
    const std::string newBytes = test::readFileBytes(reference.file("new.bmp"));
    ASSERT_GT(newBytes.size(), 8u << 20);
    const std::string oldBytes = "the old picture";
    int interrupted = 0;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        for (const WriteMoment moment :
             {WriteMoment::TemporaryMade, WriteMoment::HalfWritten, WriteMoment::Written}) {
            SCOPED_TRACE(std::string(strsignal(signal)) + ", " + test::momentName(moment));
            test::TempDir dir;
            const std::string target = dir.file("saved.bmp");
            test::writeFileBytes(target, oldBytes);
            const test::InterruptedWrite r =
                test::interruptWrite([&] { saveLargeSymbol(target); }, dir.path(), target,
                                     oldBytes.size(), newBytes.size(), signal, moment);
            EXPECT_EQ(test::folderEntries(dir.path()), std::vector<std::string>{"saved.bmp"});
            const std::string left = test::readFileBytes(target);
            EXPECT_TRUE(left == oldBytes || left == newBytes) << left.size() << " bytes";
            if (WIFSIGNALED(r.status)) {
                EXPECT_EQ(WTERMSIG(r.status), signal);
                ++interrupted;
            } else {
                EXPECT_EQ(left, newBytes);
            }
        }
    }
    EXPECT_GE(interrupted, 3) << "the saves ended before most signals came";
}

}  // namespace
}  // namespace glyphor
