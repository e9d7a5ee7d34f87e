// Kills a saving process at random instants of every save path, on a real tmpfs, and checks what
// is left: the old file whole, the new file whole, or a recovery that gives the new text.
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <QByteArray>
#include <QString>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>

#include "buffer/recovery_journal.h"
#include "file_bytes.h"
#include "platform/file_name.h"
#include "platform/recovery_file.h"
#include "small_tmpfs.h"
#include "ui/file_io.h"

namespace {

namespace fs = std::filesystem;

constexpr int kKillsPerPath = 60;
// 8 MiB; Text stops at the first line that reaches this size, so the result may be a little
// longer.
constexpr std::size_t kSize = 8u << 20;

// Texts made from different letters have the same length and line numbers, so the old and the new
// can be told apart by content but not by size. The numbers also make a missing or shifted piece
// show.
std::string Text(char letter) {
    std::string text;
    text.reserve(kSize);
    for (std::size_t line = 0; text.size() < kSize; ++line) {
        text += std::string(60, letter) + std::to_string(line) + "\r\n";
    }
    return text;
}

// One way a save can go. `set_up` runs in the test process, with root's rights, before every fork;
// `as_saver` makes the child give up root before it saves.
struct SavePath {
    const char* name;
    // Makes the document (and what the path needs) in `dir`.
    std::function<void(const std::string& dir, const std::string& doc)> set_up;
    bool as_saver = false;
};

// Each killed run that is judged adds to exactly one count. `recovered` is for a document that is
// neither text whole while its journal gives the new one.
struct Outcome {
    int old_whole = 0;
    int new_whole = 0;
    int recovered = 0;
    int lost = 0;
};

// The save as the editor makes it: the whole new text goes to the recovery before the file is
// written in place.
[[noreturn]] void SaveInChild(const std::string& doc, const std::string& journal,
                              const std::string& text, int ready, bool as_saver) {
    if (as_saver) {
        const gid_t groups[] = {kSaversGroup, kOwnersGroup};
        // The groups must be set before the user: once setuid has given up root, the other two
        // calls would be refused.
        if (::setgroups(2, groups) != 0 || ::setgid(kSaversGroup) != 0 || ::setuid(kSaver) != 0) {
            ::_exit(2);
        }
    }
    platform::WriteOptions options;
    // The journal must be synced before the second byte is sent, because the parent may kill the
    // child at any instant after it, when the document may be half overwritten.
    options.before_in_place = [&] {
        auto file = platform::JournalFile::Create(journal);
        file->Append(buffer::journal::EncodeStart({}) + buffer::journal::EncodeSnapshot(text));
        file->Sync();
        // The file is about to be overwritten: the instant that needs the recovery.
        const char in_place = 2;
        [[maybe_unused]] const ssize_t said = ::write(ready, &in_place, 1);
    };
    // Sent after the change of account, so that the parent's clock covers the save and not the
    // fork or the preparation.
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(ready, &byte, 1);
    // The child is a copy of the test process, so it must not return or let an exception out,
    // which would carry it on into the test's own code. _exit also skips exit handlers and the
    // flushing of buffers copied from the parent.
    try {
        WriteWholeFile(platform::FileNameFromBytes(QByteArray::fromStdString(doc)), text, options);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "the save failed: %s\n", error.what());
        ::_exit(1);
    }
    ::_exit(0);
}

class CrashSave : public testing::TestWithParam<SavePath> {};

// Each case makes two saves to the end to time them, then the killed ones, each on a fresh
// document and with its own journal, and at last one undisturbed save that has to clear the
// directory.
TEST_P(CrashSave, LeavesTheOldFileTheNewOrARecovery) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root: it mounts a tmpfs and saves as other accounts";
    }
    const SavePath& path = GetParam();
    char base_template[] = "/tmp/orvanel-crash-XXXXXX";
    ASSERT_NE(::mkdtemp(base_template), nullptr);
    const std::string base = base_template;
    // mkdtemp gives the directory mode 0700, which would keep the saver's account from reaching
    // anything inside.
    ASSERT_EQ(::chmod(base.c_str(), 0755), 0);
    std::optional<SmallTmpfs> disk(std::in_place, base, "256M");
    ASSERT_TRUE(disk->mounted());
    const std::string dir = base + "/dir";
    const std::string doc = dir + "/doc";
    const std::string recovery = base + "/recovery";
    ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(recovery.c_str(), 0700), 0);
    // The journal is created by the child, which may not be root, so every account must be able to
    // write here.
    ASSERT_EQ(::chmod(recovery.c_str(), 01777), 0);
    const std::string old_text = Text('o');
    const std::string new_text = Text('n');
    // A fixed seed repeats the sequence of delays drawn; where a kill lands still depends on the
    // machine's timing.
    std::mt19937 random(20261220);
    Outcome outcome;
    // The first runs are not killed: how long the save takes spreads the kills over all of it,
    // and every other kill over the write in place alone, where there is one.
    std::int64_t save_us = 0;
    std::int64_t in_place_us = 0;
    const auto since = [](std::chrono::steady_clock::time_point start) {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now() - start)
            .count();
    };
    // Runs -2 and -1 are the timed ones, and the figures of the second replace those of the first.
    for (int kill = -2; kill < kKillsPerPath; ++kill) {
        // A save may have replaced the file, and a set-up may have changed its owner, links or
        // attributes, so each run starts from a new file with one name.
        fs::remove(doc);
        fs::remove(dir + "/other");
        ::chmod(dir.c_str(), 0755);
        WriteBytes(doc, old_text);
        path.set_up(dir, doc);
        const std::string journal = recovery + "/" + std::to_string(kill) + ".journal";
        int ready[2];
        // Each process closes the end it does not use. If the parent kept the writing end open,
        // its wait for a second byte would never end on a path that does not write in place.
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(ready[0]);
            SaveInChild(doc, journal, new_text, ready[1], path.as_saver);
        }
        ::close(ready[1]);
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        const auto start = std::chrono::steady_clock::now();
        int status = 0;
        if (kill < 0) {
            std::int64_t in_place_at = -1;
            // This waits for the second byte or for the pipe to close. If the byte comes at 3000
            // us and the child ends at 10000, the write in place took 7000; if none comes, the
            // time in place is 0.
            if (::read(ready[0], &byte, 1) == 1) {
                in_place_at = since(start);
            }
            ::close(ready[0]);
            ::waitpid(child, &status, 0);
            save_us = since(start);
            in_place_us = in_place_at < 0 ? 0 : save_us - in_place_at;
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save failed";
            ASSERT_EQ(ReadBytes(doc), new_text);
            fs::remove(journal);
            continue;
        }
        std::int64_t window_us = save_us;
        // Odd kills wait until the overwriting is about to begin and count their delay from there;
        // on a path without that step they are spread over the whole save like the even ones.
        if (kill % 2 == 1 && in_place_us > 0) {
            ASSERT_EQ(::read(ready[0], &byte, 1), 1);
            window_us = in_place_us;
        }
        // The delay reaches a tenth beyond the measured time, so slower saves are covered to their
        // end: a window of 10000 us gives 0 to 11000. The 1 keeps the divisor from being zero.
        std::this_thread::sleep_for(std::chrono::microseconds(
            random() % static_cast<std::uint64_t>(window_us * 11 / 10 + 1)));
        ::kill(child, SIGKILL);
        ::close(ready[0]);
        ::waitpid(child, &status, 0);
        // A child that ended before the signal stays a zombie until waitpid, so the kill cannot
        // have hit another process with the same number.
        ASSERT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << "could not become the saver";
        const std::string left = ReadBytes(doc);
        if (left == old_text) {
            ++outcome.old_whole;
        } else if (left == new_text) {
            ++outcome.new_whole;
        } else {
            // A journal that cannot be read or has no snapshot leaves `text` empty, which never
            // equals the new text, so the run counts as lost.
            const auto kept = buffer::journal::Read(ReadBytes(journal));
            const auto text = kept && kept->snapshot
                                  ? buffer::journal::Replay(*kept, *kept->snapshot)
                                  : std::nullopt;
            if (text == new_text) {
                ++outcome.recovered;
            } else {
                ++outcome.lost;
                // This failure does not stop the test, so the remaining kills still run and the
                // printed counts are complete.
                ADD_FAILURE() << path.name << ", kill " << kill << ": the file is cut ("
                              << left.size() << " bytes) and no recovery holds the new text";
            }
        }
        fs::remove(journal);
    }
    // The next save removes what the killed ones left beside the file.
    ::chmod(dir.c_str(), 0755);
    WriteBytes(doc, old_text);
    fs::remove(dir + "/other");
    // The loop removes no temporaries from `dir`, so this one save faces the leavings of every
    // killed run. It is made by the test process itself, as root.
    WriteWholeFile(platform::FileNameFromBytes(QByteArray::fromStdString(doc)), new_text);
    for (const auto& entry : fs::directory_iterator(dir)) {
        EXPECT_FALSE(entry.path().filename().string().starts_with(".orv"))
            << "a temporary was left: " << entry.path();
    }
    std::printf(
        "%s: a save takes %lld us (%lld us in place); %d kills: old whole %d, new whole %d, new "
        "text from the "
        "recovery %d\n",
        path.name, static_cast<long long>(save_us), static_cast<long long>(in_place_us),
        kKillsPerPath, outcome.old_whole, outcome.new_whole, outcome.recovered);
    EXPECT_EQ(outcome.lost, 0);
    // The mount object is destroyed first, before the directory it was mounted under is removed.
    disk.reset();
    fs::remove_all(base);
}

// A step of a case's set-up that did not happen would test another path than the one named.
void Check(int result, const char* what) {
    // Set-ups run in the test process, so the exception reaches the test framework and fails the
    // case.
    if (result != 0) {
        throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
    }
}

const SavePath kPaths[] = {
    {"rename", [](const std::string&, const std::string&) {}},
    {"in place, read-only directory",
     [](const std::string& dir, const std::string& doc) {
         // The saver owns both the file and the directory, but once the directory is read-only it
         // can create nothing beside the document. Root would not be held back by that mode, hence
         // `as_saver`.
         Check(::chown(doc.c_str(), kSaver, kSaversGroup), "chown");
         Check(::chown(dir.c_str(), kSaver, kSaversGroup), "chown");
         ::chmod(dir.c_str(), 0555);
     },
     true},
    {"hard link",
     [](const std::string& dir, const std::string& doc) {
         // Renaming a new file over the document would leave "other" with the old bytes and part
         // the two names.
         Check(::link(doc.c_str(), (dir + "/other").c_str()), "link");
     }},
    {"xattr",
     [](const std::string&, const std::string& doc) {
         const char url[] = "https://example.org/doc";
         ::setxattr(doc.c_str(), "user.xdg.origin.url", url, sizeof url - 1, 0);
     }},
    {"foreign group",
     [](const std::string& dir, const std::string& doc) {
         // The saver may write the document only through the owners' group, which the child joins
         // in setgroups. It owns the directory and could create a file there, but that file would
         // belong to the saver and not to the document's owner.
         Check(::chown(doc.c_str(), kOwner, kOwnersGroup), "chown");
         ::chmod(doc.c_str(), 0664);
         Check(::chown(dir.c_str(), kSaver, kSaversGroup), "chown");
     },
     true},
};

INSTANTIATE_TEST_SUITE_P(Paths, CrashSave, testing::ValuesIn(kPaths),
                         [](const testing::TestParamInfo<SavePath>& info) {
                             std::string name;
                             for (const char c : std::string(info.param.name)) {
                                 // Test names may hold only letters, digits and underscores, so
                                 // "hard link" becomes "hard_link". Two paths must not become the
                                 // same name this way.
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

}  // namespace
