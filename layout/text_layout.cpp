/*
 * Sorts bytes into wrap classes, measures and breaks single lines, and keeps a table of how many
 * screen lines each logical line takes. The table is a run of blocks, each with its own sum, so a
 * lookup steps over whole blocks and reads entries in just one. A block rests packed at half a
 * byte per line, with larger counts listed apart, and is spread into 32-bit entries while it is
 * changed. Any change must keep the entries, the block sums, total_ and size_ in step, because
 * Before and Find rely on the sums.
 */
#include "layout/text_layout.h"

#include <algorithm>

#include "transform/letter_case.h"

namespace layout {

// Built on the first call and shared afterwards. A byte counts as a letter when its lower and
// upper case differ, so one without a case pair falls under Other; the blanks and signs are set
// after the loop so that they override its result.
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

// The running position goes through Advance for each byte, because how far a byte reaches can
// depend on where it stands, as with a tab. The result therefore holds for bytes that start at the
// line's left edge.
Fixed Width(const Metrics& metrics, std::string_view bytes) {
    Fixed x = 0;
    for (char c : bytes) {
        x = metrics.Advance(x, c);
    }
    return x;
}

// Offsets count from the start of `line` and are stored in 32 bits, so a line must be shorter than
// 4 GiB.
std::vector<std::uint32_t> Breaks(const Metrics& metrics, Fixed width, std::string_view line) {
    std::vector<std::uint32_t> breaks;
    Wrapper wrapper(metrics, width);
    wrapper.Feed(line, 0, [&](std::size_t p) { breaks.push_back(static_cast<std::uint32_t>(p)); });
    return breaks;
}

// Cuts the lines into blocks of kBlock, the last taking the remainder: 2 * kBlock + 5 lines give
// two full blocks and one of 5. `count` shares its word with the provisional flag, so it must fit
// in kCount. Zero lines leave no block, and Entry, Set, Splice and Before need one to index.
void ScreenLines::Reset(std::size_t lines, std::uint32_t count, bool provisional) {
    blocks_.clear();
    size_ = lines;
    total_ = static_cast<std::uint64_t>(lines) * count;
    for (std::size_t done = 0; done < lines; done += kBlock) {
        Block block;
        block.size = std::min(kBlock, lines - done);
        block.entries.assign(block.size, count | (provisional ? kProvisional : 0));
        block.sum = static_cast<std::uint64_t>(block.size) * count;
        block.provisional = provisional ? block.size : 0;
        Pack(block);
        blocks_.push_back(std::move(block));
    }
}

// Visits a block's entries in line order, in either form, until `visit` returns false.
template <typename F>
void ScreenLines::EachEntry(const Block& block, F&& visit) {
    if (!block.entries.empty()) {
        for (std::uint32_t entry : block.entries) {
            if (!visit(entry)) {
                return;
            }
        }
        return;
    }
    // Pack lists the large counts in line order, so one iterator moving along with the halves
    // finds each without a search.
    auto apart = block.apart.begin();
    for (std::size_t i = 0; i < block.size; ++i) {
        const auto half = static_cast<std::uint8_t>((block.packed[i / 2] >> (i % 2 * 4)) & 15);
        std::uint32_t entry;
        if ((half & kApart) == kApart) {
            entry = apart->entry;
            ++apart;
        } else {
            entry = (half & kApart) | ((half & kMarked) != 0 ? kProvisional : 0);
        }
        if (!visit(entry)) {
            return;
        }
    }
}

void ScreenLines::Spread(Block& block) {
    if (!block.entries.empty()) {
        return;
    }
    std::vector<std::uint32_t> entries;
    entries.reserve(block.size);
    EachEntry(block, [&](std::uint32_t entry) {
        entries.push_back(entry);
        return true;
    });
    block.entries = std::move(entries);
    block.packed = std::vector<std::uint8_t>();
    block.apart = std::vector<Apart>();
}

void ScreenLines::Pack(Block& block) {
    // No entries but a size above zero means the block is packed already; going on would read
    // entries that aren't there.
    if (block.entries.empty() && block.size > 0) {
        return;
    }
    std::vector<std::uint8_t> packed((block.size + 1) / 2);
    std::vector<Apart> apart;
    for (std::size_t i = 0; i < block.size; ++i) {
        const std::uint32_t entry = block.entries[i];
        const std::uint32_t count = entry & kCount;
        auto half = static_cast<std::uint8_t>(count < kApart ? count : kApart);
        // A half equal to kApart says "look in the list", so a count of exactly kApart goes there
        // too. The listed entry keeps its provisional flag.
        if (count >= kApart) {
            apart.push_back(Apart{static_cast<std::uint32_t>(i), entry});
        }
        if ((entry & kProvisional) != 0) {
            half |= kMarked;
        }
        packed[i / 2] |= static_cast<std::uint8_t>(half << (i % 2 * 4));
    }
    block.packed = std::move(packed);
    block.apart = std::move(apart);
    block.entries = std::vector<std::uint32_t>();
}

// The last block takes whatever is left over, so a line equal to size_ gives the position just
// past its end, where Splice can append.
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
    const auto half = static_cast<std::uint8_t>((block.packed[i / 2] >> (i % 2 * 4)) & 15);
    if ((half & kApart) != kApart) {
        return (half & kApart) | ((half & kMarked) != 0 ? kProvisional : 0);
    }
    return std::lower_bound(block.apart.begin(), block.apart.end(), i,
                            [](const Apart& a, std::size_t at) { return a.line < at; })
        ->entry;
}

void ScreenLines::Set(std::size_t line, std::uint32_t count) {
    const auto [b, i] = Locate(line);
    // `count` carries no flag, so a provisional entry with the same number still differs and goes
    // on to be made exact.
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
    Pack(block);
}

// Replaces `removed` lines from `first` with `inserted` provisional ones of `count` screen lines
// each. `first` may be at most size_; equal to it, the new lines are appended.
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
    // `left` is above zero when the removal ran past the last line; only lines really taken out
    // are subtracted.
    size_ -= removed - left;
    Block& block = blocks_[b];
    // With nothing removed the loop never ran, and this block is still packed.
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
    // An emptied block goes only if another remains, so that there is still a block to index and
    // insert into.
    if (blocks_[b].size == 0 && blocks_.size() > 1) {
        blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(b));
    } else {
        Rebalance(b);
    }
    for (Block& changed : blocks_) {
        if (!changed.entries.empty()) {
            Pack(changed);
        }
    }
}

// Splits a block once it exceeds twice kBlock, which bounds the work of spreading and packing it.
// The block must be spread, as the parts are copied from its entries.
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
        Pack(part);
        parts.push_back(std::move(part));
    }
    blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(b));
    blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(b),
                   std::make_move_iterator(parts.begin()), std::make_move_iterator(parts.end()));
}

// Screen lines above `line`; a line past the end gives the total. With counts 1, 3, 2, Before(2)
// is 4.
std::uint64_t ScreenLines::Before(std::size_t line) const {
    std::uint64_t sum = 0;
    std::size_t b = 0;
    for (; b + 1 < blocks_.size() && line >= blocks_[b].size; ++b) {
        line -= blocks_[b].size;
        sum += blocks_[b].sum;
    }
    const std::size_t within = std::min(line, blocks_[b].size);
    std::size_t i = 0;
    EachEntry(blocks_[b], [&](std::uint32_t entry) {
        if (i++ >= within) {
            return false;
        }
        sum += entry & kCount;
        return true;
    });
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
    std::pair<std::size_t, std::uint32_t> found{size_ - 1, 0};
    EachEntry(blocks_[b], [&](std::uint32_t entry) {
        const std::uint32_t count = entry & kCount;
        if (screen_line < count) {
            found = {line, static_cast<std::uint32_t>(screen_line)};
            return false;
        }
        screen_line -= count;
        ++line;
        return true;
    });
    return found;
}

}  // namespace layout
