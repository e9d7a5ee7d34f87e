#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "html/font_metrics.h"

// Where the RTF writer puts its pieces, one after another.
class RtfSink {
public:
    virtual ~RtfSink() = default;
    virtual void Write(std::string_view bytes) = 0;
};

// Appends everything written to a string.
class StringSink final : public RtfSink {
public:
    explicit StringSink(std::string& out) : out_(out) {}
    void Write(std::string_view bytes) override { out_.append(bytes); }

private:
    std::string& out_;
};

// The writer's buffer for the body of the document. Tokens are a few bytes each, and appending
// them is most of the writer's work, so an append copies small pieces inline instead of calling
// the library for them.
class RtfBuffer {
public:
    explicit RtfBuffer(std::size_t capacity)
        : data_(std::make_unique<char[]>(capacity)), capacity_(capacity) {}

    void Append(std::string_view bytes) {
        if (bytes.size() > capacity_ - size_) {
            Grow(bytes.size());
        }
        CopySmall(data_.get() + size_, bytes.data(), bytes.size());
        size_ += bytes.size();
    }
    std::size_t Size() const { return size_; }
    std::string_view View() const { return std::string_view(data_.get(), size_); }
    void Clear() { size_ = 0; }

private:
    // Overlapping word copies for up to 16 bytes; they read and write only the n bytes given.
    static void CopySmall(char* to, const char* from, std::size_t n) {
        if (n > 16) {
            std::memcpy(to, from, n);
        } else if (n >= 8) {
            std::uint64_t head;
            std::uint64_t tail;
            std::memcpy(&head, from, 8);
            std::memcpy(&tail, from + n - 8, 8);
            std::memcpy(to, &head, 8);
            std::memcpy(to + n - 8, &tail, 8);
        } else if (n >= 4) {
            std::uint32_t head;
            std::uint32_t tail;
            std::memcpy(&head, from, 4);
            std::memcpy(&tail, from + n - 4, 4);
            std::memcpy(to, &head, 4);
            std::memcpy(to + n - 4, &tail, 4);
        } else if (n > 0) {
            to[0] = from[0];
            to[n / 2] = from[n / 2];
            to[n - 1] = from[n - 1];
        }
    }
    void Grow(std::size_t more);

    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_;
};

// A colour: red in the low byte, green in the second, blue in the third.
using Color = std::uint32_t;

constexpr Color MakeColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return Color{red} | Color{green} << 8 | Color{blue} << 16;
}

// A font as the font table knows it: by its face name.
struct TFont {
    std::string Name;
};

// The language-neutral half of the colouring engine: the fixed pieces of the RTF document and the
// loop that writes every token of a tokenizer behind its colour code. A derived class supplies the
// tokenizer, the colours and the escaping; on its own it writes a document with an empty body.
class TRTFSyntax {
public:
    TRTFSyntax();
    virtual ~TRTFSyntax() = default;
    TRTFSyntax(const TRTFSyntax&) = delete;
    TRTFSyntax& operator=(const TRTFSyntax&) = delete;

    // Gives the token text as the document must hold it: text itself when nothing changes, else
    // the changed text, built in escaped. The writer reuses escaped, so that no token costs an
    // allocation or a copy.
    virtual std::string_view EscapeToken(std::string_view text, std::string& escaped);
    // Appends the formatted token to out, the writer's buffer of the body written so far.
    virtual void FormatToken(int color_index, std::string_view text, RtfBuffer& out);
    virtual void NextToken();
    virtual bool AtEnd() const;
    virtual std::string_view TokenText() const;
    virtual int TokenColor() const;
    virtual std::string ColorEntry(Color color) const;
    // The tokenizer reads the text in place: it must outlive the writing.
    virtual void SetSource(std::string_view text, int line);
    virtual void SetText(std::string_view text);
    // Entries 0 to last of fonts; metrics answer for each face.
    virtual void BuildFontTable(
        std::span<const TFont> fonts, int last,
        const fonts::FontMetricsSource& metrics = fonts::KnownFontMetrics());
    // Entries 0 to last of colors become colour indexes 1 to last + 1; index 0 is always black.
    virtual void BuildColorTable(std::span<const Color> colors, int last);
    virtual void WriteRtf(RtfSink& sink);
    // The two ends of the document WriteRtf writes around the body: everything up to the body's
    // first token, and the closing brace. A writer that takes its text in pieces puts the body
    // between them.
    void WriteStart(RtfSink& sink);
    void WriteEnd(RtfSink& sink);
    virtual std::string GetRtf();
    virtual void ResetColors();

protected:
    // The body: every token escaped and formatted, handed to the sink in pieces of about
    // kBodyPiece bytes, since the tokens are a few bytes each and one call of the sink per token
    // would cost more than the tokens themselves. A final class writes its body through
    // WriteBodyOf with its own type, so that the calls per token need no dispatch.
    virtual void WriteBody(RtfSink& sink);
    template <class Syntax>
    static void WriteBodyOf(Syntax& syntax, RtfSink& sink);
    // A token that is exactly CR LF or a lone CR; the writer puts a paragraph mark before it.
    static bool IsParagraphBreak(std::string_view text) {
        return (text.size() == 2 && text[0] == '\r' && text[1] == '\n') ||
               (text.size() == 1 && text[0] == '\r');
    }

    std::string Header;
    std::string FontTableEnd;
    std::string DocumentStart;
    std::string ColorTable;
    std::string FontTable;
    std::int32_t CodePage = 0;
};

template <class Syntax>
void TRTFSyntax::WriteBodyOf(Syntax& syntax, RtfSink& sink) {
    constexpr std::size_t kBodyPiece = 1 << 15;
    RtfBuffer body(2 * kBodyPiece);
    std::string escaped;
    while (!syntax.AtEnd()) {
        const int color_index = syntax.TokenColor();
        const std::string_view text = syntax.EscapeToken(syntax.TokenText(), escaped);
        if (IsParagraphBreak(text)) {
            body.Append("\\par");
        }
        syntax.FormatToken(color_index, text, body);
        if (body.Size() >= kBodyPiece) {
            sink.Write(body.View());
            body.Clear();
        }
        syntax.NextToken();
    }
    sink.Write(body.View());
}
