#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace buffer {

// A run of bytes of one storage block, with the number of CR LF pairs that lie wholly inside it.
struct Piece {
    std::uint32_t block = 0;
    std::uint32_t breaks = 0;
    std::size_t start = 0;
    std::size_t length = 0;
};

// The document as a sequence of pieces over storage blocks that never change once written: the
// loaded bytes, moved in, and blocks that edits append to. The pieces sit in a treap keyed by
// position; every node caches its subtree's length and CR LF count, so that offset and line
// lookups and edits take O(log n) in the number of pieces. No piece is longer than kMaxPiece, which
// bounds the scan inside one piece.
class PieceTree {
public:
    static constexpr std::size_t kMaxPiece = 8 * 1024;

    PieceTree();

    // Makes `bytes` the whole document and drops every other block.
    void Reset(std::string bytes);
    // The number of bytes.
    std::size_t Length() const { return nodes_[root_].length; }
    // The number of CR LF pairs.
    std::size_t Breaks() const { return nodes_[root_].breaks; }

    // The byte at `offset` < Length().
    char At(std::size_t offset) const;
    // The bytes from `offset` to the end of its piece; empty at Length().
    std::string_view ChunkAt(std::size_t offset) const;
    // Appends `length` bytes from `offset` to `out`.
    void CopyTo(std::size_t offset, std::size_t length, std::string& out) const;

    // The number of CR LF pairs whose LF lies before `offset`.
    std::size_t BreaksBefore(std::size_t offset) const;
    // The offset just after the `n`th CR LF, counting from 1 (precondition: 1 <= n <= Breaks()).
    std::size_t AfterBreak(std::size_t n) const;

    // Stores `bytes` in an append block and returns the pieces that show them.
    std::vector<Piece> Store(std::string_view bytes);
    // Replaces `length` bytes at `offset` with `pieces`; returns the pieces it took out.
    std::vector<Piece> Splice(std::size_t offset, std::size_t length,
                              const std::vector<Piece>& pieces);

    // Adds `piece` to the end of `pieces`, joining it to the last when they are contiguous.
    void AppendPiece(std::vector<Piece>& pieces, const Piece& piece) const;
    // Which blocks the document's pieces refer to.
    std::vector<bool> UsedBlocks() const;
    // Marks the blocks of `pieces` in `used`.
    static void MarkUsed(std::vector<bool>& used, const std::vector<Piece>& pieces);
    // Frees the memory of every block not marked in `used`; no piece may refer to them again.
    void ReleaseUnused(const std::vector<bool>& used);

    // The bytes `piece` shows.
    std::string_view View(const Piece& piece) const { return {Bytes(piece), piece.length}; }

private:
    struct Node {
        Piece piece;
        std::uint32_t priority = 0;
        std::int32_t left = 0;
        std::int32_t right = 0;
        std::size_t length = 0;  // of the subtree
        std::size_t breaks = 0;  // CR LF pairs of the subtree, those across pieces included
        bool first_lf = false;   // the subtree begins with LF
        bool last_cr = false;    // the subtree ends with CR
    };

    const char* Bytes(const Piece& piece) const {
        return blocks_[piece.block].data() + piece.start;
    }
    std::uint32_t JoinBreak(const Piece& a, const Piece& b) const;
    // Splits `piece` into its first `cut` bytes and the rest.
    std::pair<Piece, Piece> Cut(const Piece& piece, std::size_t cut) const;
    // The piece holding `offset` < Length(), and the offset inside it.
    std::pair<const Piece*, std::size_t> Find(std::size_t offset) const;

    std::int32_t NewNode(const Piece& piece);
    void Update(std::int32_t n);
    std::int32_t Merge(std::int32_t a, std::int32_t b);
    void Split(std::int32_t t, std::size_t offset, std::int32_t& a, std::int32_t& b);
    std::int32_t Build(const std::vector<Piece>& pieces);
    void Collect(std::int32_t t, std::vector<Piece>& out);
    // Lengthens the last piece of subtree `t` to take `piece`, which continues it in its block.
    void ExtendLast(std::int32_t t, const Piece& piece);
    void CopyFrom(std::int32_t t, std::size_t offset, std::size_t end, std::string& out) const;

    std::vector<std::string> blocks_;
    std::size_t append_block_ = 0;  // the block small edits go to, 0 for none yet
    std::vector<Node> nodes_;       // nodes_[0] is the empty subtree
    std::vector<std::int32_t> free_;
    std::int32_t root_ = 0;
    std::uint32_t seed_ = 0x9E3779B9u;
};

}  // namespace buffer
