/*
 * Checks that runProcess feeds a child its input and hands back its output, errors and exit code.
 */
#include "support/process.h"

#include <gtest/gtest.h>

namespace glyphor::test {
namespace {

TEST(ProcessTest, PassesInputAndCollectsOutputsAndStatus) {
    // More than a Linux pipe's usual 64 KiB, so writing must overlap reading or both sides block.
    const ProcessResult r =
        runProcess({"/bin/sh", "-c", "cat; echo oops >&2; exit 3"}, std::string(200000, 'x'));
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(r.out, std::string(200000, 'x'));
    EXPECT_EQ(r.err, "oops\n");
}

TEST(ProcessTest, CliIsBuiltBesideTheTests) {
    const ProcessResult r = runProcess({GLYPHOR_CLI, "--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("encode"), std::string::npos);
}

}  // namespace
}  // namespace glyphor::test
