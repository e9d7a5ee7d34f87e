#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "html/rtf_syntax.h"

// The HTML half of the colouring engine: a tokenizer driven by a table of character handlers, with
// a small hash for tag names, and the palette the tokens are shown in. WriteRtf and the streaming
// writer consume its tokens in one loop each; the editor reads the same stream through
// CurrentToken.
class THTMLRTF final : public TRTFSyntax {
public:
    enum TState : std::uint8_t {
        hsEntity = 0,
        hsScript = 1,
        hsComment = 2,
        hsTagName = 3,
        hsTag = 4,
        hsText = 5,
        hsValue = 7,
    };

    enum TTokenType : std::uint8_t {
        ttEntity = 0,
        ttScript = 1,
        ttComment = 2,
        ttName = 3,
        ttKnownTag = 4,
        ttEnd = 5,
        ttBlank = 6,
        ttString = 7,
        ttSymbol = 8,
        ttText = 9,
        ttUnknownTag = 10,
        ttValue = 11,
    };

    // One token of the text: where it is, what it is and the colour index it is written with
    // (the index into Palette() plus one; 0 is black). Tokens may be empty.
    struct Token {
        std::int32_t Offset;
        std::int32_t Length;
        TTokenType Type;
        int Color;
    };

    // Everything the tokenizer carries from one token to the next: resuming from it on the same
    // text gives the tokens that followed.
    struct Checkpoint {
        std::int32_t Run;
        TState State;
        std::int32_t EntityIndex;
        TTokenType TokenType;
        bool operator==(const Checkpoint&) const = default;
    };

    THTMLRTF();

    std::string_view EscapeToken(std::string_view text, std::string& escaped) override;
    void FormatToken(int color_index, std::string_view text, RtfBuffer& out) override;
    void NextToken() override;
    bool AtEnd() const override;
    std::string_view TokenText() const override;
    int TokenColor() const override;
    // Texts of 2 GiB and more are refused (std::length_error): positions are 32-bit.
    void SetSource(std::string_view text, int line) override;
    void ResetColors() override;
    void WriteBody(RtfSink& sink) override;

    Token CurrentToken() const;
    Checkpoint SaveCheckpoint() const;
    // Tokenizes text from the checkpoint on; the current token is the one after the checkpoint.
    void Resume(std::string_view text, const Checkpoint& checkpoint);

    // What the fast writer below does with a token's bytes besides escaping the RTF signs:
    // kAsItIs writes them as WriteRtf does; kEditorText writes every line break (CR LF, a lone CR
    // or a lone LF) as the editor's CR LF, so that a page can be written as the editor would hold
    // it without copying it into that form first; kPortable does the same and writes every byte
    // above 127 as an escape.
    enum class Writing { kAsItIs, kEditorText, kPortable };
    // The zero bytes WriteTokensUpTo needs after the end of the text it is given.
    static constexpr std::size_t kPadding = 64;
    // Writes the tokens after `from` in `text` into `out`, as WriteRtf writes the body, while a
    // token ends at or before `limit`; stops at the end of the text or at the first token that
    // ends beyond. The text holds no zero byte and is followed by kPadding zero bytes. Returns
    // the checkpoint after the last token written, or `from` when none was.
    static Checkpoint WriteTokensUpTo(std::string_view text, const Checkpoint& from,
                                      std::int32_t limit, Writing writing, std::string& out);
    // The same into `room` after its first `used` bytes, which then counts the bytes written:
    // room grows as needed and is never cut, so that a buffer written again and again keeps its
    // memory and is not zeroed anew for every call.
    static Checkpoint WriteTokensInto(std::string_view text, const Checkpoint& from,
                                      std::int32_t limit, Writing writing, std::string& room,
                                      std::size_t& used);

    // The colours of indexes 1 to 11.
    static std::span<const Color> Palette();
    // The colour index a token of colour index k and this text is written with: a text starting
    // (after blanks) with "//" shows in the comment colour, a quoted value in the string colour.
    static int DisplayColor(int color_index, std::string_view text);

private:
    // The tokenizer proper, over a copy of the fields below kept in registers: NextToken runs it
    // for one token, the writers for a whole text. kPadded reads the text without bounds checks,
    // for a text followed by kPadding zero bytes.
    template <bool kPadded>
    class Scanner;
    template <bool kPadded, Writing kWriting>
    class Writer;
    // Writes the tokens after the scanner's position, as WriteTokensUpTo; stops also once the
    // output has grown by `budget`. Returns the checkpoint after the last token written.
    // With `used`, into the room of `out` after its first *used bytes, as WriteTokensInto.
    template <bool kPadded, Writing kWriting>
    static Checkpoint WriteTokens(Scanner<kPadded>& scanner, std::int32_t limit, std::size_t budget,
                                  const Checkpoint& settled, std::string& out, std::size_t* used);
    static Checkpoint WritePadded(std::string_view text, const Checkpoint& from, std::int32_t limit,
                                  Writing writing, std::string& out, std::size_t* used);

    void AttachSource(std::string_view text);

    std::int32_t EntityIndex = -1;
    TState State = hsEntity;
    const char* Source = "";
    std::int32_t SourceLength = 0;
    std::int32_t Run = 0;
    std::int32_t TokenStart = 0;
    TTokenType TokenType = ttEntity;
};
