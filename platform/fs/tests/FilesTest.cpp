// Reading what the player, the maker or an attacker put on disk: only regular files, only up to a cap,
// never blocking; and the profile lock.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "platform/fs/Files.h"

namespace tu::files {
namespace {
namespace fs = std::filesystem;

// Gives each test a new folder of its own and deletes it afterwards, so leftovers from one test
// cannot change the result of another.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X's in place, so the pattern has to be a writable string;
        // after the call it holds the name of the real folder.
        std::string pattern = (fs::path(::testing::TempDir()) / "files-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path Write(const std::string& name, const std::string& text) const {
        // The stream is a temporary that dies at the end of this statement, so the text is flushed
        // and the file closed before the path is handed back.
        std::ofstream(dir / name, std::ios::binary) << text;
        return dir / name;
    }
    fs::path dir;
};

TEST_F(FilesTest, OnlyRegularFilesWithinTheCapAreRead) {
    Write("small", "hello");
    // The two sides of the 64-byte cap used below: 64 bytes must still be read, 65 must be
    // refused.
    Write("exact", std::string(64, 'x'));
    Write("over", std::string(65, 'x'));
    Write("empty", "");
    fs::create_directories(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);  // nobody writes: a blocking open would hang
    fs::create_symlink("/dev/zero", dir / "zero");         // endless: an uncapped read would eat memory
    fs::create_symlink(dir / "small", dir / "link");       // a link to a regular file is fine
    // A null text means the content is not compared in the loop; "exact" has its length checked
    // after it instead. The error is looked at only for refused files.
    struct Case {
        const char* name;
        ReadStatus status;
        const char* text;
        const char* error;
    } cases[] = {
        {"small", ReadStatus::Ok, "hello", ""},
        {"exact", ReadStatus::Ok, nullptr, ""},
        {"empty", ReadStatus::Ok, "", ""},
        {"link", ReadStatus::Ok, "hello", ""},
        {"over", ReadStatus::TooLarge, nullptr, "is larger than 64 bytes"},
        {"folder", ReadStatus::NotRegular, nullptr, "is not a regular file"},
        {"fifo", ReadStatus::NotRegular, nullptr, "is not a regular file"},
        {"zero", ReadStatus::NotRegular, nullptr, "is not a regular file"},
        {"missing", ReadStatus::Missing, nullptr, "does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadResult r = ReadCapped(dir / c.name, 64);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(bool(r), c.status == ReadStatus::Ok);
        if (c.text) EXPECT_EQ(r.text, c.text);
        if (c.status != ReadStatus::Ok) {
            EXPECT_TRUE(r.text.empty()) << "nothing of a refused file is kept";
            EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
        }
        // Read has to accept and refuse the same paths as ReadCapped, only without the reason.
        EXPECT_EQ(Read(dir / c.name, 64).has_value(), c.status == ReadStatus::Ok);
    }
    EXPECT_EQ(ReadCapped(dir / "exact", 64).text.size(), 64u);
    EXPECT_TRUE(fs::exists(dir / "over")) << "refusing a file never touches it";
}

TEST_F(FilesTest, AFileWithoutReadPermissionIsDeniedNotMissing) {
    // Permission bits do not stop root, so the read below would succeed and the test would fail
    // for no good reason.
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    fs::path f = Write("locked", "{}");
    ::chmod(f.c_str(), 0);
    EXPECT_EQ(ReadCapped(f, 64).status, ReadStatus::Denied);
}

TEST_F(FilesTest, ASecondHolderOfTheProfileLockIsRefusedUntilTheFirstLetsGo) {
    // Starts as true so that the later check for false proves Acquire wrote to it on success.
    bool inUse = true;
    std::string error;
    ProfileLock first = ProfileLock::Acquire(dir / "profile", &inUse, &error);
    ASSERT_TRUE(first.Held()) << error;
    EXPECT_FALSE(inUse);

    // Another process (the lock is per open file, so a second open in this process counts too).
    pid_t child = ::fork();
    // The child must leave through _exit and not return: returning would run the rest of the test
    // and TearDown, deleting the folder under the parent. Its exit code carries the result, 0 when
    // the lock was refused as busy.
    if (child == 0) {
        bool busy = false;
        ProfileLock other = ProfileLock::Acquire(dir / "profile", &busy, nullptr);
        ::_exit(!other.Held() && busy ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the second process was not refused";

    // The child's exit closed only its own copies of the descriptors, so the parent's lock still
    // stands and this attempt must be refused too.
    ProfileLock second = ProfileLock::Acquire(dir / "profile", &inUse, &error);
    EXPECT_FALSE(second.Held());
    EXPECT_TRUE(inUse);
    EXPECT_NE(error.find("profile in use"), std::string::npos) << error;

    // Assigning an empty lock must release the one held so far, without waiting for the end of the
    // scope.
    first = ProfileLock();
    ProfileLock third = ProfileLock::Acquire(dir / "profile", &inUse, &error);
    EXPECT_TRUE(third.Held()) << "released with its holder";
}

}  // namespace
}  // namespace tu::files
