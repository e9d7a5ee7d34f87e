#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "transform/file_format.h"

// The unsaved state of a document as a journal of its edits against the text it started from,
// so that keeping it costs a few bytes per keystroke rather than a copy of the document.
//
// A journal is a magic line and then records, each a type byte, a 64-bit length, the payload and
// a 32-bit check of type and payload. Records are only appended; a crash can cut the last one,
// and reading stops at the first record that is cut or does not check, keeping what came before.
namespace buffer::journal {

// What the edits apply to: the document's file as it was when it was loaded or saved (its
// stamp tells whether it still is), or nothing, for a document without a file.
struct Base {
    std::string path;  // the file's name, empty for a new document
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modified_ns = 0;
    std::int64_t changed_ns = 0;
    // The length of the text the file loads as, which the edits start from.
    std::int64_t length = 0;
    // The format the file was loaded or saved in: its bytes are read back in this encoding, not
    // in the one its first bytes suggest, which need not be the same (a file reopened in another
    // encoding). Journals of older builds lack it: the format is then found from the bytes.
    std::optional<transform::FileFormat> format;
    bool operator==(const Base&) const = default;
};

struct Edit {
    std::uint64_t offset = 0;
    std::uint64_t removed = 0;
    std::string inserted;
};

// What a journal holds, as read back.
struct Journal {
    Base base;
    // A whole copy of the base file lies beside the journal: the text survives the file.
    bool base_copied = false;
    std::int64_t last_change_ns = 0;
    // The whole text at some point; the edits then apply to it instead of the base.
    std::optional<std::string> snapshot;
    // The format the user chose for the next save after the base, the last one chosen: the file
    // is to be written in it although its text may be unchanged.
    std::optional<transform::FileFormat> chosen_format;
    // The edits after the base, or after the last snapshot, in order.
    std::vector<Edit> edits;
};

// The magic line and the start record, with the base's format when it has one.
std::string EncodeStart(const Base& base);
std::string EncodeEdit(std::uint64_t offset, std::uint64_t removed, std::string_view inserted);
std::string EncodeSnapshot(std::string_view text);
std::string EncodeBaseCopied();
std::string EncodeTime(std::int64_t ns);
std::string EncodeChosenFormat(const transform::FileFormat& format);

// Nothing when `bytes` is no journal (no magic line, no start record).
std::optional<Journal> Read(std::string_view bytes);

// `start` (the base text, or the snapshot's) with the journal's edits; nothing when an edit does
// not fit the text it is applied to, which means the base is not what the journal was kept
// against.
std::optional<std::string> Replay(const Journal& journal, std::string start);

}  // namespace buffer::journal
