#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "html/rtf_syntax.h"

// The HTML half of the colouring engine: a tokenizer driven by a table of character handlers, with
// a small hash for tag names, and the palette the tokens are shown in. The inherited WriteRtf is
// one consumer of its tokens; the editor reads the same stream through CurrentToken.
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

    // How a writer may change each token's escaped text before it is formatted; it returns text
    // itself or what it built in `scratch`.
    using TokenRecode = std::string_view (*)(std::string_view text, std::string& scratch);
    // Writes the current token and the ones after it into body, as WriteRtf writes the body
    // (escaped, recoded when `recode` is given, formatted), while a token ends at or before
    // `limit`; stops at the end of the text or at the first token that ends beyond. Returns the
    // checkpoint after the last token written, or `from` when none was.
    Checkpoint WriteTokensUpTo(std::int32_t limit, RtfBuffer& body, TokenRecode recode,
                               const Checkpoint& from);

    // The colours of indexes 1 to 11.
    static std::span<const Color> Palette();
    // The colour index a token of colour index k and this text is written with: a text starting
    // (after blanks) with "//" shows in the comment colour, a quoted value in the string colour.
    static int DisplayColor(int color_index, std::string_view text);

private:
    using CharHandler = void (THTMLRTF::*)();
    struct TagBucket {
        std::array<std::string_view, 3> Keywords;
    };

    static const std::array<CharHandler, 256> CharHandlers;
    static const std::array<TagBucket, 244> TagNameHandlers;

    unsigned char At(std::int32_t position) const {
        return position < SourceLength ? static_cast<unsigned char>(Source[position]) : 0;
    }
    void Dispatch() { (this->*CharHandlers[At(Run)])(); }
    void AttachSource(std::string_view text);

    void HandleNull();
    void HandleSpace();
    void HandleLineFeed();
    void HandleReturn();
    void HandleQuote();
    void HandleAmpersand();
    void HandleTagOpen();
    void HandleEquals();
    void HandleTagClose();
    void HandleWord();
    void ScanScript();
    void ScanComment();
    // A script or comment token up to its closer or the end of the line.
    void ScanToCloser(TTokenType type, std::string_view closer);
    void ScanText();
    bool EntityAtRun();
    TTokenType ClassifyTagName(const char* p);
    std::int64_t WordHash(const char* p);
    bool WordEquals(std::string_view keyword);

    std::int32_t EntityIndex = -1;
    TState State = hsEntity;
    const char* Source = "";
    std::int32_t SourceLength = 0;
    std::int32_t Run = 0;
    const char* CompareCursor = nullptr;
    std::int32_t WordLength = 0;
    const char* WordStart = nullptr;
    std::int32_t TokenStart = 0;
    TTokenType TokenType = ttEntity;
};
