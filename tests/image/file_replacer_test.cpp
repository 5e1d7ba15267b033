#include "image/file_replacer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/process.h"

namespace glyphor {
namespace {

namespace fs = std::filesystem;

const std::string kBytes = "new contents\n";

bool write(const std::string& path, std::string* reason = nullptr) {
    return replaceFileContents(path, kBytes, reason);
}

std::size_t entriesIn(const fs::path& folder) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) {
        ++n;
    }
    return n;
}

TEST(FileReplacerTest, LinksAreFollowedAndTheirTargetsReplaced) {
    test::TempDir dir;
    fs::create_directory(dir.file("sub"));
    test::writeFileBytes(dir.file("sub/target"), "old");
    fs::permissions(dir.file("sub/target"), fs::perms(0640));
    // A relative link is read from the link's own folder, and a chain is followed to its end.
    fs::create_symlink("sub/target", dir.file("link"));
    fs::create_symlink(dir.file("link"), dir.file("link2"));
    ASSERT_TRUE(write(dir.file("link2")));
    EXPECT_TRUE(fs::is_symlink(dir.file("link")));
    EXPECT_TRUE(fs::is_symlink(dir.file("link2")));
    EXPECT_EQ(test::readFileBytes(dir.file("sub/target")), kBytes);
    EXPECT_EQ(fs::status(dir.file("sub/target")).permissions(), fs::perms(0640));
    EXPECT_EQ(entriesIn(dir.path()), 3u);
    EXPECT_EQ(entriesIn(dir.file("sub")), 1u);

    // A link to a name not made yet: the file is made there, as a shell's '>' makes it.
    fs::create_symlink("sub/later", dir.file("dangling"));
    ASSERT_TRUE(write(dir.file("dangling")));
    EXPECT_TRUE(fs::is_symlink(dir.file("dangling")));
    EXPECT_EQ(test::readFileBytes(dir.file("sub/later")), kBytes);

    fs::create_symlink("loop", dir.file("loop"));
    std::string reason;
    EXPECT_FALSE(write(dir.file("loop"), &reason));
    EXPECT_EQ(reason, "Too many levels of symbolic links");
}

TEST(FileReplacerTest, FifoIsWrittenIntoAndStaysAFifo) {
    test::TempDir dir;
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The reader is there first, so the writer does not wait for one; the bytes fit in the
    // pipe. A FIFO replaced by a file would leave the reader with nothing, not hanging.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    EXPECT_TRUE(write(fifo));
    char buffer[64];
    const ssize_t n = ::read(reader, buffer, sizeof buffer);
    ::close(reader);
    EXPECT_EQ(std::string(buffer, n > 0 ? std::size_t(n) : 0), kBytes);
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(entriesIn(dir.path()), 1u);
}

// Root makes its own device nodes, so that a replacer at fault spoils no node of /dev; an
// ordinary user cannot replace /dev/full, so it is safe to try.
TEST(FileReplacerTest, CharacterDeviceIsWrittenIntoAndStaysADevice) {
    test::TempDir dir;
    const bool root = ::geteuid() == 0;
    const std::string full = root ? dir.file("full") : "/dev/full";
    if (root) {
        ASSERT_EQ(::mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);
    }
    std::string reason;
    EXPECT_FALSE(write(full, &reason));
    EXPECT_EQ(reason, "No space left on device");
    EXPECT_TRUE(fs::is_character_file(full));
    if (!root) {
        GTEST_SKIP() << "making a device node needs root; only /dev/full was tried";
    }
    const std::string null = dir.file("null");
    ASSERT_EQ(::mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    fs::create_symlink("null", dir.file("stdout"));
    EXPECT_TRUE(write(null));
    EXPECT_TRUE(write(dir.file("stdout")));
    EXPECT_TRUE(fs::is_character_file(null));
    EXPECT_TRUE(fs::is_symlink(dir.file("stdout")));
    EXPECT_EQ(entriesIn(dir.path()), 3u);
}

TEST(FileReplacerTest, TargetsThatCannotBeWrittenKeepTheirContents) {
    test::TempDir dir;
    fs::create_directory(dir.file("folder"));
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {dir.file("folder"), "Is a directory"},
        {dir.file("folder/"), "Is a directory"},
        {dir.file("missing/x.bmp"), "No such file or directory"},
        {"", "No such file or directory"},
    };
    for (const auto& c : cases) {
        std::string reason;
        EXPECT_FALSE(write(c.path, &reason)) << c.path;
        EXPECT_EQ(reason, c.reason) << c.path;
    }
    EXPECT_EQ(entriesIn(dir.path()), 1u);
    EXPECT_TRUE(fs::is_empty(dir.file("folder")));
}

// A file the user made read-only is refused as cp refuses it, though its folder would let a
// rename replace it. Root may write any file, so the check runs as an ordinary user.
TEST(FileReplacerTest, ReadOnlyFileIsRefused) {
    test::TempDir dir;
    fs::permissions(dir.path(), fs::perms(0777));
    const std::string path = dir.file("kept.bmp");
    test::writeFileBytes(path, "the user's file");
    fs::permissions(path, fs::perms(0444));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            ::_exit(10);
        }
        std::string reason;
        const bool written = write(path, &reason);
        ::_exit(written ? 11 : reason == "Permission denied" ? 0 : 12);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 10) {
        GTEST_SKIP() << "root here cannot become an ordinary user";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0) << "11: replaced, 12: refused for another reason";
    EXPECT_EQ(test::readFileBytes(path), "the user's file");
    EXPECT_EQ(entriesIn(dir.path()), 1u);
}

}  // namespace
}  // namespace glyphor
