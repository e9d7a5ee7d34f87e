#include "layout/text_layout.h"

#include <algorithm>
#include <optional>

#include "transform/letter_case.h"

namespace layout {

const std::array<WrapClass, 256>& WrapClasses() {
    static const std::array<WrapClass, 256> table = [] {
        std::array<WrapClass, 256> classes{};
        const transform::ByteMap& lower = transform::LowerCaseMap();
        const transform::ByteMap& upper = transform::UpperCaseMap();
        for (std::size_t b = 0; b < classes.size(); ++b) {
            classes[b] = lower[b] != upper[b] ? WrapClass::Letter : WrapClass::Other;
        }
        classes[' '] = WrapClass::Blank;
        classes['\t'] = WrapClass::Blank;
        classes['-'] = WrapClass::Sign;
        classes['/'] = WrapClass::Sign;
        return classes;
    }();
    return table;
}

Fixed Width(const Metrics& metrics, std::string_view bytes) {
    Fixed x = 0;
    for (char c : bytes) {
        x = metrics.Advance(x, c);
    }
    return x;
}

std::vector<std::uint32_t> Breaks(const Metrics& metrics, Fixed width, std::string_view line) {
    std::vector<std::uint32_t> breaks;
    Wrapper wrapper(metrics, width);
    wrapper.Feed(line, 0, [&](std::size_t p) { breaks.push_back(static_cast<std::uint32_t>(p)); });
    return breaks;
}

void ScreenLines::Reset(std::size_t lines, std::uint32_t count, bool provisional) {
    blocks_.clear();
    size_ = lines;
    total_ = static_cast<std::uint64_t>(lines) * count;
    for (std::size_t done = 0; done < lines; done += kBlock) {
        Block block;
        block.size = std::min(kBlock, lines - done);
        block.same = count | (provisional ? kProvisional : 0);
        block.sum = static_cast<std::uint64_t>(block.size) * count;
        block.provisional = provisional ? block.size : 0;
        blocks_.push_back(std::move(block));
    }
}

void ScreenLines::Spread(Block& block) {
    if (block.entries.empty()) {
        block.entries.assign(block.size, block.same);
        for (const Odd& odd : block.odd) {
            block.entries[odd.line] = odd.entry;
        }
        block.odd = {};
    }
}

void ScreenLines::Fold(Block& block) {
    if (block.entries.empty()) {
        return;
    }
    // The entry most lines have, if any has more than half of them.
    std::uint32_t same = block.entries.front();
    std::size_t lead = 0;
    for (std::uint32_t entry : block.entries) {
        if (lead == 0) {
            same = entry;
        }
        if (entry == same) {
            ++lead;
        } else {
            --lead;
        }
    }
    const auto others = static_cast<std::size_t>(
        std::count_if(block.entries.begin(), block.entries.end(),
                      [same](std::uint32_t entry) { return entry != same; }));
    // A line apart takes the room of two in a plain table.
    if (others > block.size / 4) {
        return;
    }
    block.odd.reserve(others);
    for (std::size_t i = 0; i < block.size; ++i) {
        if (block.entries[i] != same) {
            block.odd.push_back(Odd{static_cast<std::uint32_t>(i), block.entries[i]});
        }
    }
    block.same = same;
    block.entries = {};
}

std::pair<std::size_t, std::size_t> ScreenLines::Locate(std::size_t line) const {
    std::size_t b = 0;
    while (b + 1 < blocks_.size() && line >= blocks_[b].size) {
        line -= blocks_[b].size;
        ++b;
    }
    return {b, line};
}

std::uint32_t ScreenLines::Entry(std::size_t line) const {
    const auto [b, i] = Locate(line);
    const Block& block = blocks_[b];
    if (!block.entries.empty()) {
        return block.entries[i];
    }
    const auto odd = std::lower_bound(block.odd.begin(), block.odd.end(), i,
                                      [](const Odd& o, std::size_t line) { return o.line < line; });
    return odd != block.odd.end() && odd->line == i ? odd->entry : block.same;
}

void ScreenLines::Set(std::size_t line, std::uint32_t count) {
    const auto [b, i] = Locate(line);
    if (Entry(line) == count) {
        return;
    }
    Block& block = blocks_[b];
    Spread(block);
    std::uint32_t& entry = block.entries[i];
    if (entry & kProvisional) {
        --block.provisional;
    }
    const std::uint32_t old = entry & kCount;
    block.sum = block.sum - old + count;
    total_ = total_ - old + count;
    entry = count;
    if (block.provisional == 0) {
        Fold(block);
    }
}

void ScreenLines::Splice(std::size_t first, std::size_t removed, std::size_t inserted,
                         std::uint32_t count) {
    auto [b, i] = Locate(first);
    // Removal may cross blocks; what is left of each is joined afterwards.
    std::size_t left = removed;
    std::size_t cb = b;
    std::size_t ci = i;
    while (left > 0 && cb < blocks_.size()) {
        Block& block = blocks_[cb];
        Spread(block);
        const std::size_t n = std::min(left, block.size - ci);
        for (std::size_t k = ci; k < ci + n; ++k) {
            const std::uint32_t entry = block.entries[k];
            block.sum -= entry & kCount;
            total_ -= entry & kCount;
            if (entry & kProvisional) {
                --block.provisional;
            }
        }
        block.entries.erase(block.entries.begin() + static_cast<std::ptrdiff_t>(ci),
                            block.entries.begin() + static_cast<std::ptrdiff_t>(ci + n));
        block.size -= n;
        left -= n;
        ++cb;
        ci = 0;
    }
    size_ -= removed - left;
    Block& block = blocks_[b];
    Spread(block);
    block.entries.insert(block.entries.begin() + static_cast<std::ptrdiff_t>(i), inserted,
                         count | kProvisional);
    block.size += inserted;
    block.sum += static_cast<std::uint64_t>(inserted) * count;
    block.provisional += inserted;
    total_ += static_cast<std::uint64_t>(inserted) * count;
    size_ += inserted;
    // Blocks emptied by the removal go; an overfull one is split.
    blocks_.erase(std::remove_if(blocks_.begin() + static_cast<std::ptrdiff_t>(b) + 1,
                                 blocks_.end(), [](const Block& x) { return x.size == 0; }),
                  blocks_.end());
    if (blocks_[b].size == 0 && blocks_.size() > 1) {
        blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(b));
        return;
    }
    Rebalance(b);
}

void ScreenLines::Rebalance(std::size_t b) {
    if (blocks_[b].size <= 2 * kBlock) {
        return;
    }
    std::vector<Block> parts;
    const std::vector<std::uint32_t>& entries = blocks_[b].entries;
    for (std::size_t from = 0; from < entries.size(); from += kBlock) {
        Block part;
        part.entries.assign(
            entries.begin() + static_cast<std::ptrdiff_t>(from),
            entries.begin() + static_cast<std::ptrdiff_t>(std::min(entries.size(), from + kBlock)));
        part.size = part.entries.size();
        for (std::uint32_t entry : part.entries) {
            part.sum += entry & kCount;
            part.provisional += (entry & kProvisional) != 0 ? 1 : 0;
        }
        Fold(part);
        parts.push_back(std::move(part));
    }
    blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(b));
    blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(b),
                   std::make_move_iterator(parts.begin()), std::make_move_iterator(parts.end()));
}

std::uint64_t ScreenLines::Before(std::size_t line) const {
    std::uint64_t sum = 0;
    std::size_t b = 0;
    for (; b + 1 < blocks_.size() && line >= blocks_[b].size; ++b) {
        line -= blocks_[b].size;
        sum += blocks_[b].sum;
    }
    const Block& block = blocks_[b];
    const std::size_t within = std::min(line, block.size);
    if (block.entries.empty()) {
        sum += static_cast<std::uint64_t>(within) * (block.same & kCount);
        for (const Odd& odd : block.odd) {
            if (odd.line >= within) {
                break;
            }
            sum = sum - (block.same & kCount) + (odd.entry & kCount);
        }
        return sum;
    }
    for (std::size_t i = 0; i < within; ++i) {
        sum += block.entries[i] & kCount;
    }
    return sum;
}

std::pair<std::size_t, std::uint32_t> ScreenLines::Find(std::uint64_t screen_line) const {
    if (total_ == 0 || screen_line >= total_) {
        return {size_ - 1, size_ == 0 ? 0 : std::max<std::uint32_t>(At(size_ - 1), 1) - 1};
    }
    std::size_t line = 0;
    std::size_t b = 0;
    for (; b + 1 < blocks_.size() && screen_line >= blocks_[b].sum; ++b) {
        screen_line -= blocks_[b].sum;
        line += blocks_[b].size;
    }
    const Block& block = blocks_[b];
    if (block.entries.empty()) {
        const std::uint64_t count = block.same & kCount;
        std::size_t from = 0;
        // The run of `same` lines up to each odd one, then the odd one.
        const auto within_run = [&](std::size_t to) -> std::optional<std::size_t> {
            const std::uint64_t run = static_cast<std::uint64_t>(to - from) * count;
            if (screen_line < run) {
                return from + static_cast<std::size_t>(screen_line / count);
            }
            screen_line -= run;
            return std::nullopt;
        };
        for (const Odd& odd : block.odd) {
            if (const auto found = within_run(odd.line)) {
                return {line + *found, static_cast<std::uint32_t>(screen_line % count)};
            }
            if (screen_line < (odd.entry & kCount)) {
                return {line + odd.line, static_cast<std::uint32_t>(screen_line)};
            }
            screen_line -= odd.entry & kCount;
            from = odd.line + 1;
        }
        if (const auto found = within_run(block.size)) {
            return {line + *found, static_cast<std::uint32_t>(screen_line % count)};
        }
        return {size_ - 1, 0};
    }
    for (std::uint32_t entry : block.entries) {
        const std::uint32_t count = entry & kCount;
        if (screen_line < count) {
            return {line, static_cast<std::uint32_t>(screen_line)};
        }
        screen_line -= count;
        ++line;
    }
    return {size_ - 1, 0};
}

}  // namespace layout
