#include "layout/layout_cache.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace layout {

namespace {

// An edit that adds more lines than this leaves their counting to the idle time.
constexpr std::size_t kCountAtOnce = 256;
// A laid-out line with more screen lines than this is laid out again after an edit from where
// the edit is, not from its start.
constexpr std::size_t kRelayFrom = 16;

}  // namespace

void LayoutCache::Reset(const Metrics& metrics, bool wrap, Fixed wrap_width) {
    metrics_ = metrics;
    wrap_ = wrap;
    wrap_width_ = wrap_width;
    lines_ = text_.LineCount();
    counted_line_ = kNoneCounted;
    Restart();
}

void LayoutCache::Restart() {
    laid_out_.clear();
    widest_ = 0;
    rescan_ = false;
    screen_.Reset(lines_, 1, wrap_);
    background_line_ = 0;
    scan_line_ = std::numeric_limits<std::size_t>::max();
    settling_ = true;
}

LayoutCache::Edited LayoutCache::Apply(const buffer::Change& change) {
    counted_line_ = kNoneCounted;
    const std::size_t old_count = lines_;
    lines_ = text_.LineCount();
    Edited edited;
    const std::size_t first = text_.LineOfOffset(change.offset);
    const std::size_t last = text_.LineOfOffset(change.offset + change.inserted);
    const std::size_t inserted = last - first + 1;
    const std::size_t removed = inserted + old_count - lines_;
    edited.first = first;
    edited.inserted = inserted;
    edited.removed = removed;

    const bool may_narrow = MayNarrow(first, removed, inserted, change);
    std::optional<LineLayout> relaid;
    // An edit inside one line that keeps its screen lines repaints that line alone; of a long
    // line laid out again from the edit, only the screen lines whose text moved.
    edited.in_one_line = removed == 1 && inserted == 1;
    edited.rows_before = edited.in_one_line ? screen_.At(first) : 0;
    edited.changed_rows = {0, edited.rows_before - 1};
    // A line of one screen line held the edit in it.
    edited.from_edit = edited.rows_before == 1;
    if (edited.in_one_line) {
        const auto cached = laid_out_.find(first);
        if (cached != laid_out_.end() &&
            (cached->second.breaks.size() > kRelayFrom || cached->second.checkpoints.size() > 1)) {
            relaid = LayoutAfterEdit(std::move(cached->second), first, change, edited.changed_rows,
                                     edited.from_edit);
        }
    }
    // A text replaced whole is laid out afresh, and painted afresh: its line's count of screen
    // lines is only an estimate now.
    edited.whole = change.offset == 0 && change.inserted == text_.Length() && !relaid;
    if (edited.whole) {
        Restart();
        return edited;
    }
    RemeasureAfterEdit(first, may_narrow);
    screen_.Splice(first, removed, inserted, 1);
    std::map<std::size_t, LineLayout> moved;
    for (auto& [line, laid] : laid_out_) {
        if (line < first) {
            moved.emplace(line, std::move(laid));
        } else if (line >= first + removed) {
            moved.emplace(line + inserted - removed, std::move(laid));
        }
    }
    laid_out_ = std::move(moved);
    if (relaid) {
        laid_out_.emplace(first, std::move(*relaid));
    }
    if (inserted <= kCountAtOnce) {
        for (std::size_t line = first; line < first + inserted; ++line) {
            if (wrap_) {
                screen_.Set(line, CountScreenLines(line));
            } else if (text_.LineEnd(line) - text_.LineStart(line) <= kLongLine) {
                LaidOut(line);
            }
        }
    } else {
        // Many new lines are counted, or measured, while the editor is idle.
        background_line_ = std::min(background_line_, first);
        scan_line_ = std::numeric_limits<std::size_t>::max();
        settling_ = true;
    }
    return edited;
}

bool LayoutCache::MayNarrow(std::size_t first, std::size_t removed, std::size_t inserted,
                            const buffer::Change& change) const {
    // Only an edit that removes bytes or breaks a line in two can narrow one.
    if (wrap_ || (change.removed == 0 && inserted == 1)) {
        return false;
    }
    // A measured line gets narrower while a scan for the widest is under way.
    if (rescan_ && first <= background_line_) {
        return true;
    }
    for (std::size_t line = first; line < first + removed; ++line) {
        const auto cached = laid_out_.find(line);
        if (cached == laid_out_.end() || cached->second.width < 0 ||
            cached->second.width >= widest_) {
            return true;
        }
    }
    return false;
}

void LayoutCache::RemeasureAfterEdit(std::size_t first, bool may_narrow) {
    if (wrap_) {
        return;
    }
    if (may_narrow) {
        rescan_ = true;
        rescan_widest_ = 0;
        background_line_ = 0;
        scan_line_ = std::numeric_limits<std::size_t>::max();
        settling_ = true;
    } else if (settling_ && first <= background_line_) {
        // The scan's place moved with the edit: it takes up again at the edited line.
        background_line_ = first;
        scan_line_ = std::numeric_limits<std::size_t>::max();
    }
}

std::uint32_t LayoutCache::CountScreenLines(std::size_t line) {
    if (!wrap_) {
        return 1;
    }
    const auto cached = laid_out_.find(line);
    if (cached != laid_out_.end()) {
        return static_cast<std::uint32_t>(cached->second.breaks.size() + 1);
    }
    const std::size_t begin = text_.LineStart(line);
    Wrapper wrapper(metrics_, wrap_width_);
    std::uint32_t count = 1;
    text_.ForEachChunk(begin, text_.LineEnd(line), [&](std::size_t at, std::string_view chunk) {
        wrapper.Feed(chunk, at - begin, [&](std::size_t) { ++count; });
    });
    return count;
}

const LayoutCache::LineLayout& LayoutCache::LaidOut(std::size_t line) {
    const auto cached = laid_out_.find(line);
    if (cached != laid_out_.end()) {
        return cached->second;
    }
    LineLayout laid;
    const std::size_t begin = text_.LineStart(line);
    const std::size_t end = text_.LineEnd(line);
    if (wrap_) {
        Wrapper wrapper(metrics_, wrap_width_);
        text_.ForEachChunk(begin, end, [&](std::size_t at, std::string_view chunk) {
            wrapper.Feed(chunk, at - begin, [&](std::size_t p) {
                laid.breaks.push_back(static_cast<std::uint32_t>(p));
            });
        });
        const auto count = static_cast<std::uint32_t>(laid.breaks.size() + 1);
        if (screen_.Provisional(line) || screen_.At(line) != count) {
            screen_.Set(line, count);
        }
    } else if (end - begin > kLongLine) {
        FillCheckpoints(laid, begin, end);
    } else {
        Fixed x = 0;
        text_.ForEachChunk(begin, end,
                           [&](std::size_t, std::string_view chunk) { x = Advanced(x, chunk); });
        laid.width = x;
        widest_ = std::max(widest_, x);
    }
    return laid_out_.emplace(line, std::move(laid)).first->second;
}

Fixed LayoutCache::Measure(std::vector<Checkpoint>& checkpoints, std::size_t begin,
                           std::size_t from, Fixed x, std::size_t to, bool& tab) const {
    tab = false;
    std::size_t mark = from + kCheckpointStride;
    text_.ForEachChunk(begin + from, begin + to, [&](std::size_t chunk_at, std::string_view chunk) {
        // A checkpoint falls every kCheckpointStride bytes; between them the chunk is summed.
        for (std::size_t i = 0; i < chunk.size();) {
            const std::size_t here = chunk_at - begin + i;
            const std::size_t next = std::min(chunk.size(), i + (mark - here));
            const std::string_view part = chunk.substr(i, next - i);
            x = Advanced(x, part);
            tab = tab || std::memchr(part.data(), '\t', part.size()) != nullptr;
            i = next;
            if (chunk_at - begin + i == mark && mark < to) {
                checkpoints.push_back({static_cast<std::uint32_t>(mark), tab, x});
                tab = false;
                mark += kCheckpointStride;
            }
        }
    });
    return x;
}

void LayoutCache::FillCheckpoints(LineLayout& laid, std::size_t begin, std::size_t end) {
    laid.checkpoints.assign(1, Checkpoint{});
    bool tab = false;
    laid.width = Measure(laid.checkpoints, begin, 0, 0, end - begin, tab);
    widest_ = std::max(widest_, laid.width);
}

void LayoutCache::CheckpointsAfterEdit(LineLayout& laid, std::size_t begin, std::size_t end,
                                       const buffer::Change& change) {
    std::vector<Checkpoint>& points = laid.checkpoints;
    const std::size_t edit = change.offset - begin;
    const auto at_or_after = [&](std::size_t offset) {
        return static_cast<std::size_t>(
            std::lower_bound(points.begin(), points.end(), offset,
                             [](const Checkpoint& c, std::size_t o) { return c.at < o; }) -
            points.begin());
    };
    // The bytes before the edit stand where they stood; the first checkpoint after the removed
    // bytes is the first one the edit may have moved.
    const std::size_t keep = at_or_after(edit + 1);
    std::size_t moved = at_or_after(edit + std::max<std::size_t>(change.removed, 1));
    const auto shifted = [&](std::uint32_t at) {
        return static_cast<std::uint32_t>(at - change.removed + change.inserted);
    };
    const std::size_t length = end - begin;
    const Checkpoint from = points[keep - 1];
    std::vector<Checkpoint> fresh;
    bool tab = false;
    const bool past = moved < points.size();
    Fixed x =
        Measure(fresh, begin, from.at, from.x, past ? shifted(points[moved].at) : length, tab);
    Fixed delta = past ? x - points[moved].x : 0;
    if (past) {
        points[moved] = {shifted(points[moved].at), tab, x};
    }
    // Typing keeps the checkpoints between the edit's and the next: they are overwritten, not
    // spliced, so that the ones after are not moved in memory.
    if (fresh.size() == moved - keep) {
        std::copy(fresh.begin(), fresh.end(), points.begin() + static_cast<std::ptrdiff_t>(keep));
    } else {
        points.erase(points.begin() + static_cast<std::ptrdiff_t>(keep),
                     points.begin() + static_cast<std::ptrdiff_t>(moved));
        points.insert(points.begin() + static_cast<std::ptrdiff_t>(keep), fresh.begin(),
                      fresh.end());
        moved = keep + fresh.size();
    }
    if (past) {
        // Past the edit every byte moves by the same width until a tab: a tab stops at the next
        // multiple of the tab width, so past it the bytes move by a whole number of those, and
        // then alike through every later tab. A segment is no longer than a stride, so measuring
        // one adds no checkpoint.
        for (std::size_t k = moved + 1; k < points.size(); ++k) {
            Checkpoint& point = points[k];
            point.at = shifted(point.at);
            if (point.tab_before && metrics_.tab > 0 && delta % metrics_.tab != 0) {
                const Checkpoint& before = points[k - 1];
                bool unused = false;
                const Fixed measured = Measure(fresh, begin, before.at, before.x, point.at, unused);
                delta = measured - point.x;
                point.x = measured;
            } else {
                point.x += delta;
            }
        }
        // The bytes after the last checkpoint, no more than a stride, are measured afresh.
        x = Measure(fresh, begin, points.back().at, points.back().x, length, tab);
    }
    laid.width = x;
    widest_ = std::max(widest_, x);
}

Fixed LayoutCache::XOf(std::size_t line, std::size_t offset) {
    const LineLayout& laid = LaidOut(line);
    const std::size_t begin = text_.LineStart(line);
    std::size_t at = begin;
    Fixed x = 0;
    if (!laid.checkpoints.empty()) {
        const auto k =
            std::upper_bound(laid.checkpoints.begin(), laid.checkpoints.end(), offset - begin,
                             [](std::size_t o, const Checkpoint& c) { return o < c.at; }) -
            1;
        at = begin + k->at;
        x = k->x;
    }
    text_.ForEachChunk(at, offset,
                       [&](std::size_t, std::string_view chunk) { x = Advanced(x, chunk); });
    return x;
}

LayoutCache::LineLayout LayoutCache::LayoutAfterEdit(LineLayout old, std::size_t line,
                                                     const buffer::Change& change,
                                                     std::pair<std::uint32_t, std::uint32_t>& rows,
                                                     bool& from_edit) {
    const std::size_t begin = text_.LineStart(line);
    const std::size_t end = text_.LineEnd(line);
    const std::size_t edit = change.offset - begin;
    rows = {0, 0};
    from_edit = true;
    if (!wrap_) {
        CheckpointsAfterEdit(old, begin, end, change);
        return old;
    }
    // A break is decided by the text from the screen line before it up to the character that
    // overflowed, on the line it starts: the breaks up to the one before the edit's screen
    // line stay where they are, and the old ones after the edit are kept aside to be taken
    // again once a new break meets one.
    std::vector<std::uint32_t>& breaks = old.breaks;
    const auto first_after = static_cast<std::size_t>(
        std::upper_bound(breaks.begin(), breaks.end(), edit) - breaks.begin());
    const std::size_t keep = first_after >= 1 ? first_after - 1 : 0;
    const std::size_t restart = keep > 0 ? breaks[keep - 1] : 0;
    const auto after_edit =
        std::max(keep, static_cast<std::size_t>(
                           std::lower_bound(breaks.begin(), breaks.end(), edit + change.removed) -
                           breaks.begin()));
    const std::vector<std::uint32_t> before(
        breaks.begin() + static_cast<std::ptrdiff_t>(after_edit), breaks.end());
    // No break stands at the largest offset, as no line is that long.
    const std::uint32_t end_before =
        keep < breaks.size() ? breaks[keep] : std::numeric_limits<std::uint32_t>::max();
    breaks.resize(keep);
    const auto delta =
        static_cast<std::int64_t>(change.inserted) - static_cast<std::int64_t>(change.removed);
    std::size_t old_at = 0;
    bool met = false;
    const auto on_break = [&](std::size_t p) {
        if (p >= edit + change.inserted) {
            while (old_at < before.size() && static_cast<std::int64_t>(before[old_at]) + delta <
                                                 static_cast<std::int64_t>(p)) {
                ++old_at;
            }
            if (old_at < before.size() &&
                static_cast<std::int64_t>(before[old_at]) + delta == static_cast<std::int64_t>(p)) {
                // The screen line that starts here holds the same text as before, but may
                // hold the caret now.
                rows.second = static_cast<std::uint32_t>(breaks.size() + 1);
                met = true;
                for (std::size_t k = old_at; k < before.size(); ++k) {
                    breaks.push_back(static_cast<std::uint32_t>(before[k] + delta));
                }
                return false;
            }
        }
        breaks.push_back(static_cast<std::uint32_t>(p));
        return true;
    };
    Wrapper wrapper(metrics_, wrap_width_, restart);
    text_.ForEachChunk(begin + restart, end, [&](std::size_t at, std::string_view chunk) {
        return wrapper.Feed(chunk, at - begin, on_break);
    });
    // The screen line before the edit's, laid out again in case the edit pulled a word up or
    // pushed one down, shows the same text when it ends where it ended.
    from_edit = first_after == keep || (keep < breaks.size() && breaks[keep] == end_before);
    rows.first = static_cast<std::uint32_t>(from_edit ? first_after : keep);
    if (!met) {
        rows.second = static_cast<std::uint32_t>(breaks.size());
    }
    return old;
}

std::size_t LayoutCache::ScreenLinesOf(std::size_t line) {
    return wrap_ ? LaidOut(line).breaks.size() + 1 : 1;
}

void LayoutCache::EnsureCounted(std::size_t line) {
    if (!wrap_) {
        return;
    }
    screen_.Settle(
        0, line + 1, [&](std::size_t at) { return CountNextScreenLines(at); },
        [] { return false; });
}

std::uint32_t LayoutCache::CountNextScreenLines(std::size_t line) {
    if (laid_out_.count(line) != 0) {
        counted_line_ = kNoneCounted;
        return CountScreenLines(line);
    }
    // No line follows the unknown one: line 0 is read from its start after a change too.
    const std::size_t begin = counted_line_ != kNoneCounted && line == counted_line_ + 1
                                  ? counted_next_
                                  : text_.LineStart(line);
    const std::size_t length = text_.Length();
    Wrapper wrapper(metrics_, wrap_width_);
    std::uint32_t count = 1;
    const auto on_break = [&](std::size_t) { ++count; };
    std::size_t next = length;
    text_.ForEachChunk(begin, length, [&](std::size_t at, std::string_view chunk) {
        const auto* cr = static_cast<const char*>(std::memchr(chunk.data(), '\r', chunk.size()));
        if (cr != nullptr) {
            const auto n = static_cast<std::size_t>(cr - chunk.data());
            wrapper.Feed(chunk.substr(0, n), at - begin, on_break);
            next = at + n + 2;
            return false;
        }
        wrapper.Feed(chunk, at - begin, on_break);
        return true;
    });
    counted_line_ = line;
    counted_next_ = next;
    return count;
}

std::pair<std::size_t, std::uint32_t> LayoutCache::ScreenPosition(std::size_t offset) {
    const std::size_t line = text_.LineOfOffset(offset);
    if (!wrap_) {
        return {line, 0};
    }
    const LineLayout& laid = LaidOut(line);
    const auto within = static_cast<std::uint32_t>(offset - text_.LineStart(line));
    const auto sub = static_cast<std::uint32_t>(
        std::upper_bound(laid.breaks.begin(), laid.breaks.end(), within) - laid.breaks.begin());
    return {line, sub};
}

LayoutCache::Slice LayoutCache::SliceOf(std::size_t line, std::uint32_t sub, Fixed view_from,
                                        Fixed view_to) {
    Slice slice;
    slice.line = line;
    const std::size_t begin = text_.LineStart(line);
    const std::size_t end = text_.LineEnd(line);
    if (wrap_) {
        const LineLayout& laid = LaidOut(line);
        sub = std::min<std::uint32_t>(sub, static_cast<std::uint32_t>(laid.breaks.size()));
        slice.begin = begin + (sub == 0 ? 0 : laid.breaks[sub - 1]);
        slice.end = sub < laid.breaks.size() ? begin + laid.breaks[sub] : end;
        return slice;
    }
    slice.begin = begin;
    slice.end = end;
    if (end - begin <= kLongLine) {
        return slice;
    }
    // A long line is laid out from a little before the view's left edge to a little past its
    // right edge.
    const LineLayout& laid = LaidOut(line);
    Fixed x = 0;
    std::size_t at = begin;
    if (!laid.checkpoints.empty()) {
        const auto k =
            std::max(laid.checkpoints.begin(),
                     std::upper_bound(laid.checkpoints.begin(), laid.checkpoints.end(), view_from,
                                      [](Fixed from, const Checkpoint& c) { return from < c.x; }) -
                         1);
        at = begin + k->at;
        x = k->x;
    }
    bool started = false;
    const Metrics& metrics = metrics_;
    text_.ForEachChunk(at, end, [&](std::size_t from, std::string_view chunk) {
        Fixed chunk_x = x;
        std::size_t i = 0;
        for (; i < chunk.size(); ++i) {
            if (!started && chunk_x >= view_from) {
                started = true;
                slice.begin = from + i;
                slice.x = chunk_x;
            }
            if (chunk_x > view_to) {
                break;
            }
            chunk_x = metrics.Advance(chunk_x, chunk[i]);
        }
        x = chunk_x;
        at = from + i;
        return i == chunk.size();
    });
    if (!started) {
        slice.begin = end;
        slice.x = x;
    }
    slice.end = at;
    return slice;
}

Fixed LayoutCache::Advanced(Fixed x, std::string_view bytes) const {
    for (const char c : bytes) {
        x = metrics_.Advance(x, c);
    }
    return x;
}

void LayoutCache::Trim(std::size_t most) {
    if (laid_out_.size() > most) {
        laid_out_.clear();
    }
}

}  // namespace layout
