#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace buffer {

// One edit as applied to the bytes: at `offset`, `removed` bytes went away and `inserted` bytes
// took their place.
struct Change {
    std::size_t offset = 0;
    std::size_t removed = 0;
    std::size_t inserted = 0;
    bool operator==(const Change&) const = default;
};

// The document's bytes, one byte a character, with undo and redo.
//
// Line breaks are CR LF, stored as the two bytes they are, so an offset here is a byte offset of
// the file. The widget normalizes every text it hands over, so a lone CR or LF should never enter;
// should one enter all the same (or an edit fall between CR and LF), it is an ordinary byte: a
// line ends at "\r\n" and nothing else, wherever that pair stands. Offsets past Length() are
// clamped to it.
//
// Costs, for n pieces (about Length() / 8 KiB after a load, one more for every edit at a new
// place): Length, LineCount O(1); At, ChunkAt, LineOfOffset, LineStart, LineEnd O(log n) plus a
// scan of at most one piece; Substr, Text and Equals O(log n + length); Replace O(log n + the
// pieces it removes + bytes / 8 KiB); Undo and Redo the same per edit of the step; Load O(bytes)
// for the count of line breaks, without copying them.
class TextBuffer {
public:
    // How an edit groups into undo steps. Typing joins the previous typing when it inserts (no
    // selection replaced) where that one ended, unless a non-blank follows a blank: a step is a
    // word with the blanks or line break after it. Deleting joins the previous deleting when it
    // ends where that one began (Backspace) or begins at the same place (Delete), unless either
    // removes a line break. Command is always a step of its own. BreakGroup, Undo, Redo, a
    // Command and the end of a group all end a run.
    enum class EditKind { Typing, Deleting, Command };

    // Starts empty.
    TextBuffer();
    // Frees the pieces and the undo history.
    ~TextBuffer();
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;

    // Replaces all bytes with `bytes` (moved in, never copied) and clears undo; reports one change.
    void Load(std::string bytes);
    // The number of bytes.
    std::size_t Length() const;
    // A copy of all bytes.
    std::string Text() const;
    // Whether the bytes are exactly `bytes`, compared piece by piece without a copy.
    bool Equals(std::string_view bytes) const;
    // A copy of at most `length` bytes from `offset`.
    std::string Substr(std::size_t offset, std::size_t length) const;
    // The byte at `offset` (precondition: offset < Length()).
    char At(std::size_t offset) const;
    // The contiguous bytes from `offset` to the end of the piece holding it; empty only at
    // Length(). The view stays valid until the next change.
    std::string_view ChunkAt(std::size_t offset) const;

    // The number of "\r\n" plus one.
    std::size_t LineCount() const;
    // The line holding `offset`; the LF of a CR LF belongs to the line it ends.
    std::size_t LineOfOffset(std::size_t offset) const;
    // The offset where `line` starts (lines past the last are clamped to it).
    std::size_t LineStart(std::size_t line) const;
    // The offset of the CR LF ending `line`, or Length() for the last line.
    std::size_t LineEnd(std::size_t line) const;

    // Replaces `length` bytes at `offset` with `bytes`, recorded for undo as `kind`; reports one
    // change unless it changes nothing.
    void Replace(std::size_t offset, std::size_t length, std::string_view bytes,
                 EditKind kind = EditKind::Command);
    // Opens a group: every edit until the matching EndGroup is one undo step (groups nest).
    void BeginGroup();
    // Closes the innermost group.
    void EndGroup();
    // Ends the current typing or deleting run, so the next edit starts a new step (caret moved).
    void BreakGroup();

    // Whether there is a step to undo.
    bool CanUndo() const;
    // Whether there is a step to redo.
    bool CanRedo() const;
    // Reverts the last step; returns the span it restored (offset, the bytes the step had put in,
    // the bytes now back), or nothing when there is no step.
    std::optional<Change> Undo();
    // Reapplies the last undone step; returns the span it produced, or nothing.
    std::optional<Change> Redo();
    // Forgets every undo and redo step (the bytes stay).
    void ClearUndo();

    // Every applied change (edits, undo, redo, Load) is reported here, in order, after the bytes
    // have changed. An undo or redo step of several edits reports each of them.
    std::function<void(const Change&)> OnChange;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace buffer
