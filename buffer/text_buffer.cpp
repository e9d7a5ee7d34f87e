#include "buffer/text_buffer.h"

#include <algorithm>
#include <vector>

#include "buffer/piece_tree.h"

namespace buffer {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// One edit as recorded for undo: at `offset`, the pieces it took out and those it put in. The
// pieces refer to blocks that never change, so no bytes are copied.
struct Edit {
    std::size_t offset = 0;
    std::vector<Piece> removed;
    std::size_t removed_length = 0;
    std::vector<Piece> inserted;
    std::size_t inserted_length = 0;
    TextBuffer::EditKind kind = TextBuffer::EditKind::Command;
    bool removed_break = false;  // the removed bytes held a line break
};

using Step = std::vector<Edit>;

// The span a sequence of changes covers, as one change from the text before the first to the text
// after the last.
class SpanUnion {
public:
    void Add(const Change& c) {
        if (!any_) {
            span_ = c;
            any_ = true;
            return;
        }
        const std::size_t start = std::min(span_.offset, c.offset);
        const std::size_t end = std::max(span_.offset + span_.inserted, c.offset + c.removed);
        const std::size_t removed = end - start + span_.removed - span_.inserted;
        const std::size_t inserted = end - start - c.removed + c.inserted;
        span_ = Change{start, removed, inserted};
    }
    const Change& Span() const { return span_; }

private:
    bool any_ = false;
    Change span_;
};

}  // namespace

struct TextBuffer::Impl {
    // Dropping undone steps of at least this many inserted bytes looks for blocks to free.
    static constexpr std::size_t kReleaseBytes = 1 << 20;

    PieceTree tree;
    std::vector<Step> undo;
    std::vector<Step> redo;
    int group_depth = 0;
    bool group_open = false;  // the top undo step takes the edits of the open group
    bool run_broken = true;   // the next typing or deleting starts a new step

    std::size_t LineOf(std::size_t offset) const { return tree.BreaksBefore(offset); }

    // Whether `edit`, not yet applied, continues the typing or deleting run of the top step.
    bool ContinuesRun(const Edit& edit) const {
        if (run_broken || undo.empty() || edit.kind == EditKind::Command) {
            return false;
        }
        const Edit& last = undo.back().back();
        if (last.kind != edit.kind) {
            return false;
        }
        if (edit.kind == EditKind::Typing) {
            // A step is a word with the blanks after it: a letter after a blank starts anew.
            return edit.removed_length == 0 && edit.offset > 0 &&
                   edit.offset == last.offset + last.inserted_length &&
                   !(IsBlank(tree.At(edit.offset - 1)) &&
                     !IsBlank(tree.View(edit.inserted.front())[0]));
        }
        // Backspace runs leftwards, Delete stays put; a line break deleted is a step of its own.
        const bool adjacent =
            edit.offset + edit.removed_length == last.offset || edit.offset == last.offset;
        return edit.inserted_length == 0 && last.inserted_length == 0 && adjacent &&
               !edit.removed_break && !last.removed_break;
    }

    // Folds `edit` into `last`, which it continues.
    void Extend(Edit& last, Edit&& edit) const {
        if (edit.kind == EditKind::Typing) {
            for (const Piece& piece : edit.inserted) {
                tree.AppendPiece(last.inserted, piece);
            }
            last.inserted_length += edit.inserted_length;
            return;
        }
        if (edit.offset == last.offset) {
            for (const Piece& piece : edit.removed) {
                tree.AppendPiece(last.removed, piece);
            }
        } else {
            for (const Piece& piece : last.removed) {
                tree.AppendPiece(edit.removed, piece);
            }
            last.removed = std::move(edit.removed);
            last.offset = edit.offset;
        }
        last.removed_length += edit.removed_length;
    }

    // Frees the blocks that neither the document nor the undo history refer to.
    void ReleaseUnused() {
        std::vector<bool> used = tree.UsedBlocks();
        for (const Step& step : undo) {
            for (const Edit& edit : step) {
                PieceTree::MarkUsed(used, edit.removed);
                PieceTree::MarkUsed(used, edit.inserted);
            }
        }
        tree.ReleaseUnused(used);
    }

    // Forgets the undone steps; when they held large texts, their memory goes back.
    void DropRedo() {
        std::size_t bytes = 0;
        for (const Step& step : redo) {
            for (const Edit& edit : step) {
                bytes += edit.inserted_length;
            }
        }
        redo.clear();
        if (bytes >= kReleaseBytes) {
            ReleaseUnused();
        }
    }

    // Applies `edit` (its removed pieces are filled in) and files it in the undo history.
    void Apply(Edit edit) {
        const bool run = group_depth == 0 && ContinuesRun(edit);
        edit.removed = tree.Splice(edit.offset, edit.removed_length, edit.inserted);
        DropRedo();
        run_broken = edit.kind == EditKind::Command;
        if (run) {
            Extend(undo.back().back(), std::move(edit));
        } else if (group_depth > 0 && group_open) {
            undo.back().push_back(std::move(edit));
        } else {
            undo.push_back(Step{std::move(edit)});
            group_open = group_depth > 0;
        }
    }
};

TextBuffer::TextBuffer() : impl_(std::make_unique<Impl>()) {}

TextBuffer::~TextBuffer() = default;

void TextBuffer::Load(std::string bytes) {
    const std::size_t old_length = Length();
    impl_->tree.Reset(std::move(bytes));
    ClearUndo();
    if (OnChange) {
        OnChange(Change{0, old_length, Length()});
    }
}

std::size_t TextBuffer::Length() const {
    return impl_->tree.Length();
}

std::string TextBuffer::Text() const {
    return Substr(0, Length());
}

bool TextBuffer::Equals(std::string_view bytes) const {
    if (bytes.size() != Length()) {
        return false;
    }
    for (std::size_t offset = 0; offset < bytes.size();) {
        const std::string_view chunk = ChunkAt(offset);
        if (bytes.substr(offset, chunk.size()) != chunk) {
            return false;
        }
        offset += chunk.size();
    }
    return true;
}

std::string TextBuffer::Substr(std::size_t offset, std::size_t length) const {
    offset = std::min(offset, Length());
    length = std::min(length, Length() - offset);
    std::string out;
    impl_->tree.CopyTo(offset, length, out);
    return out;
}

char TextBuffer::At(std::size_t offset) const {
    return impl_->tree.At(offset);
}

std::string_view TextBuffer::ChunkAt(std::size_t offset) const {
    return impl_->tree.ChunkAt(offset);
}

std::size_t TextBuffer::LineCount() const {
    return impl_->tree.Breaks() + 1;
}

std::size_t TextBuffer::LineOfOffset(std::size_t offset) const {
    return impl_->LineOf(std::min(offset, Length()));
}

std::size_t TextBuffer::LineStart(std::size_t line) const {
    line = std::min(line, LineCount() - 1);
    return line == 0 ? 0 : impl_->tree.AfterBreak(line);
}

std::size_t TextBuffer::LineEnd(std::size_t line) const {
    if (line + 1 >= LineCount()) {
        return Length();
    }
    return impl_->tree.AfterBreak(line + 1) - 2;
}

void TextBuffer::Replace(std::size_t offset, std::size_t length, std::string_view bytes,
                         EditKind kind) {
    offset = std::min(offset, Length());
    length = std::min(length, Length() - offset);
    if (length == 0 && bytes.empty()) {
        return;
    }
    Edit edit;
    edit.offset = offset;
    edit.removed_length = length;
    edit.inserted = impl_->tree.Store(bytes);
    edit.inserted_length = bytes.size();
    edit.kind = kind;
    if (kind == EditKind::Deleting) {
        edit.removed_break = impl_->LineOf(offset + length) != impl_->LineOf(offset) ||
                             (length > 0 && At(offset + length - 1) == '\r');
    }
    impl_->Apply(std::move(edit));
    if (OnChange) {
        OnChange(Change{offset, length, bytes.size()});
    }
}

void TextBuffer::BeginGroup() {
    if (impl_->group_depth++ == 0) {
        impl_->group_open = false;
    }
}

void TextBuffer::EndGroup() {
    if (impl_->group_depth > 0 && --impl_->group_depth == 0) {
        impl_->group_open = false;
        impl_->run_broken = true;
    }
}

void TextBuffer::BreakGroup() {
    impl_->run_broken = true;
}

bool TextBuffer::CanUndo() const {
    return !impl_->undo.empty();
}

bool TextBuffer::CanRedo() const {
    return !impl_->redo.empty();
}

std::optional<Change> TextBuffer::Undo() {
    if (impl_->undo.empty()) {
        return std::nullopt;
    }
    Step step = std::move(impl_->undo.back());
    impl_->undo.pop_back();
    impl_->group_open = false;
    impl_->run_broken = true;
    SpanUnion span;
    for (auto it = step.rbegin(); it != step.rend(); ++it) {
        impl_->tree.Splice(it->offset, it->inserted_length, it->removed);
        const Change change{it->offset, it->inserted_length, it->removed_length};
        span.Add(change);
        if (OnChange) {
            OnChange(change);
        }
    }
    impl_->redo.push_back(std::move(step));
    return span.Span();
}

std::optional<Change> TextBuffer::Redo() {
    if (impl_->redo.empty()) {
        return std::nullopt;
    }
    Step step = std::move(impl_->redo.back());
    impl_->redo.pop_back();
    impl_->group_open = false;
    impl_->run_broken = true;
    SpanUnion span;
    for (const Edit& edit : step) {
        impl_->tree.Splice(edit.offset, edit.removed_length, edit.inserted);
        const Change change{edit.offset, edit.removed_length, edit.inserted_length};
        span.Add(change);
        if (OnChange) {
            OnChange(change);
        }
    }
    impl_->undo.push_back(std::move(step));
    return span.Span();
}

void TextBuffer::ClearUndo() {
    impl_->undo.clear();
    impl_->redo.clear();
    impl_->ReleaseUnused();
    impl_->group_open = false;
    impl_->run_broken = true;
}

}  // namespace buffer
