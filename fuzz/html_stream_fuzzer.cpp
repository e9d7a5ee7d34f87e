#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "html/html_to_rtf.h"
#include "transform/line_breaks.h"

// Streams any bytes through the page writer in pieces whose sizes the first byte chooses, and
// checks that the editor's form is the whole-text document of the editor's text: the streaming
// scanner reads past its pieces' ends into padding and turns line breaks as it writes, and must
// give what the whole text gives however the page is cut. The portable form must not depend on
// the cut either, and a page in memory whole (a mapped file) must give the streams' bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::size_t piece = 1 + data[0] % 37;
    const std::string_view page(reinterpret_cast<const char*>(data) + 1, size - 1);
    const auto streamed = [&](HtmlRtfStream::Form form, std::size_t step) {
        HtmlRtfStream stream(form);
        std::string rtf;
        for (std::size_t at = 0; at < page.size(); at += step) {
            stream.Feed(page.substr(at, step), rtf);
        }
        stream.Finish(rtf);
        return rtf;
    };
    if (streamed(HtmlRtfStream::Form::kEditor, piece) != HtmlToRtf(transform::AsEditorText(page))) {
        std::abort();
    }
    if (streamed(HtmlRtfStream::Form::kPortable, piece) !=
        streamed(HtmlRtfStream::Form::kPortable, page.size() + 1)) {
        std::abort();
    }
    std::string padded(page);
    padded.append(transform::ChunkTransform::kWholePadding, '\0');
    for (const auto form : {HtmlRtfStream::Form::kEditor, HtmlRtfStream::Form::kPortable}) {
        struct Collected final : transform::WholeOutput {
            void Put(std::string_view output, std::size_t) override { all += output; }
            std::string all;
        } whole;
        HtmlRtfStream stream(form);
        stream.TransformWhole(std::string_view(padded.data(), page.size()), whole);
        if (whole.all != streamed(form, piece)) {
            std::abort();
        }
    }
    return 0;
}
