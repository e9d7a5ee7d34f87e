#include "buffer/text_buffer.h"

#include <algorithm>
#include <vector>

namespace buffer {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// One edit as recorded for undo: the bytes it removed and the bytes it put in at `offset`.
struct Edit {
    std::size_t offset;
    std::string removed;
    std::string inserted;
    TextBuffer::EditKind kind;
};

using Step = std::vector<Edit>;

}  // namespace

struct TextBuffer::Impl {
    std::string text;
    std::vector<std::size_t> line_starts{0};
    std::vector<Step> undo;
    std::vector<Step> redo;
    int group_depth = 0;
    bool group_open = false;  // the top undo step still takes edits of the open group
    bool run_broken = true;   // the next typing or deleting starts a new step

    void IndexLines() {
        line_starts.assign(1, 0);
        for (std::size_t i = 0; i + 1 < text.size(); ++i) {
            if (text[i] == '\r' && text[i + 1] == '\n') {
                line_starts.push_back(i + 2);
            }
        }
    }

    void Apply(std::size_t offset, std::size_t removed, std::string_view bytes) {
        text.replace(offset, removed, bytes);
        IndexLines();
    }

    bool MergesWithTop(const Edit& edit) const {
        if (run_broken || undo.empty() || edit.kind == EditKind::Command) {
            return false;
        }
        const Edit& last = undo.back().back();
        if (last.kind != edit.kind) {
            return false;
        }
        if (edit.kind == EditKind::Typing) {
            return edit.removed.empty() && !edit.inserted.empty() &&
                   edit.offset == last.offset + last.inserted.size() &&
                   !(IsBlank(last.inserted.back()) && !IsBlank(edit.inserted.front()));
        }
        const bool adjacent =
            edit.offset + edit.removed.size() == last.offset || edit.offset == last.offset;
        return edit.inserted.empty() && last.inserted.empty() && adjacent &&
               edit.removed.find('\n') == std::string::npos &&
               last.removed.find('\n') == std::string::npos;
    }

    void Record(Edit edit) {
        redo.clear();
        const bool merge = group_depth > 0 ? group_open : MergesWithTop(edit);
        run_broken = edit.kind == EditKind::Command;
        if (merge) {
            undo.back().push_back(std::move(edit));
        } else {
            undo.push_back(Step{std::move(edit)});
            group_open = group_depth > 0;
        }
    }
};

namespace {

// The span a sequence of changes covers, as one change from the text before the first to the text
// after the last.
struct SpanUnion {
    bool any = false;
    Change span;

    void Add(const Change& c) {
        if (!any) {
            span = c;
            any = true;
            return;
        }
        const std::size_t start = std::min(span.offset, c.offset);
        const std::size_t end = std::max(span.offset + span.inserted, c.offset + c.removed);
        const std::size_t removed = end - start + span.removed - span.inserted;
        const std::size_t inserted = end - start - c.removed + c.inserted;
        span = Change{start, removed, inserted};
    }
};

}  // namespace

TextBuffer::TextBuffer() : impl_(std::make_unique<Impl>()) {}

TextBuffer::~TextBuffer() = default;

void TextBuffer::Load(std::string bytes) {
    const std::size_t old_length = impl_->text.size();
    impl_->text = std::move(bytes);
    impl_->IndexLines();
    ClearUndo();
    if (OnChange) {
        OnChange(Change{0, old_length, impl_->text.size()});
    }
}

std::size_t TextBuffer::Length() const {
    return impl_->text.size();
}

std::string TextBuffer::Text() const {
    return impl_->text;
}

std::string TextBuffer::Substr(std::size_t offset, std::size_t length) const {
    offset = std::min(offset, impl_->text.size());
    return impl_->text.substr(offset, length);
}

char TextBuffer::At(std::size_t offset) const {
    return impl_->text[offset];
}

std::string_view TextBuffer::ChunkAt(std::size_t offset) const {
    offset = std::min(offset, impl_->text.size());
    return std::string_view(impl_->text).substr(offset);
}

std::size_t TextBuffer::LineCount() const {
    return impl_->line_starts.size();
}

std::size_t TextBuffer::LineOfOffset(std::size_t offset) const {
    const auto& starts = impl_->line_starts;
    return static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), offset) -
                                    starts.begin()) -
           1;
}

std::size_t TextBuffer::LineStart(std::size_t line) const {
    const auto& starts = impl_->line_starts;
    return starts[std::min(line, starts.size() - 1)];
}

std::size_t TextBuffer::LineEnd(std::size_t line) const {
    const auto& starts = impl_->line_starts;
    if (line + 1 >= starts.size()) {
        return impl_->text.size();
    }
    return starts[line + 1] - 2;
}

void TextBuffer::Replace(std::size_t offset, std::size_t length, std::string_view bytes,
                         EditKind kind) {
    offset = std::min(offset, impl_->text.size());
    length = std::min(length, impl_->text.size() - offset);
    if (length == 0 && bytes.empty()) {
        return;
    }
    Edit edit{offset, impl_->text.substr(offset, length), std::string(bytes), kind};
    impl_->Apply(offset, length, bytes);
    impl_->Record(std::move(edit));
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
        impl_->Apply(it->offset, it->inserted.size(), it->removed);
        const Change change{it->offset, it->inserted.size(), it->removed.size()};
        span.Add(change);
        if (OnChange) {
            OnChange(change);
        }
    }
    impl_->redo.push_back(std::move(step));
    return span.span;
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
        impl_->Apply(edit.offset, edit.removed.size(), edit.inserted);
        const Change change{edit.offset, edit.removed.size(), edit.inserted.size()};
        span.Add(change);
        if (OnChange) {
            OnChange(change);
        }
    }
    impl_->undo.push_back(std::move(step));
    return span.span;
}

void TextBuffer::ClearUndo() {
    impl_->undo.clear();
    impl_->redo.clear();
    impl_->group_open = false;
    impl_->run_broken = true;
}

}  // namespace buffer
