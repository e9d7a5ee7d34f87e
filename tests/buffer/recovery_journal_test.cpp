/*
 * Builds journals in memory by joining encoded records, reads them back, and replays their edits
 * over a base text. A journal opens with a start record describing the base file; edits, times,
 * snapshots and chosen formats follow in the order they happened. The damaged journals show that
 * reading keeps the records ahead of the damage, and that whether edits fit is decided by the
 * replay, not by the read.
 */
#include "buffer/recovery_journal.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace buffer::journal;

// The path holds bytes that are not valid UTF-8, so it has to come back byte for byte. `length`
// matches the ten letters the tests replay over.
Base FileBase() {
    Base base;
    base.path = "/home/u/\xcf\xf0.txt";
    base.exists = true;
    base.device = 2049;
    base.inode = 77;
    base.size = 12;
    base.modified_ns = 1'700'000'000'123'456'789;
    base.changed_ns = 1'700'000'000'223'456'789;
    base.length = 10;
    base.format = transform::FileFormat{transform::Encoding::kUtf16Le, true,
                                        transform::LineBreaks::kCrLf, false};
    return base;
}

// A journal as the editor writes it: typing, a deletion, an undo that puts text back.
std::string Written() {
    // Over "abcdefghij" this gives "Hi abcdefghij", then "Hi cdefghij", then three bytes put in at
    // 3, 14 in all. The explicit length keeps the NUL, at which a plain literal would end.
    return EncodeStart(FileBase()) + EncodeEdit(0, 0, "Hi ") + EncodeTime(5) +
           EncodeEdit(3, 2, "") + EncodeBaseCopied() + EncodeEdit(3, 0, std::string("\0\r\n", 3));
}

TEST(RecoveryJournal, ReadsBackWhatWasWritten) {
    const auto journal = Read(Written());
    ASSERT_TRUE(journal);
    EXPECT_EQ(journal->base, FileBase());
    EXPECT_TRUE(journal->base_copied);
    EXPECT_EQ(journal->last_change_ns, 5);
    ASSERT_EQ(journal->edits.size(), 3u);
    EXPECT_EQ(journal->edits[2].inserted, std::string("\0\r\n", 3));
    EXPECT_EQ(Replay(*journal, "abcdefghij"), std::string("Hi \0\r\ncdefghij", 14));
}

// A crash may cut the file anywhere: what was whole before the cut is kept, nothing after it.
TEST(RecoveryJournal, ACutJournalKeepsTheWholeRecordsBeforeTheCut) {
    const std::string bytes = Written();
    std::size_t last_edits = 0;
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
        const auto journal = Read(bytes.substr(0, cut));
        if (!journal) {
            // Only a cut inside the start record may leave nothing to read; from there on a
            // journal must come back.
            EXPECT_LT(cut, EncodeStart(FileBase()).size()) << "cut at " << cut;
            continue;
        }
        // A longer prefix can never yield fewer edits, and the last pass, with nothing cut off,
        // must reach all three.
        EXPECT_GE(journal->edits.size(), last_edits) << "cut at " << cut;
        last_edits = journal->edits.size();
        EXPECT_TRUE(Replay(*journal, "abcdefghij")) << "cut at " << cut;
    }
    EXPECT_EQ(last_edits, 3u);
}

TEST(RecoveryJournal, AChangedByteEndsTheJournalThere) {
    std::string bytes = Written();
    const std::size_t second_edit =
        EncodeStart(FileBase()).size() + EncodeEdit(0, 0, "Hi ").size() + EncodeTime(5).size();
    // Flips one bit inside the deletion's record. The base-copied record after it is undamaged but
    // must be ignored as well, since reading ends at the first bad record.
    bytes[second_edit + 10] ^= 1;
    const auto journal = Read(bytes);
    ASSERT_TRUE(journal);
    EXPECT_EQ(journal->edits.size(), 1u);
    EXPECT_FALSE(journal->base_copied);
}

TEST(RecoveryJournal, ASnapshotReplacesWhatCameBefore) {
    const auto journal = Read(Written() + EncodeSnapshot("whole text") + EncodeEdit(5, 5, "!"));
    ASSERT_TRUE(journal);
    ASSERT_TRUE(journal->snapshot);
    // The three earlier edits are dropped and the later one applies to the snapshot: the five
    // bytes " text" from offset 5 become "!".
    EXPECT_EQ(Replay(*journal, *journal->snapshot), "whole!");
}

TEST(RecoveryJournal, EditsThatDoNotFitTheBaseAreRefused) {
    // The record itself is well formed, so it reads; only the replay finds that offset 8 lies
    // outside a text of five bytes.
    const auto journal = Read(EncodeStart(FileBase()) + EncodeEdit(8, 5, "x"));
    ASSERT_TRUE(journal);
    EXPECT_FALSE(Replay(*journal, "short"));
    EXPECT_FALSE(Read("not a journal"));
}

// The format of the base, and the last one the user chose, come back for every encoding and
// kind of break; a journal of an older build, without them, still reads.
TEST(RecoveryJournal, FormatsComeBackAndOlderJournalsStillRead) {
    for (const transform::Encoding encoding : transform::AllEncodings()) {
        for (const transform::LineBreaks breaks : transform::AllLineBreaks()) {
            Base base = FileBase();
            base.format = transform::FileFormat{encoding, false, breaks, true};
            // The flags are the reverse of those in the base, so mixing up the two formats would
            // show. A default format is written first to check that the later choice wins.
            const transform::FileFormat chosen{encoding, true, breaks, false};
            const auto journal =
                Read(EncodeStart(base) + EncodeChosenFormat(transform::FileFormat{}) +
                     EncodeEdit(0, 0, "x") + EncodeChosenFormat(chosen));
            ASSERT_TRUE(journal);
            EXPECT_EQ(journal->base, base);
            EXPECT_EQ(journal->chosen_format, chosen);
            EXPECT_EQ(journal->edits.size(), 1u);
        }
    }
    Base older = FileBase();
    older.format.reset();
    const auto journal = Read(EncodeStart(older) + EncodeEdit(0, 0, "x"));
    ASSERT_TRUE(journal);
    EXPECT_EQ(journal->base, older);
    EXPECT_FALSE(journal->chosen_format);
}

}  // namespace
