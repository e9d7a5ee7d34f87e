#include "search/yo_pattern.h"

#include <optional>

namespace search {
namespace {

constexpr unsigned char kYeSmall = 0xE5;    // е
constexpr unsigned char kYoSmall = 0xB8;    // ё
constexpr unsigned char kYeCapital = 0xC5;  // Е
constexpr unsigned char kYoCapital = 0xA8;  // Ё

// The other letter of the pair, or nothing for a byte outside both pairs.
std::optional<unsigned char> Partner(unsigned char b) {
    switch (b) {
        case kYeSmall:
            return kYoSmall;
        case kYoSmall:
            return kYeSmall;
        case kYeCapital:
            return kYoCapital;
        case kYoCapital:
            return kYeCapital;
        default:
            return std::nullopt;
    }
}

class Rewriter {
public:
    explicit Rewriter(std::string_view in) : in_(in) {}

    YoPattern Run() {
        while (at_ < in_.size()) {
            const char c = in_[at_];
            if (c == '\\') {
                Escape();
            } else if (c == '[') {
                Class();
            } else if (in_.substr(at_, 3) == "(?#") {
                CopyThrough(')');
            } else {
                Literal();
            }
        }
        return std::move(out_);
    }

private:
    void Emit(char c, std::size_t from) {
        out_.pattern.push_back(c);
        out_.origin.push_back(from);
    }

    void Emit(std::string_view text, std::size_t from) {
        for (const char c : text) {
            Emit(c, from);
        }
    }

    // Copies up to and including the next `end`, or to the end of the pattern.
    void CopyThrough(char end) {
        while (at_ < in_.size()) {
            const char c = in_[at_];
            Emit(c, at_++);
            if (c == end) {
                return;
            }
        }
    }

    // One character outside a class, the letter of a pair as a class of both.
    void Literal() {
        const auto b = static_cast<unsigned char>(in_[at_]);
        if (const auto partner = Partner(b)) {
            Emit('[', at_);
            Emit(static_cast<char>(b), at_);
            Emit(static_cast<char>(*partner), at_);
            Emit(']', at_);
        } else {
            Emit(in_[at_], at_);
        }
        ++at_;
    }

    void Escape() {
        if (at_ + 1 >= in_.size()) {
            Emit(in_[at_], at_);
            ++at_;
            return;
        }
        const char next = in_[at_ + 1];
        if (next == 'Q') {
            Quoted();
        } else if (Partner(static_cast<unsigned char>(next))) {
            // A letter escaped is the letter itself.
            ++at_;
            Literal();
        } else {
            Emit(in_.substr(at_, 2), at_);
            at_ += 2;
        }
    }

    // \Q...\E: the letters of a pair leave the quotation for the class of both.
    void Quoted() {
        Emit("\\Q", at_);
        at_ += 2;
        while (at_ < in_.size()) {
            if (in_.substr(at_, 2) == "\\E") {
                Emit("\\E", at_);
                at_ += 2;
                return;
            }
            const auto b = static_cast<unsigned char>(in_[at_]);
            if (Partner(b)) {
                Emit("\\E", at_);
                Literal();
                Emit("\\Q", at_ - 1);
            } else {
                Emit(in_[at_], at_);
                ++at_;
            }
        }
    }

    // [...]: copied as written, and where it holds a letter of a pair but not its partner, the
    // partner is added before the closing bracket.
    void Class() {
        const std::size_t open = at_;
        std::string partners;
        bool has[256] = {};
        Emit('[', at_++);
        if (at_ < in_.size() && in_[at_] == '^') {
            Emit('^', at_++);
        }
        bool first = true;
        bool ends_with_bare_hyphen = false;
        int last_single = -1;  // the member before a possible range, -1 for none
        while (at_ < in_.size()) {
            const char c = in_[at_];
            if (c == ']' && !first) {
                break;
            }
            first = false;
            ends_with_bare_hyphen = false;
            if (c == '[' && in_.substr(at_, 2) == "[:") {
                const std::size_t end = in_.find(":]", at_ + 2);
                if (end != std::string_view::npos) {
                    Emit(in_.substr(at_, end + 2 - at_), at_);
                    at_ = end + 2;
                    last_single = -1;
                    continue;
                }
            }
            if (c == '\\' && in_.substr(at_, 2) == "\\Q") {
                // Quoted members are single characters.
                Emit("\\Q", at_);
                at_ += 2;
                while (at_ < in_.size() && in_.substr(at_, 2) != "\\E") {
                    has[static_cast<unsigned char>(in_[at_])] = true;
                    Emit(in_[at_], at_);
                    ++at_;
                }
                if (at_ < in_.size()) {
                    Emit("\\E", at_);
                    at_ += 2;
                }
                last_single = -1;
                continue;
            }
            if (c == '\\' && at_ + 1 < in_.size()) {
                const auto escaped = static_cast<unsigned char>(in_[at_ + 1]);
                has[escaped] = Partner(escaped) || has[escaped];
                last_single = Partner(escaped) ? escaped : -1;
                Emit(in_.substr(at_, 2), at_);
                at_ += 2;
                continue;
            }
            if (c == '-' && last_single >= 0 && at_ + 1 < in_.size() && in_[at_ + 1] != ']' &&
                in_[at_ + 1] != '\\' && in_[at_ + 1] != '[') {
                // A range between two characters written as they are.
                const int low = last_single;
                const auto high = static_cast<unsigned char>(in_[at_ + 1]);
                for (int b = low; b <= high; ++b) {
                    has[b] = true;
                }
                Emit(in_.substr(at_, 2), at_);
                at_ += 2;
                last_single = -1;
                continue;
            }
            const auto b = static_cast<unsigned char>(c);
            has[b] = true;
            last_single = b;
            ends_with_bare_hyphen = c == '-';
            Emit(c, at_++);
        }
        for (const unsigned char letter : {kYeSmall, kYoSmall, kYeCapital, kYoCapital}) {
            const unsigned char partner = *Partner(letter);
            if (has[letter] && !has[partner]) {
                has[partner] = true;
                partners.push_back(static_cast<char>(partner));
            }
        }
        if (ends_with_bare_hyphen && !partners.empty()) {
            // Put before a closing "-", so that no range is made of it.
            const std::size_t hyphen_from = out_.origin.back();
            out_.pattern.pop_back();
            out_.origin.pop_back();
            Emit(partners, open);
            Emit('-', hyphen_from);
        } else {
            Emit(partners, open);
        }
        if (at_ < in_.size()) {
            Emit(']', at_++);
        }
    }

    std::string_view in_;
    std::size_t at_ = 0;
    YoPattern out_;
};

}  // namespace

YoPattern YoEqualsYePattern(std::string_view pattern) {
    return Rewriter(pattern).Run();
}

}  // namespace search
