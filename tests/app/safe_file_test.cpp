/*
 * Checks how a document is saved and read on a real file system, and how file names travel between
 * bytes and QString. Situations() builds a table of scenes; for each one SaveSituation makes a
 * directory under /tmp, lets the row prepare it, records the document's state, saves through
 * Save() and compares the bytes, mode, owner, links and leftovers with what the row expects. Some
 * rows save as another account or on a small full disk and are skipped without root. The two tests
 * at the end cover refused reads and names that are not valid UTF-8.
 */
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <QByteArray>
#include <QString>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "platform/file_name.h"
#include "platform/safe_file.h"
#include "small_tmpfs.h"
#include "ui/file_io.h"

namespace {

namespace fs = std::filesystem;

// Follows symbolic links, so for a linked document it describes the target. A failed call is
// reported as a test failure and leaves the result zeroed.
struct stat Stat(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info;
}

// Each line carries its own offset ("old text 0", then "old text 11"), so lost or shifted bytes
// show up in a comparison. The last line is cut to reach exactly the asked size.
std::string OldText(std::size_t size) {
    std::string text;
    while (text.size() < size) {
        text += "old text " + std::to_string(text.size()) + "\n";
    }
    text.resize(size);
    return text;
}

// Who saves: the test's own account, or another one with the given groups (root only).
struct Saver {
    // When this is empty the test process saves by itself, and the group fields below are not
    // used.
    std::optional<uid_t> uid;
    gid_t gid = 0;
    std::vector<gid_t> groups;
};

// One file situation: the directory `dir` holds the document "doc" that is saved.
struct Scene {
    std::string dir;
    // A row may point this elsewhere, as the long-name rows do; the checks read it again after the
    // set-up.
    std::string doc;
    Saver saver;
    // Held by the scene so that the mount outlasts the set-up and is still there when the result
    // is checked.
    std::optional<SmallTmpfs> disk;
};

struct Situation {
    std::string name;
    bool needs_root;
    std::function<void(Scene&)> set_up;
    std::size_t new_size;
    // The expected outcome; when it is false the old bytes must still be there.
    bool saved;
    // The document stays the same file (inode): what its other names and open handles see.
    bool same_inode;
    // Another name of the same file, which must show what the document shows.
    const char* other_name = nullptr;
};

// GoogleTest finds this by its name and prints the row's name in place of a dump of the struct's
// bytes.
void PrintTo(const Situation& situation, std::ostream* out) {
    *out << situation.name;
}

// Saves through the program's one writer, as the scene's saver; true when the save succeeded.
bool Save(const Scene& scene, const std::string& bytes) {
    const QString doc = platform::FileNameFromBytes(QByteArray::fromStdString(scene.doc));
    if (!scene.saver.uid) {
        try {
            WriteWholeFile(doc, bytes);
            return true;
        } catch (const std::runtime_error&) {
            return false;
        }
    }
    // A process that gives up root cannot take it back, so the save runs in a child and the test
    // itself stays root for the checks and the cleanup.
    const pid_t child = ::fork();
    if (child == 0) {
        // The user changes last: once root is gone, setting the groups would be refused.
        const bool as_saver =
            ::setgroups(scene.saver.groups.size(), scene.saver.groups.data()) == 0 &&
            ::setgid(scene.saver.gid) == 0 && ::setuid(*scene.saver.uid) == 0;
        // The exit code carries the outcome: 0 saved, 1 refused by the writer, 2 the account could
        // not be taken on. _exit leaves at once, without the exit handlers and buffered output
        // copied from the parent.
        if (!as_saver) {
            ::_exit(2);
        }
        try {
            WriteWholeFile(doc, bytes);
            ::_exit(0);
        } catch (const std::runtime_error&) {
            ::_exit(1);
        }
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child killed by a signal fails here and also counts as not saved.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 2) << "could not become the saver";
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void MakeDoc(Scene& scene, mode_t mode, std::size_t size = 100) {
    WriteBytes(scene.doc, OldText(size));
    // The mode is set separately because the one given at creation is narrowed by the umask.
    ASSERT_EQ(::chmod(scene.doc.c_str(), mode), 0);
}

void GiveTo(const std::string& path, uid_t uid, gid_t gid) {
    ASSERT_EQ(::chown(path.c_str(), uid, gid), 0);
}

// Order matters: the disk is mounted over the directory first, then the document and its second
// name are made on it, and only then is the remaining space used up.
void FullDisk(Scene& scene, std::size_t old_size, bool linked) {
    scene.disk.emplace(scene.dir, "1M");
    ASSERT_TRUE(scene.disk->mounted());
    MakeDoc(scene, 0640, old_size);
    if (linked) {
        ASSERT_EQ(::link(scene.doc.c_str(), (scene.dir + "/other").c_str()), 0);
    }
    scene.disk->Fill();
}

std::vector<Situation> Situations() {
    // After the size come the expected success and whether the inode must stay. False in that last
    // place means the inode is not checked, not that it must change.
    std::vector<Situation> situations = {
        {"plain file keeps its mode", false, [](Scene& s) { MakeDoc(s, 0640); }, 300, true, false},
        {"new file", false, [](Scene&) {}, 300, true, false},
        {"hard link keeps both names on one file", false,
         [](Scene& s) {
             // Renaming a new file over "doc" would leave "other" with the old bytes, so this save
             // has to write into the existing file.
             MakeDoc(s, 0644);
             ASSERT_EQ(::link(s.doc.c_str(), (s.dir + "/other").c_str()), 0);
         },
         300, true, true, "other"},
        {"setgid and sticky bits", false, [](Scene& s) { MakeDoc(s, 03664); }, 300, true, false},
        {"255-byte name", false,
         [](Scene& s) {
             // 251 letters and ".txt" make 255 bytes, the longest name Linux file systems commonly
             // take, so a temporary name made by adding to it would not fit.
             s.doc = s.dir + "/" + std::string(251, 'n') + ".txt";
             MakeDoc(s, 0644);
         },
         300, true, false},
        // The temporary lies beside the file, named from its directory: a path at the
        // system's limit still saves through a rename.
        {"4093-byte path", false,
         [](Scene& s) {
             // A directory of 4085 bytes, where a temporary named by its full path would not
             // fit.
             std::string path = s.dir;
             // Each turn adds one level, a slash and at most 200 letters, and creates it before
             // going deeper. From a start of 28 bytes, twenty turns add 201 each and the last adds
             // 37, which gives 4085; "/doc.txt" then brings the path to 4093.
             while (path.size() < 4085) {
                 path += '/';
                 path.append(std::min<std::size_t>(200, 4085 - path.size()), 'd');
                 ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
             }
             s.doc = path + "/doc.txt";
             MakeDoc(s, 0644);
         },
         300, true, false},
        {"symbolic link writes its target", false,
         [](Scene& s) {
             const std::string target = s.dir + "/target";
             WriteBytes(target, OldText(100));
             ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
             // The link's text is relative, so it is resolved from the directory that holds the
             // link.
             ASSERT_EQ(::symlink("target", s.doc.c_str()), 0);
         },
         300, true, false, "target"},
        {"foreign owner and group, saved by root", true,
         [](Scene& s) {
             // A file created by root would belong to root, so a replaced document needs its owner
             // and group set again.
             MakeDoc(s, 0664);
             GiveTo(s.doc, kOwner, kOwnersGroup);
         },
         300, true, false},
        {"group-writable file saved by a member of its group", true,
         [](Scene& s) {
             MakeDoc(s, 0664);
             GiveTo(s.doc, kOwner, kOwnersGroup);
             // The saver owns the directory and could create a file there, but could not give it
             // to the document's owner. Keeping the owner therefore means writing in place.
             GiveTo(s.dir, kSaver, kSaversGroup);
             s.saver = {kSaver, kSaversGroup, {kSaversGroup, kOwnersGroup}};
         },
         300, true, true},
        {"writable file in a read-only directory", true,
         [](Scene& s) {
             MakeDoc(s, 0644);
             GiveTo(s.doc, kSaver, kSaversGroup);
             GiveTo(s.dir, kSaver, kSaversGroup);
             // Without write permission the saver can create no temporary file here, even as the
             // directory's owner, but the document itself can still be written.
             ASSERT_EQ(::chmod(s.dir.c_str(), 0555), 0);
             s.saver = {kSaver, kSaversGroup, {kSaversGroup}};
         },
         300, true, true},
        {"another user's file in a sticky directory", true,
         [](Scene& s) {
             MakeDoc(s, 0666);
             GiveTo(s.doc, kOwner, kOwnersGroup);
             // In a sticky directory only the owner of the file or of the directory, or root, may
             // rename over an entry. The saver is none of these, while mode 0666 still allows
             // writing in place.
             ASSERT_EQ(::chmod(s.dir.c_str(), 01777), 0);
             s.saver = {kSaver, kSaversGroup, {kSaversGroup}};
         },
         300, true, true},
        {"full disk, hard-linked file, fewer bytes", true,
         [](Scene& s) { FullDisk(s, 8192, true); }, 100, true, true, "other"},
        {"full disk, hard-linked file, 1 MiB", true, [](Scene& s) { FullDisk(s, 100, true); },
         1 << 20, false, true, "other"},
    };
    // The document has one name and 100 old bytes, and each of these sizes must fail and leave
    // them intact, even a single byte. The hard-linked row with 100 bytes over 8192 succeeds
    // instead, because the new text fits in space the file already holds.
    for (const std::size_t size : {1u, 4096u, 16384u, 65536u, 1u << 20}) {
        situations.push_back({"full disk, " + std::to_string(size) + " bytes", true,
                              [](Scene& s) { FullDisk(s, 100, false); }, size, false, true});
    }
    return situations;
}

class SaveSituation : public testing::TestWithParam<Situation> {};

TEST_P(SaveSituation, KeepsWhatTheUserExpects) {
    const Situation& situation = GetParam();
    if (situation.needs_root && ::geteuid() != 0) {
        GTEST_SKIP() << "needs root: it mounts a small tmpfs or gives files to other accounts";
    }
    // An array rather than a pointer to a literal, because mkdtemp writes the final name into it.
    char base_template[] = "/tmp/orvanel-save-XXXXXX";
    ASSERT_NE(::mkdtemp(base_template), nullptr);
    const std::string base = base_template;
    // mkdtemp makes the directory with mode 0700, which would keep the other accounts from
    // reaching the document.
    ASSERT_EQ(::chmod(base.c_str(), 0755), 0);
    Scene scene;
    scene.dir = base + "/dir";
    ASSERT_EQ(::mkdir(scene.dir.c_str(), 0755), 0);
    scene.doc = scene.dir + "/doc";
    situation.set_up(scene);
    // An ASSERT inside a set-up function leaves only that function; this check stops the test
    // before it saves into a half-built scene.
    ASSERT_FALSE(HasFatalFailure());

    struct stat before {};
    const bool existed = ::stat(scene.doc.c_str(), &before) == 0;
    const std::string old_bytes = ReadBytes(scene.doc);
    const std::string new_bytes = std::string(situation.new_size, 'n');
    EXPECT_EQ(Save(scene, new_bytes), situation.saved);

    // All or nothing: the document holds the complete new text or the complete old one.
    EXPECT_EQ(ReadBytes(scene.doc), situation.saved ? new_bytes : old_bytes);
    const struct stat after = Stat(scene.doc);
    if (existed) {
        // The whole mode is compared, file type and special bits included, so the 03664 row also
        // proves that setgid and sticky survive.
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(after.st_nlink, before.st_nlink);
        if (situation.same_inode) {
            EXPECT_EQ(after.st_ino, before.st_ino);
        }
    } else {
        // The umask can be read only by setting it, so it is put back at once. With a umask of 022
        // a new file must come out as 0666 & ~022 = 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        EXPECT_EQ(after.st_mode & 07777, 0666 & ~mask);
    }
    if (situation.other_name != nullptr) {
        EXPECT_EQ(ReadBytes(scene.dir + "/" + situation.other_name), ReadBytes(scene.doc));
    }
    // lstat looks at the name itself, not its target: a link must still be a link after the save.
    // The expectation hangs on the row's name beginning with "symbolic", so renaming that row
    // breaks it.
    struct stat link {};
    ASSERT_EQ(::lstat(scene.doc.c_str(), &link), 0);
    EXPECT_EQ(S_ISLNK(link.st_mode), situation.name.starts_with("symbolic"));
    ::chmod(scene.dir.c_str(), 0755);
    // Runs while the small disk is still mounted, since a temporary left on it would be out of
    // sight afterwards.
    for (const auto& entry : fs::directory_iterator(scene.dir)) {
        EXPECT_FALSE(entry.path().filename().string().starts_with(".orv"))
            << "a temporary file was left: " << entry.path();
    }
    // The disk goes first, because a directory that is still a mount point cannot be removed.
    scene.disk.reset();
    fs::remove_all(base);
}

// GoogleTest accepts only letters, digits and underscores here, so "255-byte name" becomes
// "255_byte_name". Row names must still differ after this change.
INSTANTIATE_TEST_SUITE_P(Files, SaveSituation, testing::ValuesIn(Situations()),
                         [](const testing::TestParamInfo<Situation>& info) {
                             std::string name;
                             for (const char c : info.param.name) {
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

TEST(ReadRegularFile, RefusesWhatIsNoRegularFileAndWhatIsTooLarge) {
    char base_template[] = "/tmp/orvanel-read-XXXXXX";
    ASSERT_NE(::mkdtemp(base_template), nullptr);
    const std::string base = base_template;
    const std::string pipe = base + "/pipe";
    // Opening a pipe without a writer for plain reading blocks, so a reader that did not refuse it
    // could hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // One byte over the limit of 100 used in the table; the same file must be read when the limit
    // is 101, so the limit itself is allowed.
    WriteBytes(base + "/big", std::string(101, 'b'));
    struct Case {
        const char* name;
        std::string path;
        const char* reason;
    };
    const Case cases[] = {
        {"pipe", pipe, "not a regular file"},
        {"device", "/dev/zero", "not a regular file"},
        {"directory", base, "is a directory"},
        {"larger than the limit", base + "/big", "larger than 100 bytes"},
        {"missing", base + "/none", "No such file"},
    };
    for (const Case& c : cases) {
        try {
            platform::ReadRegularFile(c.path, 100);
            ADD_FAILURE() << c.name << " was read";
        } catch (const std::runtime_error& error) {
            // Only part of the message is compared, which leaves the wording around the reason
            // free to change.
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos)
                << c.name << ": " << error.what();
        }
    }
    EXPECT_EQ(platform::ReadRegularFile(base + "/big", 101), std::string(101, 'b'));
    // Writing refuses a pipe as well, rather than sending the text into it or replacing it.
    EXPECT_THROW(platform::WriteFileSafely(pipe, "x"), std::runtime_error);
    fs::remove_all(base);
}

TEST(FileNames, EveryNameComesBackByteForByte) {
    const struct {
        const char* name;
        QByteArray bytes;
        QString reads_as;
    } cases[] = {
        {"ASCII", "/tmp/a.txt", "/tmp/a.txt"},
        {"UTF-8 Cyrillic", "/tmp/\xd0\x9f\xd1\x80\xd0\xb8.txt", QString::fromUtf8("/tmp/При.txt")},
        {"Windows-1251", "/tmp/\xcf\xf0\xe8\xe2\xe5\xf2.txt", QString()},
        {"cut UTF-8 sequence", "a\xd0", QString()},
        {"encoded surrogate", "a\xed\xb2\x80", QString()},
        {"overlong slash", "a\xc0\xaf", QString()},
        {"four-byte sign", "\xf0\x9f\x98\x80", QString::fromUtf8("\xf0\x9f\x98\x80")},
    };
    for (const auto& c : cases) {
        const QString name = platform::FileNameFromBytes(c.bytes);
        // A null QString marks names that are not valid UTF-8: how they look is left open, and
        // only the way back is checked.
        if (!c.reads_as.isNull()) {
            EXPECT_EQ(name, c.reads_as) << c.name;
        }
        QByteArray back;
        ASSERT_TRUE(platform::FileNameToBytes(name, back)) << c.name;
        // Comparing bytes catches a decoder that accepts too much: the overlong C0 AF must not
        // come back as a plain "/".
        EXPECT_EQ(back, c.bytes) << c.name;
    }
    // What the desktop is handed to open such a file.
    const QString windows_1251 = platform::FileNameFromBytes("/tmp/\xcf\xf0 &#.txt");
    // The URL carries the name's own bytes, CF and F0, not the UTF-8 form of some letters. The
    // space, "&" and "#" are escaped too; a bare "#" would cut the path and start a fragment.
    EXPECT_EQ(platform::LocalFileUrl(windows_1251).toEncoded(), "file:///tmp/%CF%F0%20%26%23.txt");
    const QString utf8 = QString::fromUtf8("/tmp/При вет.txt");
    EXPECT_EQ(platform::LocalFileUrl(utf8), QUrl::fromLocalFile(utf8));
    QByteArray bytes;
    // These have no usable file name: a lone surrogate has no UTF-8 form, and a zero byte would
    // end the path early in a system call.
    EXPECT_FALSE(platform::FileNameToBytes(QString(QChar(0xD800)), bytes)) << "lone surrogate";
    EXPECT_FALSE(platform::FileNameToBytes(QString(QChar(0)), bytes)) << "zero";
}

}  // namespace
