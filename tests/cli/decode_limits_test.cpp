// What reading a picture may cost, checked on the command as a user runs it: under a limit on
// its address space, so that a read that would take more fails instead of passing unseen.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "support/process.h"

namespace glyphor {
namespace {

using testing::HasSubstr;

// The sanitizers reserve terabytes of address space up front.
#ifdef GLYPHOR_SANITIZE
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// Runs the shell command with the address space limited to the given MiB; "$CLI" names the
// command-line program.
test::ProcessResult runLimited(int mebibytes, const std::string& command) {
    return test::runProcess(
        {"/bin/sh", "-c",
         "CLI=\"$1\"; ulimit -v " + std::to_string(mebibytes * 1024) + " && " + command, "sh",
         GLYPHOR_CLI});
}

// A whole read of any file below 64 MB stays within 2 GiB: these ask for the most per byte.
TEST(DecodeLimitsTest, CostlyPicturesAreRefusedWithinTwoGibibytes) {
    if (kSanitized) {
        GTEST_SKIP() << "address space limits do not apply under the sanitizers";
    }
    const struct {
        const char* file;
        const char* message;
    } cases[] = {
        {"progressive-cmyk-16384x3906-966b.jpg", "needs 733 MiB to decode, more than 512 MiB"},
        {"arithmetic-100-scans-16384x3906.jpg", "Corrupt JPEG data: bad arithmetic code"},
    };
    for (const auto& c : cases) {
        const std::string path = std::string(GLYPHOR_TEST_DATA_DIR) + "/jpeg/" + c.file;
        const test::ProcessResult r = runLimited(2048, "exec \"$CLI\" decode '" + path + "'");
        EXPECT_EQ(r.exitCode, 1) << c.file;
        EXPECT_THAT(r.err, HasSubstr(c.message)) << c.file;
    }
}

// 20 KB of PNG that is read: 64 million pixels, squares of 64 for the search to look at.
TEST(DecodeLimitsTest, LargestPictureIsSearchedWithinTwoGibibytes) {
    if (kSanitized) {
        GTEST_SKIP() << "address space limits do not apply under the sanitizers";
    }
    const std::string path = std::string(GLYPHOR_TEST_DATA_DIR) + "/png/checker-16384x3906.png";
    const test::ProcessResult r = runLimited(2048, "exec \"$CLI\" decode '" + path + "'");
    EXPECT_EQ(r.exitCode, 4);  // no symbol in it
    EXPECT_THAT(r.err, HasSubstr(path + ": "));
    EXPECT_THAT(r.err, testing::Not(HasSubstr("alloc")));
}

// A pipe tells no size: its buffer grows up to the limit on picture files and stops there,
// without a copy of twice the size on the way.
TEST(DecodeLimitsTest, PipeIsReadUpToTheFileLimitOnly) {
    if (kSanitized) {
        GTEST_SKIP() << "address space limits do not apply under the sanitizers";
    }
    const test::ProcessResult r =
        runLimited(1024, "head -c 540000000 /dev/zero | \"$CLI\" decode /dev/stdin");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "/dev/stdin: /dev/stdin is larger than 512 MiB\n");
}

}  // namespace
}  // namespace glyphor
