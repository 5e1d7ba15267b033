#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/interrupted_write.h"
#include "support/process.h"

namespace glyphor {
namespace {

namespace fs = std::filesystem;
using test::WriteMoment;

// About 9 MB of bitmap: long enough to be caught at each moment of the write.
const std::vector<std::string> kLargeEncode = {GLYPHOR_CLI, "encode", "-s",  "8", "-v",
                                               "40",        "-t",     "bmp", "-o"};

std::vector<std::string> encodeTo(const std::string& path) {
    std::vector<std::string> args = kLargeEncode;
    args.push_back(path);
    args.push_back("interrupted");
    return args;
}

void runEncode(const std::string& path) {
    const std::vector<std::string> args = encodeTo(path);
    std::vector<char*> argv;
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    // Without standard error the program still runs; only its messages are lost.
    if (::freopen("/dev/null", "w", stderr) == nullptr) {
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
}

// Ctrl+C, a kill or a closed terminal during the write: the old file is there, whole, or the
// new one is, and nothing beside it; the program ends with the signal. A file with a second
// name is written into, so a signal then waits until its new bytes are all there.
TEST(InterruptedWrite, SignalsLeaveTheOldFileOrTheNewAndNothingElse) {
    test::TempDir reference;
    const std::string newPath = reference.file("new.bmp");
    ASSERT_EQ(test::runProcess(encodeTo(newPath)).exitCode, 0);
    const std::string newBytes = test::readFileBytes(newPath);
    const std::string oldBytes = "the old picture";

    int interrupted = 0;
    for (const bool linked : {false, true}) {
        std::vector<WriteMoment> moments = {WriteMoment::AtOnce, WriteMoment::TemporaryMade,
                                            WriteMoment::HalfWritten, WriteMoment::Written};
        if (linked) {
            moments.push_back(WriteMoment::WritingInPlace);
        }
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
            for (const WriteMoment moment : moments) {
                SCOPED_TRACE(std::string(linked ? "second name, " : "") + strsignal(signal) + ", " +
                             test::momentName(moment));
                test::TempDir dir;
                const std::string target = dir.file("big.bmp");
                test::writeFileBytes(target, oldBytes);
                if (linked) {
                    fs::create_hard_link(target, dir.file("other name.bmp"));
                }
                const std::vector<std::string> before = test::folderEntries(dir.path());
                const test::InterruptedWrite r =
                    test::interruptWrite([&] { runEncode(target); }, dir.path(), target,
                                         oldBytes.size(), newBytes.size(), signal, moment);
                EXPECT_EQ(test::folderEntries(dir.path()), before);
                const std::string left = test::readFileBytes(target);
                EXPECT_TRUE(left == oldBytes || left == newBytes) << left.size() << " bytes";
                if (linked) {
                    EXPECT_TRUE(test::readFileBytes(dir.file("other name.bmp")) == left);
                }
                if (WIFSIGNALED(r.status)) {
                    EXPECT_EQ(WTERMSIG(r.status), signal);
                    ++interrupted;
                } else {
                    // Done before the signal came.
                    EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0);
                    EXPECT_EQ(left, newBytes);
                }
                if (moment == WriteMoment::WritingInPlace && r.momentSeen) {
                    EXPECT_EQ(left, newBytes) << "a signal during the write into the file";
                }
            }
        }
    }
    EXPECT_GE(interrupted, 6) << "the writes ended before most signals came";
}

}  // namespace
}  // namespace glyphor
