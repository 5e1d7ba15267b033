#include "image/file_replacer.h"

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/interrupted_write.h"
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

// What replacing a file is to keep.
struct Metadata {
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;
    nlink_t links = 0;
    std::map<std::string, std::string> attributes;  // the ACL among them

    bool operator==(const Metadata&) const = default;
};

void PrintTo(const Metadata& m, std::ostream* out) {
    *out << "owner " << m.owner << ", group " << m.group << ", mode " << std::oct << m.mode
         << std::dec << ", " << m.links << " links";
    for (const auto& [name, value] : m.attributes) {
        *out << ", " << name << " (" << value.size() << " bytes)";
    }
}

Metadata metadataOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    Metadata m{
        info.st_uid, info.st_gid, static_cast<mode_t>(info.st_mode & 07777), info.st_nlink, {}};
    char names[4096];
    const ssize_t n = ::llistxattr(path.c_str(), names, sizeof names);
    for (ssize_t k = 0; k < n; k += static_cast<ssize_t>(std::strlen(names + k)) + 1) {
        char value[4096];
        const ssize_t size = ::lgetxattr(path.c_str(), names + k, value, sizeof value);
        m.attributes[names + k] = std::string(value, size > 0 ? std::size_t(size) : 0);
    }
    return m;
}

// An access ACL as the kernel keeps it in system.posix_acl_access: owner rw, user 65534 rw,
// group r, mask rw, others nothing.
std::string namedUserAcl() {
    std::string acl;
    const auto put = [&acl](std::uint32_t value, int bytes) {
        for (int k = 0; k < bytes; ++k) {
            acl += static_cast<char>((value >> (8 * k)) & 0xFF);
        }
    };
    const auto entry = [&put](std::uint16_t tag, std::uint16_t perm, std::uint32_t id) {
        put(tag, 2);
        put(perm, 2);
        put(id, 4);
    };
    const std::uint32_t none = 0xFFFFFFFF;
    put(2, 4);              // version
    entry(0x01, 6, none);   // user::rw-
    entry(0x02, 6, 65534);  // user:65534:rw-
    entry(0x04, 4, none);   // group::r--
    entry(0x10, 6, none);   // mask::rw-
    entry(0x20, 0, none);   // other::---
    return acl;
}

constexpr uid_t kNobody = 65534;

enum WriteResult { kWritten = 0, kRefused = 1, kCannotBecomeUser = 2 };

// Writes the bytes to path in a child process, as the user when one is given, with writes
// past limit bytes failing (as on a full disk) when limit is not 0.
WriteResult writeInChild(const std::string& path, const std::string& bytes, bool asNobody,
                         rlim_t limit) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (asNobody &&
            (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
            ::_exit(kCannotBecomeUser);
        }
        if (limit > 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit small{limit, limit};
            if (::setrlimit(RLIMIT_FSIZE, &small) != 0) {
                ::_exit(kCannotBecomeUser);
            }
        }
        ::_exit(replaceFileContents(path, bytes) ? kWritten : kRefused);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? static_cast<WriteResult>(WEXITSTATUS(status)) : kRefused;
}

// Every kind of target keeps its bytes through a failed write and what it has through a
// successful one; the folder holds what it held. A target that cannot be renamed over
// without losing something is written into: the same file, the same inode.
TEST(FileReplacerTest, ReplacingKeepsWhatTheFileHas) {
    const bool root = ::geteuid() == 0;
    test::TempDir dir;
    fs::permissions(dir.path(), fs::perms(0755));
    const std::string oldBytes = "the old bytes";
    const std::string newBytes(4096, 'n');
    enum Writer {
        kRoot,       // root, on a file of another user
        kOtherUser,  // uid 65534 (made by root), on a file of uid 1 that its group may write
        kOwner,      // the file's owner: uid 65534 made by root, else whoever runs the test
    };
    // The owner of the kOwner cases' files.
    const uid_t owner = root ? kNobody : ::geteuid();
    const gid_t ownerGroup = root ? kNobody : ::getegid();
    struct Case {
        const char* name;
        Writer writer;
        bool inPlace;  // written into rather than replaced
        // Makes the target (and what else the case needs) from a file with the old bytes;
        // false when the file system cannot hold what the case needs.
        std::function<bool(const std::string& folder, const std::string& target)> setUp;
    };
    const auto chown = [](const std::string& path, uid_t uid, gid_t gid) {
        return ::chown(path.c_str(), uid, gid) == 0;
    };
    const auto setAttribute = [](const std::string& path, const char* name,
                                 const std::string& value) {
        return ::setxattr(path.c_str(), name, value.data(), value.size(), 0) == 0;
    };
    const Case cases[] = {
        {"another user's file, written by root", kRoot, false,
         [&](const std::string&, const std::string& t) {
             return chown(t, kNobody, kNobody) && ::chmod(t.c_str(), 0640) == 0;
         }},
        {"another user's file, written by that user's group", kOtherUser, true,
         [&](const std::string&, const std::string& t) {
             return chown(t, 1, kNobody) && ::chmod(t.c_str(), 0664) == 0;
         }},
        {"named-user ACL, written by root", kRoot, false,
         [&](const std::string&, const std::string& t) {
             return chown(t, kNobody, kNobody) &&
                    setAttribute(t, "system.posix_acl_access", namedUserAcl());
         }},
        {"named-user ACL, written by its owner", kOwner, false,
         [&](const std::string&, const std::string& t) {
             return chown(t, owner, ownerGroup) &&
                    setAttribute(t, "system.posix_acl_access", namedUserAcl());
         }},
        {"user. extended attribute, written by root", kRoot, false,
         [&](const std::string&, const std::string& t) {
             return chown(t, kNobody, kNobody) && setAttribute(t, "user.glyphor.note", "kept");
         }},
        {"user. extended attribute, written by its owner", kOwner, false,
         [&](const std::string&, const std::string& t) {
             return chown(t, owner, ownerGroup) && setAttribute(t, "user.glyphor.note", "kept");
         }},
        {"second hard link", kOwner, true,
         [&](const std::string& f, const std::string& t) {
             return chown(t, owner, ownerGroup) &&
                    ::link(t.c_str(), (f + "/second name.png").c_str()) == 0;
         }},
        {"read-only folder, written by its files' owner", kOwner, true,
         [&](const std::string& f, const std::string& t) {
             return chown(t, owner, ownerGroup) && ::chmod(f.c_str(), 0555) == 0;
         }},
        {"read-only folder, written by root", kRoot, false,
         [&](const std::string& f, const std::string&) { return ::chmod(f.c_str(), 0555) == 0; }},
    };
    int run = 0;
    for (const Case& c : cases) {
        if (!root && c.writer != kOwner) {
            std::printf("needs root: %s\n", c.name);
            continue;
        }
        for (const bool fails : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (fails ? ", failed write" : ", written"));
            const std::string folder = dir.file(std::string(c.name) + (fails ? " failed" : ""));
            fs::create_directory(folder);
            fs::permissions(folder, fs::perms(0777));
            const std::string target = folder + "/target.png";
            test::writeFileBytes(target, oldBytes);
            fs::permissions(target, fs::perms(0644));
            if (!c.setUp(folder, target)) {
                std::printf("not on this file system: %s (%s)\n", c.name, std::strerror(errno));
                continue;
            }
            const Metadata before = metadataOf(target);
            const std::vector<std::string> entries = test::folderEntries(folder);
            struct stat old {};
            ::stat(target.c_str(), &old);

            const WriteResult result =
                writeInChild(target, newBytes, root && c.writer != kRoot, fails ? 64 : 0);
            ++run;
            ASSERT_NE(result, kCannotBecomeUser);
            EXPECT_EQ(result, fails ? kRefused : kWritten);
            EXPECT_EQ(test::readFileBytes(target), fails ? oldBytes : newBytes);
            EXPECT_EQ(metadataOf(target), before);
            EXPECT_EQ(test::folderEntries(folder), entries);
            if (before.links > 1) {
                EXPECT_EQ(test::readFileBytes(folder + "/second name.png"),
                          fails ? oldBytes : newBytes);
            }
            struct stat now {};
            ::stat(target.c_str(), &now);
            if (!fails) {
                EXPECT_EQ(now.st_ino == old.st_ino, c.inPlace) << "the same file afterwards";
            }
            ::chmod(folder.c_str(), 0777);
        }
    }
    if (run == 0) {
        GTEST_SKIP() << "no target could be made here";
    }
}

bool writeProcFile(const char* path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    out.close();
    return !out.fail();
}

// A small tmpfs at the folder, seen by this process only: in a mount namespace of its own
// (root), or in a user namespace as well (an ordinary user, where the system allows it).
bool mountSmallFileSystem(const std::string& folder, std::size_t bytes, std::string& why) {
    if (::unshare(CLONE_NEWNS) != 0) {
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            why = std::string("no mount namespace: ") + std::strerror(errno);
            return false;
        }
        if (!writeProcFile("/proc/self/setgroups", "deny") ||
            !writeProcFile("/proc/self/uid_map",
                           std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
            !writeProcFile("/proc/self/gid_map",
                           std::to_string(gid) + " " + std::to_string(gid) + " 1")) {
            why = "cannot map the user into a user namespace";
            return false;
        }
    }
    // Kept from the rest of the system, whatever the mounts' propagation.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("glyphor-test", folder.c_str(), "tmpfs", 0,
                ("size=" + std::to_string(bytes) + ",mode=0700").c_str()) != 0) {
        why = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
        return false;
    }
    return true;
}

// Fills the file system with one file until no byte more fits, then frees the given
// number of bytes from it.
void fillLeaving(const std::string& filler, std::size_t room) {
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const std::string block(65536, 'f');
    off_t size = 0;
    for (;;) {
        const ssize_t n = ::write(fd, block.data(), block.size());
        if (n <= 0) {
            break;
        }
        size += n;
    }
    ASSERT_GE(size, static_cast<off_t>(room));
    ASSERT_EQ(::ftruncate(fd, size - static_cast<off_t>(room)), 0);
    ::close(fd);
}

// On a full file system: a file replaced by renaming needs room for its new bytes, a file
// written into (here, one with a second name) room for them beside it and for its growth;
// where there is not, the old bytes stay, with no file left beside them.
TEST(FileReplacerTest, FullFileSystemKeepsTheOldBytes) {
    test::TempDir dir;
    const std::string mounted = dir.file("small");
    fs::create_directory(mounted);
    std::string why;
    if (!mountSmallFileSystem(mounted, 1 << 20, why)) {
        GTEST_SKIP() << why << "; the other tests stand for a full disk with the file size limit";
    }
    struct Unmount {
        std::string at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{mounted};

    const std::string plain = mounted + "/plain.png";
    const std::string linked = mounted + "/linked.png";
    const std::string oldBytes = "old";
    const std::string newBytes(64 * 1024, 'n');
    for (const std::string& path : {plain, linked}) {
        test::writeFileBytes(path, oldBytes);
        fs::permissions(path, fs::perms(0640));
        ::setxattr(path.c_str(), "user.glyphor.note", "kept", 4, 0);
    }
    ASSERT_EQ(::link(linked.c_str(), (mounted + "/second name.png").c_str()), 0);
    const Metadata plainBefore = metadataOf(plain), linkedBefore = metadataOf(linked);

    // Room for the new bytes once, not for them beside a file that grows to hold them too.
    fillLeaving(mounted + "/filler", newBytes.size() + 4096);
    const std::vector<std::string> entries = test::folderEntries(mounted);
    std::string reason;
    EXPECT_FALSE(replaceFileContents(linked, newBytes, &reason));
    EXPECT_EQ(reason, "No space left on device");
    EXPECT_EQ(test::readFileBytes(linked), oldBytes);
    EXPECT_EQ(test::readFileBytes(mounted + "/second name.png"), oldBytes);
    EXPECT_EQ(metadataOf(linked), linkedBefore);
    EXPECT_EQ(test::folderEntries(mounted), entries);

    EXPECT_TRUE(replaceFileContents(plain, newBytes, &reason)) << reason;
    EXPECT_EQ(test::readFileBytes(plain), newBytes);
    EXPECT_EQ(metadataOf(plain), plainBefore);

    // Full: neither can be written, and both stay as they were.
    fillLeaving(mounted + "/filler", 0);
    const std::string newerBytes(64 * 1024, 'm');
    for (const std::string& path : {plain, linked}) {
        SCOPED_TRACE(path);
        const std::string kept = test::readFileBytes(path);
        const Metadata before = metadataOf(path);
        EXPECT_FALSE(replaceFileContents(path, newerBytes, &reason));
        EXPECT_EQ(reason, "No space left on device");
        EXPECT_EQ(test::readFileBytes(path), kept);
        EXPECT_EQ(metadataOf(path), before);
        EXPECT_EQ(test::folderEntries(mounted), entries);
    }

    // With room again, the file with two names gets its new bytes under both.
    fs::remove(mounted + "/filler");
    EXPECT_TRUE(replaceFileContents(linked, newBytes, &reason)) << reason;
    EXPECT_EQ(test::readFileBytes(mounted + "/second name.png"), newBytes);
    EXPECT_EQ(metadataOf(linked), linkedBefore);
}

}  // namespace
}  // namespace glyphor
