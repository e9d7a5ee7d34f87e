#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "html/html_rtf.h"
#include "html/rtf_syntax.h"
#include "transform/chunk_transform.h"

// The coloured RTF document of an HTML text, exactly as the editor loads it: the one entry point of
// the editor's colouring and of the command line's html-to-rtf. text must stay alive and unchanged
// while the call runs; the document goes into sink piece by piece.
void WriteHtmlRtf(std::string_view text, RtfSink& sink);

// The same document as one string.
std::string HtmlToRtf(std::string_view text);

// The RTF of a page as the editor would hold it (up to a zero byte, its lines joined by CR LF),
// written as the page comes in, in memory that does not grow with the page: a token is written
// once the bytes after it can no longer change it, and only the text from there on is kept.
//
// kEditor gives the editor's own document, byte for byte as WriteHtmlRtf writes it for the whole
// text. kPortable gives a document that readers other than the editor show with its Cyrillic:
// the Windows-1251 code page and the Cyrillic character set are declared, and every byte above
// 127 is written as an escape.
class HtmlRtfStream final : public transform::ChunkTransform {
public:
    enum class Form { kEditor, kPortable };

    // A page in memory whole (TransformWhole) of a few MiB or more is written on up to `cores`
    // processors.
    explicit HtmlRtfStream(Form form = Form::kEditor, std::size_t cores = 1);

    void Feed(std::string_view input, std::string& output) override;
    void Finish(std::string& output) override;
    // Every page has its RTF: the output may go out as it comes.
    bool MayRefuse() const override { return false; }
    // A page in memory whole is written straight from where it lies, a long one in pieces on
    // several cores; the bytes are those of Feed and Finish.
    std::size_t MostWhole() const override;
    void TransformWhole(std::string_view text, transform::WholeOutput& output) override;

private:
    // Keeps the bytes up to a zero byte. They are tokenized as they come: the writer turns each
    // line break into the editor's CR LF as it writes it.
    void TakeText(std::string_view input);
    void WriteStart(std::string& output);
    void WriteEnd(std::string& output);
    // Writes the tokens that are settled: all of them at the end of the text.
    void WriteTokens(bool at_end, std::string& output);
    // The bytes kept, without the padding that follows them.
    std::size_t Length() const { return text_.size() - THTMLRTF::kPadding; }
    THTMLRTF::Writing Writing() const;

    Form form_;
    std::size_t cores_;
    THTMLRTF engine_;
    bool started_ = false;
    bool zero_seen_ = false;
    // The text from a little before the first token not yet written, followed by the zero bytes
    // the writer reads past its end; checkpoint_ points into it.
    std::string text_;
    THTMLRTF::Checkpoint checkpoint_{0, THTMLRTF::hsEntity, -1, THTMLRTF::ttEntity};
    std::size_t next_try_ = 0;
};
