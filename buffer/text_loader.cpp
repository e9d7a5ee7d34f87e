/*
 * Builds a text from chunks while counting its line breaks in steps of kPiece bytes. Append cuts
 * at a zero byte, stores the rest and counts the pieces that have become full; Finish counts the
 * shorter last one and compares the totals. If every CR and LF belongs to a pair, text and counts
 * are moved out as they stand. Otherwise the text is normalized and its pieces are counted afresh.
 */
#include "buffer/text_loader.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "buffer/piece_tree.h"

namespace buffer {

namespace {

constexpr std::size_t kPiece = PieceTree::kMaxPiece;

// CR LF pairs wholly inside `bytes`.
std::uint32_t PairsIn(const char* bytes, std::size_t length) {
    std::uint32_t count = 0;
    const char* const end = bytes + length;
    // Starting at the second byte keeps lf[-1] inside the range; with fewer than two bytes the
    // loop does not run.
    for (const char* p = bytes + 1; p < end;) {
        const auto* lf = static_cast<const char*>(std::memchr(p, '\n', end - p));
        if (lf == nullptr) {
            break;
        }
        count += lf[-1] == '\r';
        p = lf + 1;
    }
    return count;
}

// The line breaks of one piece.
struct PieceCount {
    std::uint32_t pairs = 0;  // wholly inside
    std::uint32_t returns = 0;
    std::uint32_t feeds = 0;
};

// A piece is searched for its line breaks, not read byte by byte: lines are long against the
// few bytes a search costs to start.
PieceCount CountPiece(const char* bytes, std::size_t length) {
    PieceCount count;
    const char* const end = bytes + length;
    for (const char* p = bytes; p < end; ++p) {
        p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        if (p == nullptr) {
            break;
        }
        ++count.feeds;
        // An LF that opens the piece is not paired here, as its CR would lie in the piece before;
        // Count looks across that join.
        count.pairs += p > bytes && p[-1] == '\r';
    }
    for (const char* p = bytes; p < end; ++p) {
        p = static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(end - p)));
        if (p == nullptr) {
            break;
        }
        ++count.returns;
    }
    return count;
}

}  // namespace

TextLoader::TextLoader(std::string room) : bytes_(std::move(room)) {
    bytes_.clear();
    piece_breaks_.reserve(bytes_.capacity() / kPiece + 1);
}

void TextLoader::Append(std::string_view chunk) {
    if (cut_at_zero_) {
        return;
    }
    const auto* zero = static_cast<const char*>(std::memchr(chunk.data(), '\0', chunk.size()));
    if (zero != nullptr) {
        chunk = chunk.substr(0, static_cast<std::size_t>(zero - chunk.data()));
        cut_at_zero_ = true;
    }
    bytes_.append(chunk);
    CountWholePieces();
}

void TextLoader::CountWholePieces() {
    while (bytes_.size() - counted_ >= kPiece) {
        Count(kPiece);
    }
}

void TextLoader::Count(std::size_t length) {
    const char* piece = bytes_.data() + counted_;
    const PieceCount count = CountPiece(piece, length);
    piece_breaks_.push_back(count.pairs);
    // A pair split by a join enters the total but neither piece's own count: with CR ending one
    // piece and LF opening the next, both push 0 for it while pairs_ grows by 1.
    pairs_ += count.pairs + (counted_ > 0 && piece[-1] == '\r' && piece[0] == '\n');
    returns_ += count.returns;
    feeds_ += count.feeds;
    counted_ += length;
}

LoadedText TextLoader::Finish() {
    LoadedText text;
    text.cut_at_zero = cut_at_zero_;
    if (bytes_.size() > counted_) {
        Count(bytes_.size() - counted_);
    }
    // Each pair uses up one CR and one LF, so a lone one makes its total exceed pairs_: "a\rb\n"
    // gives 1, 1 and 0 pairs.
    if (returns_ == pairs_ && feeds_ == pairs_) {
        text.bytes = std::move(bytes_);
        text.piece_breaks = std::move(piece_breaks_);
    } else {
        text.bytes = NormalizeLineBreaks(std::move(bytes_));
        text.piece_breaks.reserve(text.bytes.size() / kPiece + 1);
        // Normalizing can add bytes and so shift the piece borders, which makes the earlier counts
        // useless.
        for (std::size_t at = 0; at < text.bytes.size(); at += kPiece) {
            text.piece_breaks.push_back(
                PairsIn(text.bytes.data() + at, std::min(kPiece, text.bytes.size() - at)));
        }
    }
    *this = TextLoader();
    return text;
}

std::string NormalizeLineBreaks(std::string text) {
    const auto returns = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\r'));
    const auto feeds = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    if (returns == feeds && PairsIn(text.data(), text.size()) == feeds) {
        return text;
    }
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            out += "\r\n";
            // Skips the LF of a pair just written, so "\r\r\n" yields two breaks, not three.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace buffer
