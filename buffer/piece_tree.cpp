/*
 * Keeps a document as a treap of pieces that point into storage blocks. For an edit, Store puts
 * the new bytes into a block, then Splice cuts the tree at two offsets, takes out the middle and
 * merges the new pieces in. Lookups walk down from root_, choosing a side by the cached lengths
 * and break counts. A CR LF pair may be split between two neighbouring pieces, so sums of counts
 * must add the pair that forms at a join. Nodes name each other by index because nodes_ may move
 * as it grows, and a node whose piece or child changes needs Update, children before parents.
 */
#include "buffer/piece_tree.h"

#include <algorithm>
#include <cstring>

namespace buffer {

namespace {

// Both the capacity of a shared append block and the size from which a stored text gets a block of
// its own.
constexpr std::size_t kAppendBlock = 1 << 20;

// The number of CR LF pairs in `bytes`.
std::uint32_t CountBreaks(const char* bytes, std::size_t length) {
    std::uint32_t count = 0;
    const char* end = bytes + length;
    // Starts at the second byte: an LF at the very front could only pair with a CR outside the
    // range, which the caller has to account for. It also keeps lf[-1] inside the range.
    // "\nab\r\n" therefore counts 1.
    const char* p = bytes + 1;
    while (p < end) {
        const auto* lf = static_cast<const char*>(std::memchr(p, '\n', end - p));
        if (!lf) {
            break;
        }
        count += lf[-1] == '\r';
        p = lf + 1;
    }
    return count;
}

// The index of the LF of the `n`th CR LF pair in `bytes`, counting from 1; the pair exists.
std::size_t FindBreak(const char* bytes, std::size_t length, std::size_t n) {
    const char* end = bytes + length;
    const char* p = bytes + 1;
    for (;;) {
        const auto* lf = static_cast<const char*>(std::memchr(p, '\n', end - p));
        // The result of memchr is used unchecked because the pair is known to exist. A lone LF
        // leaves `n` as it is. In "a\r\nb\r\n" with n = 2, the LF at 2 lowers n to 1 and the LF at
        // 5 is returned.
        if (lf[-1] == '\r' && --n == 0) {
            return static_cast<std::size_t>(lf - bytes);
        }
        p = lf + 1;
    }
}

}  // namespace

// The one node made here has zero length and no breaks, so Length() and Breaks() work on an empty
// document without a special case.
PieceTree::PieceTree() : nodes_(1) {}

void PieceTree::Reset(std::string bytes) {
    blocks_.clear();
    // The loaded text becomes block 0, even when it is empty, so 0 is free to mean that there is
    // no append block.
    append_block_ = 0;
    nodes_.assign(1, Node{});
    free_.clear();
    blocks_.push_back(std::move(bytes));
    std::vector<Piece> pieces;
    const std::string& loaded = blocks_.front();
    pieces.reserve(loaded.size() / kMaxPiece + 1);
    nodes_.reserve(pieces.capacity() + 1);
    for (std::size_t start = 0; start < loaded.size(); start += kMaxPiece) {
        const std::size_t length = std::min(kMaxPiece, loaded.size() - start);
        // A pair cut by the border of two pieces is in neither count; Build adds it through
        // Update. 20000 bytes give pieces of 8192, 8192 and 3616.
        pieces.push_back(Piece{0, CountBreaks(loaded.data() + start, length), start, length});
    }
    root_ = Build(pieces);
}

// Gives 1 when `a` followed directly by `b` forms a pair across the border, else 0. Both must be
// non-empty, since a byte of each is read.
std::uint32_t PieceTree::JoinBreak(const Piece& a, const Piece& b) const {
    return Bytes(a)[a.length - 1] == '\r' && Bytes(b)[0] == '\n';
}

// No bytes are copied: both parts show the same block. `cut` must lie strictly inside the piece,
// because JoinBreak reads a byte on each side.
std::pair<Piece, Piece> PieceTree::Cut(const Piece& piece, std::size_t cut) const {
    Piece first{piece.block, 0, piece.start, cut};
    Piece rest{piece.block, 0, piece.start + cut, piece.length - cut};
    // A pair split by the cut belongs to neither part and has to be subtracted. "a\r\nb\r\n" has 2
    // breaks; cut at 2, the first part has 0, one lies across, and the rest gets 2 - 0 - 1 = 1.
    const std::uint32_t across = JoinBreak(first, rest);
    // Count the shorter side and derive the other.
    if (cut <= piece.length / 2) {
        first.breaks = CountBreaks(Bytes(first), first.length);
        rest.breaks = piece.breaks - first.breaks - across;
    } else {
        rest.breaks = CountBreaks(Bytes(rest), rest.length);
        first.breaks = piece.breaks - rest.breaks - across;
    }
    return {first, rest};
}

void PieceTree::AppendPiece(std::vector<Piece>& pieces, const Piece& piece) const {
    if (!pieces.empty()) {
        Piece& last = pieces.back();
        if (last.block == piece.block && last.start + last.length == piece.start &&
            last.length + piece.length <= kMaxPiece) {
            // The breaks are updated before the length, since JoinBreak finds the last byte of
            // `last` by its old length.
            last.breaks += piece.breaks + JoinBreak(last, piece);
            last.length += piece.length;
            return;
        }
    }
    pieces.push_back(piece);
}

// Priorities come from a xorshift generator with a fixed start, so the same calls on a new tree
// give the same shape. The state must not be 0, or it would stay 0. The call may grow nodes_, so
// no reference to a node may be held across it.
std::int32_t PieceTree::NewNode(const Piece& piece) {
    seed_ ^= seed_ << 13;
    seed_ ^= seed_ >> 17;
    seed_ ^= seed_ << 5;
    Node node;
    node.piece = piece;
    node.priority = seed_;
    std::int32_t n;
    if (free_.empty()) {
        n = static_cast<std::int32_t>(nodes_.size());
        nodes_.push_back(node);
    } else {
        n = free_.back();
        free_.pop_back();
        nodes_[n] = node;
    }
    Update(n);
    return n;
}

// Recomputes what the node caches from its piece and its children, whose own values must already
// be right. The piece must not be empty, as its first and last bytes are read.
void PieceTree::Update(std::int32_t n) {
    Node& x = nodes_[n];
    const Node& l = nodes_[x.left];
    const Node& r = nodes_[x.right];
    const char* bytes = Bytes(x.piece);
    const bool piece_first_lf = bytes[0] == '\n';
    const bool piece_last_cr = bytes[x.piece.length - 1] == '\r';
    x.length = l.length + x.piece.length + r.length;
    x.breaks = l.breaks + x.piece.breaks + r.breaks;
    // For example, a left subtree ending in CR before a piece "\nab" adds one pair that neither of
    // their counts holds.
    if (l.length > 0 && l.last_cr && piece_first_lf) {
        ++x.breaks;
    }
    if (r.length > 0 && piece_last_cr && r.first_lf) {
        ++x.breaks;
    }
    x.first_lf = l.length > 0 ? l.first_lf : piece_first_lf;
    x.last_cr = r.length > 0 ? r.last_cr : piece_last_cr;
}

// Joins two trees where all of `a` comes before all of `b` in the document. The root with the
// higher priority stays on top and the other tree goes down its inner side, which keeps both the
// order and the heap.
std::int32_t PieceTree::Merge(std::int32_t a, std::int32_t b) {
    if (a == 0 || b == 0) {
        // At least one of them is 0, so the sum is the other one.
        return a + b;
    }
    if (nodes_[a].priority > nodes_[b].priority) {
        const std::int32_t right = Merge(nodes_[a].right, b);
        nodes_[a].right = right;
        Update(a);
        return a;
    }
    const std::int32_t left = Merge(a, nodes_[b].left);
    nodes_[b].left = left;
    Update(b);
    return b;
}

void PieceTree::Split(std::int32_t t, std::size_t offset, std::int32_t& a, std::int32_t& b) {
    Piece rest;
    // `rest` stays empty when the cut falls between two pieces. An offset at or past the end puts
    // everything into `a` and leaves `b` empty.
    SplitNodes(t, offset, a, b, rest);
    if (rest.length > 0) {
        // The cut-off rest joins at the top, where merging keeps the heap order of priorities.
        b = Merge(NewNode(rest), b);
    }
}

void PieceTree::SplitNodes(std::int32_t t, std::size_t offset, std::int32_t& a, std::int32_t& b,
                           Piece& rest) {
    if (t == 0) {
        a = b = 0;
        return;
    }
    const std::size_t left_length = nodes_[nodes_[t].left].length;
    // An offset on the border goes left, so this node passes whole to `b`, and below this point
    // the offset is at least 1, as Cut needs.
    if (offset <= left_length) {
        std::int32_t right_part;
        SplitNodes(nodes_[t].left, offset, a, right_part, rest);
        nodes_[t].left = right_part;
        Update(t);
        b = t;
        return;
    }
    offset -= left_length;
    const Piece piece = nodes_[t].piece;
    if (offset >= piece.length) {
        std::int32_t left_part;
        SplitNodes(nodes_[t].right, offset - piece.length, left_part, b, rest);
        nodes_[t].right = left_part;
        Update(t);
        a = t;
        return;
    }
    // With 5 bytes on the left, a piece of 10 and offset 8, the node keeps the first 3 bytes and 7
    // go to `rest`. The node keeps its priority, so the heap order in `a` holds. No node is
    // created during the recursion.
    const auto [first, cut_off] = Cut(piece, offset);
    b = nodes_[t].right;
    nodes_[t].piece = first;
    nodes_[t].right = 0;
    Update(t);
    a = t;
    rest = cut_off;
}

std::int32_t PieceTree::Build(const std::vector<Piece>& pieces) {
    // A Cartesian tree in one pass: the stack holds the right spine.
    std::vector<std::int32_t> spine;
    for (const Piece& piece : pieces) {
        const std::int32_t n = NewNode(piece);
        std::int32_t last = 0;
        // Nodes with a lower priority leave the spine, and the last one to leave heads them all,
        // so it becomes the new node's left child. Priorities 5, 3, 8: 3 hangs to the right of 5,
        // then 8 removes both and takes 5. Each node enters and leaves at most once, so the pass
        // is linear.
        while (!spine.empty() && nodes_[spine.back()].priority < nodes_[n].priority) {
            last = spine.back();
            spine.pop_back();
            // The popped node gets no more children, and its right child, popped just before, is
            // already up to date.
            Update(last);
        }
        nodes_[n].left = last;
        if (!spine.empty()) {
            nodes_[spine.back()].right = n;
        }
        spine.push_back(n);
    }
    // What is left is updated from the bottom, as each node's right child is the next one on the
    // spine.
    for (auto it = spine.rbegin(); it != spine.rend(); ++it) {
        Update(*it);
    }
    return spine.empty() ? 0 : spine.front();
}

// Lists the pieces in document order and gives the node indices back for reuse, so the caller must
// not use `t` again. The bytes stay in their blocks, so the pieces can be spliced in again later.
void PieceTree::Collect(std::int32_t t, std::vector<Piece>& out) {
    if (t == 0) {
        return;
    }
    Collect(nodes_[t].left, out);
    out.push_back(nodes_[t].piece);
    Collect(nodes_[t].right, out);
    free_.push_back(t);
}

// The subtree must not be empty. Each node on the right spine caches a length and a last byte that
// the growth changes, so all of them are updated, deepest first.
void PieceTree::ExtendLast(std::int32_t t, const Piece& piece) {
    std::vector<std::int32_t> path;
    for (std::int32_t n = t; n != 0; n = nodes_[n].right) {
        path.push_back(n);
    }
    Piece& last = nodes_[path.back()].piece;
    last.breaks += piece.breaks + JoinBreak(last, piece);
    last.length += piece.length;
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        Update(*it);
    }
}

std::vector<Piece> PieceTree::Splice(std::size_t offset, std::size_t length,
                                     const std::vector<Piece>& pieces) {
    std::int32_t before, rest, middle, after;
    Split(root_, offset, before, rest);
    // The second cut counts from the first one. Replacing 3 bytes at 4 in a document of 10 gives
    // parts of 4, 3 and 3.
    Split(rest, length, middle, after);
    std::vector<Piece> removed;
    Collect(middle, removed);
    if (pieces.size() == 1 && before != 0) {
        std::int32_t last = before;
        while (nodes_[last].right != 0) {
            last = nodes_[last].right;
        }
        const Piece& tail = nodes_[last].piece;
        const Piece& next = pieces.front();
        // The limit is tested here too, so a long run of typing starts a new piece once the last
        // one is full.
        if (tail.block == next.block && tail.start + tail.length == next.start &&
            tail.length + next.length <= kMaxPiece) {
            // Typing: the new byte follows the last one in its block, so the piece just grows.
            ExtendLast(before, next);
            root_ = Merge(before, after);
            return removed;
        }
    }
    root_ = Merge(Merge(before, Build(pieces)), after);
    return removed;
}

std::vector<Piece> PieceTree::Store(std::string_view bytes) {
    std::vector<Piece> pieces;
    if (bytes.empty()) {
        return pieces;
    }
    // Blocks never grow past their first capacity, so what they hold never moves. A large text
    // gets a block of its own, which can be freed once no piece refers to it.
    std::size_t index;
    if (bytes.size() >= kAppendBlock) {
        index = blocks_.size();
        blocks_.emplace_back();
        blocks_.back().reserve(bytes.size());
    } else {
        // Room is measured against the real capacity, which may be more than was reserved. A block
        // with too little room is left as it is and a new one takes its place.
        if (append_block_ == 0 ||
            blocks_[append_block_].capacity() - blocks_[append_block_].size() < bytes.size()) {
            append_block_ = blocks_.size();
            blocks_.emplace_back();
            blocks_.back().reserve(kAppendBlock);
        }
        index = append_block_;
    }
    // Taken only after any new block was added, since growing blocks_ moves the strings.
    std::string& block = blocks_[index];
    const std::size_t base = block.size();
    block.append(bytes);
    // Starts are relative to the block. 10000 bytes added to a block holding 100 give pieces at
    // 100 (8192 bytes) and at 8292 (1808 bytes).
    for (std::size_t start = 0; start < bytes.size(); start += kMaxPiece) {
        const std::size_t length = std::min(kMaxPiece, bytes.size() - start);
        pieces.push_back(Piece{static_cast<std::uint32_t>(index),
                               CountBreaks(bytes.data() + start, length), base + start, length});
    }
    return pieces;
}

// Sees only the pieces in the tree. Those held elsewhere, such as the ones Splice returned, must
// be added with MarkUsed before ReleaseUnused, or their bytes go.
std::vector<bool> PieceTree::UsedBlocks() const {
    std::vector<bool> used(blocks_.size());
    std::vector<std::int32_t> pending{root_};
    while (!pending.empty()) {
        const std::int32_t n = pending.back();
        pending.pop_back();
        if (n != 0) {
            used[nodes_[n].piece.block] = true;
            pending.push_back(nodes_[n].left);
            pending.push_back(nodes_[n].right);
        }
    }
    return used;
}

void PieceTree::MarkUsed(std::vector<bool>& used, const std::vector<Piece>& pieces) {
    for (const Piece& piece : pieces) {
        used[piece.block] = true;
    }
}

// `used` needs an entry for each block, so it must be taken after the last Store. Emptied blocks
// keep their place in the vector, because pieces name blocks by index.
void PieceTree::ReleaseUnused(const std::vector<bool>& used) {
    for (std::size_t b = 0; b < blocks_.size(); ++b) {
        if (!used[b]) {
            // Swapping with a temporary gives the memory back, whereas clear() could keep the
            // capacity.
            std::string().swap(blocks_[b]);
            // The append block has lost its reserved room, so the next small Store must start
            // another.
            if (b == append_block_) {
                append_block_ = 0;
            }
        }
    }
}

// The offset must be inside the document: past the end the walk would reach node 0 and stay there.
// With 5 bytes on the left and a piece of 10, offset 17 becomes 2 in the right subtree. The
// pointer is good only until the tree changes.
std::pair<const Piece*, std::size_t> PieceTree::Find(std::size_t offset) const {
    std::int32_t n = root_;
    for (;;) {
        const Node& x = nodes_[n];
        const std::size_t left_length = nodes_[x.left].length;
        if (offset < left_length) {
            n = x.left;
        } else if (offset - left_length < x.piece.length) {
            return {&x.piece, offset - left_length};
        } else {
            offset -= left_length + x.piece.length;
            n = x.right;
        }
    }
}

char PieceTree::At(std::size_t offset) const {
    const auto [piece, inside] = Find(offset);
    return Bytes(*piece)[inside];
}

// The view points into the block and lasts until that block is released or the document is reset.
// A caller reads on by adding the view's size to the offset.
std::string_view PieceTree::ChunkAt(std::size_t offset) const {
    if (offset >= Length()) {
        return {};
    }
    const auto [piece, inside] = Find(offset);
    return std::string_view(Bytes(*piece) + inside, piece->length - inside);
}

void PieceTree::CopyFrom(std::int32_t t, std::size_t offset, std::size_t end,
                         std::string& out) const {
    // `offset` and `end` are relative to the subtree and lie within it.
    while (t != 0 && offset < end) {
        const Node& x = nodes_[t];
        const std::size_t left_length = nodes_[x.left].length;
        if (offset < left_length) {
            // Only the left side recurses; the piece and the right side are handled by the loop.
            // For bytes 3 to 12 with 5 on the left and a piece of 10, this takes 2 bytes and the
            // piece gives 7.
            CopyFrom(x.left, offset, std::min(end, left_length), out);
            offset = left_length;
            continue;
        }
        const std::size_t piece_end = left_length + x.piece.length;
        if (offset < piece_end) {
            const std::size_t stop = std::min(end, piece_end);
            out.append(Bytes(x.piece) + (offset - left_length), stop - offset);
            offset = stop;
            continue;
        }
        offset -= piece_end;
        end -= piece_end;
        t = x.right;
    }
}

void PieceTree::CopyTo(std::size_t offset, std::size_t length, std::string& out) const {
    out.reserve(out.size() + length);
    CopyFrom(root_, offset, offset + length, out);
}

std::size_t PieceTree::BreaksBefore(std::size_t offset) const {
    std::size_t count = 0;
    bool cr_before = false;  // the byte before the current subtree is CR
    std::int32_t n = root_;
    while (n != 0) {
        const Node& x = nodes_[n];
        const Node& l = nodes_[x.left];
        // An LF exactly at `offset` does not count, so equality goes left. cr_before stays valid
        // there, since the left subtree begins where the current one does.
        if (offset <= l.length) {
            n = x.left;
            continue;
        }
        if (l.length > 0) {
            count += l.breaks + (cr_before && l.first_lf);
            cr_before = l.last_cr;
        }
        offset -= l.length;
        const char* bytes = Bytes(x.piece);
        // This LF completes a pair begun in the piece before, which the piece's own count leaves
        // out. For "a\r" and "\nb", offset 2 gives 0 and offset 3 gives 1.
        count += cr_before && bytes[0] == '\n';
        if (offset <= x.piece.length) {
            return count + CountBreaks(bytes, offset);
        }
        count += x.piece.breaks;
        cr_before = bytes[x.piece.length - 1] == '\r';
        offset -= x.piece.length;
        n = x.right;
    }
    return count;
}

std::size_t PieceTree::AfterBreak(std::size_t n) const {
    std::size_t base = 0;
    bool cr_before = false;
    std::int32_t t = root_;
    for (;;) {
        const Node& x = nodes_[t];
        const Node& l = nodes_[x.left];
        // A pair whose LF opens the left subtree belongs to that side, so the descent and the
        // subtraction both have to include it.
        const std::size_t left_breaks = l.length > 0 ? l.breaks + (cr_before && l.first_lf) : 0;
        if (n <= left_breaks) {
            t = x.left;
            continue;
        }
        n -= left_breaks;
        if (l.length > 0) {
            cr_before = l.last_cr;
        }
        base += l.length;
        const char* bytes = Bytes(x.piece);
        // A pair completed by the first byte comes before those inside the piece. With "a\r" and
        // "\nb\r\n", n = 1 ends here with 3, while n = 2 goes on as 1 and finds 2 + 3 + 1 = 6.
        if (cr_before && bytes[0] == '\n') {
            if (--n == 0) {
                return base + 1;
            }
        }
        if (n <= x.piece.breaks) {
            return base + FindBreak(bytes, x.piece.length, n) + 1;
        }
        n -= x.piece.breaks;
        cr_before = bytes[x.piece.length - 1] == '\r';
        base += x.piece.length;
        t = x.right;
    }
}

// Returns the first problem found, or an empty string. It scans the bytes of all pieces, so its
// cost grows with the document.
std::string PieceTree::CheckInvariants() const {
    std::string problem;
    CheckSubtree(root_, problem);
    return problem;
}

void PieceTree::CheckSubtree(std::int32_t t, std::string& problem) const {
    if (t == 0 || !problem.empty()) {
        return;
    }
    const Node& x = nodes_[t];
    const Node& l = nodes_[x.left];
    const Node& r = nodes_[x.right];
    const std::string node = "node " + std::to_string(t) + ": ";
    const Piece& piece = x.piece;
    // The bounds and the length are tested before any byte of the piece is read.
    if (piece.block >= blocks_.size() || piece.start + piece.length > blocks_[piece.block].size()) {
        problem = node + "the piece lies outside its block";
        return;
    }
    if (piece.length == 0 || piece.length > kMaxPiece) {
        problem = node + "a piece of " + std::to_string(piece.length) + " bytes";
        return;
    }
    if (CountBreaks(Bytes(piece), piece.length) != piece.breaks) {
        problem = node + "the piece's breaks are wrong";
        return;
    }
    // Equal priorities pass, since Merge and Build can produce them.
    if ((x.left != 0 && l.priority > x.priority) || (x.right != 0 && r.priority > x.priority)) {
        problem = node + "a child outranks its parent";
        return;
    }
    // The children come first, so that this node's sums are compared with values already checked.
    CheckSubtree(x.left, problem);
    CheckSubtree(x.right, problem);
    if (!problem.empty()) {
        return;
    }
    const bool piece_first_lf = Bytes(piece)[0] == '\n';
    const bool piece_last_cr = Bytes(piece)[piece.length - 1] == '\r';
    const std::size_t breaks = l.breaks + piece.breaks + r.breaks +
                               (x.left != 0 && l.last_cr && piece_first_lf) +
                               (x.right != 0 && piece_last_cr && r.first_lf);
    if (x.length != l.length + piece.length + r.length) {
        problem = node + "the subtree's length is wrong";
    } else if (x.breaks != breaks) {
        problem = node + "the subtree's breaks are wrong";
    } else if (x.first_lf != (x.left != 0 ? l.first_lf : piece_first_lf)) {
        problem = node + "first_lf is wrong";
    } else if (x.last_cr != (x.right != 0 ? r.last_cr : piece_last_cr)) {
        problem = node + "last_cr is wrong";
    }
}

}  // namespace buffer
