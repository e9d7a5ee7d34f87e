// What the program trusts, tried as an ordinary user (setpriv) against files that other users
// planted: a link in a sticky directory, plug-ins of someone else's or that others may change.
// The modes of the files and directories the program makes are checked as that user too.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <QByteArray>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "file_bytes.h"
#include "platform/file_name.h"
#include "platform/file_trust.h"
#include "platform/recovery_file.h"
#include "ui/file_io.h"

namespace {

namespace fs = std::filesystem;

// The numbers need no account on the system, since chown and setpriv take plain ids. They must
// differ from each other and from 0, or the cases "mine", "root's" and "someone else's" would run
// together.
constexpr uid_t kVictim = 1235;
constexpr uid_t kOther = 1234;
// Set once in main, before a test can run: AsUser starts this same binary again under the other
// user id.
const char* g_program = nullptr;

// The mode is set by chmod after the file exists, so the umask has no say in it. A failed ASSERT
// here leaves only this helper; the calling test goes on, already marked as failed.
void WriteBytes(const std::string& path, const std::string& bytes, uid_t owner, mode_t mode) {
    ::WriteBytes(path, bytes);
    ASSERT_EQ(::chown(path.c_str(), owner, owner), 0);
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

QString Name(const std::string& path) {
    return platform::FileNameFromBytes(QByteArray::fromStdString(path));
}

// The mask keeps the permission, set-id and sticky bits and drops the file type. A path that
// cannot be read gives 0, which equals none of the modes expected below, so a file that was never
// made fails its check.
mode_t ModeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// The checks that run as the ordinary user; each returns whether it held.
bool CheckAsUser(const std::string& which, const std::string& dir) {
    // The wording of the message is part of the check: it tells this refusal from another failure
    // to write, which would throw as well.
    if (which == "link") {
        try {
            WriteWholeFile(Name(dir + "/shared/doc"), "victim's new text\n");
            std::fprintf(stderr, "the save followed the planted link\n");
            return false;
        } catch (const std::runtime_error& error) {
            return std::strstr(error.what(), "refuses to follow") != nullptr;
        }
    }
    if (which == "plugins") {
        using platform::Trust;
        const std::string plugins = dir + "/plugins";
        // A plug-in owned by root passes as the user's own does. The planted one has the harmless
        // mode 0755 and fails by its owner alone; the group-writable one has the right owner and
        // fails by its mode alone.
        return platform::TrustOf(plugins + "/mine.so") == Trust::Trusted &&
               platform::TrustOf(plugins + "/roots.so") == Trust::Trusted &&
               platform::TrustOf(plugins + "/planted.so") == Trust::OtherOwner &&
               platform::TrustOf(plugins + "/group_writable.so") == Trust::OthersMayWrite &&
               platform::TrustOf(dir + "/shared") == Trust::OthersMayWrite &&
               platform::IsOwnDirectory(plugins) && !platform::IsOwnDirectory(dir + "/shared");
    }
    if (which == "modes") {
        ::umask(022);
        // Under umask 022 a file made in the usual way gets 0666 less 022, which is 0644, and a
        // directory 0755. The 0600 and 0700 expected below can therefore come only from the code
        // that makes them.
        const std::string home = dir + "/home";
        platform::MakePrivateDirectory(home + "/.local/share/Orvanel/recovery");
        WritePrivateFile(Name(home + "/main.ini"), "[Editor]\r\n");
        WriteWholeFile(Name(home + "/document.txt"), "text\r\n");
        return ModeOf(home + "/.local") == 0700 && ModeOf(home + "/.local/share/Orvanel") == 0700 &&
               ModeOf(home + "/.local/share/Orvanel/recovery") == 0700 &&
               ModeOf(home + "/main.ini") == 0600 && ModeOf(home + "/document.txt") == 0644;
    }
    // An unknown name counts as a failed check, so a misspelt one cannot pass.
    return false;
}

// Runs one check as the ordinary user, through setpriv as a user would be.
bool AsUser(const std::string& which, const std::string& dir) {
    // Clearing the groups matters: root's supplementary groups would otherwise stay with the
    // process and could open files to it.
    const std::string command = "setpriv --reuid=" + std::to_string(kVictim) +
                                " --regid=" + std::to_string(kVictim) + " --clear-groups -- '" +
                                g_program + "' --as-user " + which + " '" + dir + "'";
    const int status = std::system(command.c_str());
    // The exit status means something only after a normal exit. If setpriv is missing the shell
    // returns 127, which reads as a failed check.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class Trust : public testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) {
            GTEST_SKIP() << "needs root: it plants files as other users and runs as one";
        }
        // An array and not a pointer to a literal, because mkdtemp writes the final name over the
        // X's.
        char base_template[] = "/tmp/orvanel-trust-XXXXXX";
        ASSERT_NE(::mkdtemp(base_template), nullptr);
        dir_ = base_template;
        // mkdtemp makes the directory with 0700, which the ordinary user could not enter.
        ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
        ASSERT_EQ(::mkdir((dir_ + "/home").c_str(), 0755), 0);
        ASSERT_EQ(::chown((dir_ + "/home").c_str(), kVictim, kVictim), 0);
    }
    void TearDown() override {
        // TearDown runs after a skipped SetUp too, and then no directory was made.
        if (!dir_.empty()) {
            fs::remove_all(dir_);
        }
    }
    std::string dir_;
};

TEST_F(Trust, APlantedLinkInAStickyDirectoryIsRefused) {
    // The kernel's protection is what the save relies on; it is switched on for the test where
    // the system has it off, and put back after.
    const std::string setting = "/proc/sys/fs/protected_symlinks";
    const std::string was = ReadBytes(setting);
    if (was.empty()) {
        GTEST_SKIP() << "this system has no protected_symlinks setting";
    }
    // The temporary stream closes at the end of the statement, so the kernel has the value before
    // the check starts.
    std::ofstream(setting) << "1";
    const std::string shared = dir_ + "/shared";
    ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    const std::string victims_file = dir_ + "/home/precious";
    WriteBytes(victims_file, "precious\n", kVictim, 0644);
    ASSERT_EQ(::symlink(victims_file.c_str(), (shared + "/doc").c_str()), 0);
    // The kernel follows a link in a sticky directory that all may write to if the link belongs to
    // the follower or to the directory's owner. Here the directory is root's, the follower is
    // kVictim and the link is kOther's. lchown changes the link itself; chown would change the
    // victim's file.
    ASSERT_EQ(::lchown((shared + "/doc").c_str(), kOther, kOther), 0);
    const bool refused = AsUser("link", dir_);
    // Put back before the expectations.
    std::ofstream(setting) << was;
    EXPECT_TRUE(refused);
    EXPECT_EQ(ReadBytes(victims_file), "precious\n");
}

TEST_F(Trust, PluginsOfOthersOrThatOthersMayChangeAreNotTrusted) {
    const std::string plugins = dir_ + "/plugins";
    ASSERT_EQ(::mkdir(plugins.c_str(), 0755), 0);
    ASSERT_EQ(::chown(plugins.c_str(), kVictim, kVictim), 0);
    WriteBytes(plugins + "/mine.so", "", kVictim, 0755);
    WriteBytes(plugins + "/roots.so", "", 0, 0755);
    WriteBytes(plugins + "/planted.so", "", kOther, 0755);
    WriteBytes(plugins + "/group_writable.so", "", kVictim, 0775);
    ASSERT_EQ(::mkdir((dir_ + "/shared").c_str(), 0777), 0);
    ASSERT_EQ(::chmod((dir_ + "/shared").c_str(), 01777), 0);
    EXPECT_TRUE(AsUser("plugins", dir_));
}

TEST_F(Trust, WhatTheProgramMakesIsTheUsersAlone) {
    EXPECT_TRUE(AsUser("modes", dir_));
}

}  // namespace

int main(int argc, char** argv) {
    g_program = argv[0];
    // The child branch comes before GoogleTest sees the arguments: it runs one check and answers
    // through its exit code.
    if (argc == 4 && std::strcmp(argv[1], "--as-user") == 0) {
        return CheckAsUser(argv[2], argv[3]) ? 0 : 1;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
