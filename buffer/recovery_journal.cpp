/*
 * Writes and reads a journal from which an edited document can be rebuilt. After a fixed first
 * line come records, each made of a type byte, an 8-byte length, the payload and a 4-byte check.
 * The encoding functions keep no state and return bytes to append; those of EncodeStart must come
 * first, as they carry the first line and the record that Read insists on. Read gathers records up
 * to the first incomplete or damaged one, so a torn end costs only what follows it. Replay then
 * applies the edits to a text its caller supplies.
 */
#include "buffer/recovery_journal.h"

#include <cstring>
#include <span>

#include "buffer/text_buffer.h"

namespace buffer::journal {
namespace {

constexpr std::string_view kMagic = "ORVANEL-RECOVERY 1\n";

// A reader meeting a type it does not know passes over the record: a journal of a newer build
// still gives its text to an older one.
enum Type : char {
    // These letters are stored in journals, so each must keep its meaning, and a new type needs an
    // unused one.
    kStart = 'S',
    kBaseFormat = 'F',
    kEdit = 'E',
    kSnapshot = 'W',
    kBaseCopied = 'B',
    kTime = 'T',
    kChosenFormat = 'C',
};

// This is 32-bit FNV-1a over the type and then the payload, so a damaged type byte is noticed too.
std::uint32_t Check(char type, std::string_view payload) {
    std::uint32_t hash = 2166136261u;
    hash = (hash ^ static_cast<unsigned char>(type)) * 16777619u;
    for (const char c : payload) {
        // Without the cast a signed char would spread its sign over the upper bits, and the result
        // would depend on the platform.
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    return hash;
}

// Writes the lowest byte first by shifting, whatever the machine's byte order: 258 in 4 bytes is
// 02 01 00 00.
void PutNumber(std::string& out, std::uint64_t value, int bytes = 8) {
    for (int i = 0; i < bytes; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

// Takes the number off the front of `in`, so calls in a row read successive fields. The caller
// must know that enough bytes are there.
std::uint64_t GetNumber(std::string_view& in, int bytes = 8) {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        value |= static_cast<std::uint64_t>(static_cast<unsigned char>(in[i])) << (8 * i);
    }
    in.remove_prefix(static_cast<std::size_t>(bytes));
    return value;
}

std::string Record(char type, std::string_view payload) {
    std::string out;
    // 13 is the type (1), the length (8) and the check (4), which is also the size of a record
    // with an empty payload.
    out.reserve(payload.size() + 13);
    out += type;
    PutNumber(out, payload.size());
    out.append(payload);
    PutNumber(out, Check(type, payload), 4);
    return out;
}

bool ReadStart(std::string_view payload, Base& base) {
    constexpr std::size_t kFixed = 8 + 1 + 8 * 6;
    if (payload.size() < kFixed) {
        return false;
    }
    const std::uint64_t length = GetNumber(payload);
    // Reading the length took 8 bytes off. A path of 10 bytes makes a payload of 67: 59 are left,
    // and 10 + 57 - 8 is 59. `base` is not touched until the sizes agree.
    if (payload.size() != length + kFixed - 8) {
        return false;
    }
    base.path = std::string(payload.substr(0, length));
    payload.remove_prefix(length);
    base.exists = payload[0] != 0;
    payload.remove_prefix(1);
    // The fields have no tags, so their order and widths must match EncodeStart exactly.
    base.device = GetNumber(payload);
    base.inode = GetNumber(payload);
    base.size = static_cast<std::int64_t>(GetNumber(payload));
    base.modified_ns = static_cast<std::int64_t>(GetNumber(payload));
    base.changed_ns = static_cast<std::int64_t>(GetNumber(payload));
    base.length = static_cast<std::int64_t>(GetNumber(payload));
    return true;
}

// A format by the names of its encoding and breaks, which stay when the enumerations change: one
// byte of flags (the mark, the final break), the breaks' name, "/", the encoding's name.
std::string FormatPayload(const transform::FileFormat& format) {
    std::string payload;
    payload += static_cast<char>((format.byte_order_mark ? 1 : 0) | (format.final_break ? 2 : 0));
    payload += transform::LineBreaksName(format.breaks);
    payload += '/';
    payload += transform::EncodingName(format.encoding);
    return payload;
}

template <typename Kind, typename Names>
std::optional<Kind> ByName(std::span<const Kind> kinds, Names name_of, std::string_view name) {
    for (const Kind kind : kinds) {
        if (name_of(kind) == name) {
            return kind;
        }
    }
    return std::nullopt;
}

std::optional<transform::FileFormat> ReadFormat(std::string_view payload) {
    // After the flags' byte.
    const std::size_t slash = payload.find('/', 1);
    // An empty payload also ends here, so the flags' byte exists further down. The first slash
    // divides the names, so a breaks' name must not contain one.
    if (slash == std::string_view::npos) {
        return std::nullopt;
    }
    const auto breaks =
        ByName(transform::AllLineBreaks(), transform::LineBreaksName, payload.substr(1, slash - 1));
    const auto encoding =
        ByName(transform::AllEncodings(), transform::EncodingName, payload.substr(slash + 1));
    // One unknown name rejects the whole format, so no half-read format is passed on.
    if (!breaks || !encoding) {
        return std::nullopt;
    }
    transform::FileFormat format;
    format.byte_order_mark = (payload[0] & 1) != 0;
    format.final_break = (payload[0] & 2) != 0;
    format.breaks = *breaks;
    format.encoding = *encoding;
    return format;
}

}  // namespace

std::string EncodeStart(const Base& base) {
    std::string payload;
    PutNumber(payload, base.path.size());
    payload += base.path;
    payload += static_cast<char>(base.exists ? 1 : 0);
    PutNumber(payload, base.device);
    PutNumber(payload, base.inode);
    PutNumber(payload, static_cast<std::uint64_t>(base.size));
    PutNumber(payload, static_cast<std::uint64_t>(base.modified_ns));
    PutNumber(payload, static_cast<std::uint64_t>(base.changed_ns));
    PutNumber(payload, static_cast<std::uint64_t>(base.length));
    std::string out = std::string(kMagic) + Record(kStart, payload);
    // The format has a record of its own, which leaves the start record's layout fixed and lets it
    // be absent.
    if (base.format) {
        out += Record(kBaseFormat, FormatPayload(*base.format));
    }
    return out;
}

// The offset refers to the text as the earlier edits left it. The inserted bytes need no length,
// as they run to the end of the payload.
std::string EncodeEdit(std::uint64_t offset, std::uint64_t removed, std::string_view inserted) {
    std::string payload;
    payload.reserve(16 + inserted.size());
    PutNumber(payload, offset);
    PutNumber(payload, removed);
    payload.append(inserted);
    return Record(kEdit, payload);
}

// Read drops the edits that came before a snapshot, so later ones must count from this text.
std::string EncodeSnapshot(std::string_view text) {
    return Record(kSnapshot, text);
}

std::string EncodeBaseCopied() {
    return Record(kBaseCopied, {});
}

std::string EncodeTime(std::int64_t ns) {
    std::string payload;
    PutNumber(payload, static_cast<std::uint64_t>(ns));
    return Record(kTime, payload);
}

std::string EncodeChosenFormat(const transform::FileFormat& format) {
    return Record(kChosenFormat, FormatPayload(format));
}

std::optional<Journal> Read(std::string_view bytes) {
    if (!bytes.starts_with(kMagic)) {
        return std::nullopt;
    }
    bytes.remove_prefix(kMagic.size());
    Journal journal;
    bool started = false;
    while (bytes.size() >= 13) {
        const char type = bytes[0];
        std::string_view rest = bytes.substr(1);
        const std::uint64_t length = GetNumber(rest);
        // Two comparisons instead of adding 4 to the length, which could wrap around for a damaged
        // value.
        if (length > rest.size() || rest.size() - length < 4) {
            break;
        }
        const std::string_view payload = rest.substr(0, length);
        rest.remove_prefix(length);
        // A failed check ends the reading, since the start of the next record depends on this
        // one's length. GetNumber also moves `rest` on to that next record.
        if (GetNumber(rest, 4) != Check(type, payload)) {
            break;
        }
        bytes = rest;
        if (!started) {
            // Nothing may come before the start record, not even an unknown type. A second start
            // record later on is passed over.
            if (type != kStart || !ReadStart(payload, journal.base)) {
                return std::nullopt;
            }
            started = true;
            continue;
        }
        switch (type) {
            case kEdit:
                // A payload too short for its two numbers is skipped without ending the reading.
                if (payload.size() >= 16) {
                    std::string_view fields = payload;
                    Edit edit;
                    edit.offset = GetNumber(fields);
                    edit.removed = GetNumber(fields);
                    edit.inserted = std::string(fields);
                    journal.edits.push_back(std::move(edit));
                }
                break;
            case kSnapshot:
                journal.snapshot = std::string(payload);
                journal.edits.clear();
                break;
            case kBaseCopied:
                journal.base_copied = true;
                break;
            case kBaseFormat:
                // An unreadable base format clears the value, while an unreadable chosen format
                // below leaves the last good one.
                journal.base.format = ReadFormat(payload);
                break;
            case kChosenFormat:
                if (auto format = ReadFormat(payload)) {
                    journal.chosen_format = format;
                }
                break;
            case kTime:
                if (payload.size() == 8) {
                    std::string_view fields = payload;
                    journal.last_change_ns = static_cast<std::int64_t>(GetNumber(fields));
                }
                break;
            default:
                break;
        }
    }
    if (!started) {
        return std::nullopt;
    }
    return journal;
}

std::optional<std::string> Replay(const Journal& journal, std::string start) {
    TextBuffer text;
    text.Load(std::move(start));
    for (const Edit& edit : journal.edits) {
        // The first test keeps the subtraction from wrapping below zero. With 10 bytes, offset 8
        // and 3 to remove, 3 > 2 fails, and no partly replayed text is returned.
        if (edit.offset > text.Length() || edit.removed > text.Length() - edit.offset) {
            return std::nullopt;
        }
        text.Replace(edit.offset, edit.removed, edit.inserted);
    }
    return text.Text();
}

}  // namespace buffer::journal
