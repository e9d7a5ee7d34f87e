#include "editor/document_file.h"

#include <vector>

#include "editor/rich_edit.h"
#include "platform/file_chunks.h"
#include "platform/file_error.h"
#include "transform/cyrillic_repair.h"
#include "ui/file_io.h"

namespace {

using transform::Encoding;
using transform::FileDecoder;
using transform::FileEncoder;
using transform::FileFormat;

// A piece of the file at a time: the first holds the whole sample that the encoding is found by.
constexpr std::size_t kChunk = std::max<std::size_t>(256 << 10, transform::kDetectionSample + 1);

// Room for the decoded text, so that it grows once: a single-byte file keeps its size, and its
// breaks may each grow by a CR; UTF-16 halves; UTF-8 never grows.
std::size_t DecodedRoom(std::uint64_t file_size, Encoding encoding) {
    const auto size = static_cast<std::size_t>(file_size);
    switch (encoding) {
        case Encoding::kUtf16Le:
        case Encoding::kUtf16Be:
            return size / 2 + size / 32;
        case Encoding::kUtf8:
            return size + size / 64;
        default:
            return size + size / 16;
    }
}

// Decodes the whole file, from its first piece (already read into `chunk`) on; false, with the
// loss in `file`, when the encoding cannot give the file back.
// The start of a decoded text that shows a first screen of it, cut after its last whole line.
std::string_view FirstPart(std::string_view text) {
    constexpr std::size_t kFirstPart = 64 << 10;
    text = text.substr(0, kFirstPart);
    const std::size_t last_break = text.rfind("\r\n");
    return last_break == std::string_view::npos ? text : text.substr(0, last_break + 2);
}

// Throws ReadCancelled once the reader is asked to stop.
void StopIfAsked(const ReadProgress& progress) {
    if (progress.stop != nullptr && progress.stop->load(std::memory_order_relaxed)) {
        throw ReadCancelled{};
    }
}

bool Decode(platform::FileChunks& source, std::string& chunk, std::size_t got,
            const FileFormat& format, DocumentFile& file, ReadProgress& progress) {
    FileDecoder decoder(format.encoding, format.byte_order_mark);
    file.text.clear();
    file.text.reserve(DecodedRoom(source.size(), format.encoding));
    while (got > 0) {
        decoder.Feed(std::string_view(chunk.data(), got), file.text);
        if (decoder.loss() != transform::Loss::kNone) {
            break;
        }
        if (progress.first_part) {
            progress.first_part(FirstPart(file.text));
            progress.first_part = nullptr;
        }
        if (progress.piece_read) {
            progress.piece_read();
        }
        StopIfAsked(progress);
        got = source.Read(chunk.data(), chunk.size());
    }
    if (decoder.loss() == transform::Loss::kNone) {
        decoder.Finish(file.text);
    }
    if (decoder.loss() != transform::Loss::kNone) {
        file.taken_as_is = decoder.loss();
        file.tried = format.encoding;
        return false;
    }
    file.format = format;
    file.format.breaks = decoder.breaks().Most();
    // An empty file has no last line to end: what is typed into it ends as a new document's does.
    file.format.final_break = decoder.final_break() || file.text.empty();
    file.mixed_breaks = decoder.breaks().Mixed();
    return true;
}

class EncodedDocument {
public:
    explicit EncodedDocument(const FileFormat& format) : format_(format), encoder_(format) {}

    void Feed(std::string_view text) {
        if (text.empty()) {
            return;
        }
        encoder_.Feed(text, out_);
        ended_with_break_ = text.back() == '\n';
        empty_ = false;
    }

    std::string Finish() {
        if (format_.final_break && !empty_ && !ended_with_break_) {
            encoder_.Feed("\r\n", out_);
        }
        encoder_.Finish(out_);
        return std::move(out_);
    }

private:
    FileFormat format_;
    FileEncoder encoder_;
    std::string out_;
    bool ended_with_break_ = false;
    bool empty_ = true;
};

}  // namespace

namespace {

FileFormat InEncoding(std::string_view start, Encoding encoding) {
    FileFormat format;
    format.encoding = encoding;
    format.byte_order_mark = transform::StartsWithByteOrderMark(start, encoding);
    return format;
}

// Reads the file in the first of the formats that `choose` names for its first bytes that gives
// it back byte for byte, else as its bytes, saying why the first one did not.
template <typename Choose>
DocumentFile ReadOnce(platform::FileChunks& source, Choose& choose, ReadProgress& progress) {
    std::string chunk(kChunk, '\0');
    std::size_t got = source.Read(chunk.data(), chunk.size());
    const std::vector<FileFormat> tries = choose(std::string_view(chunk.data(), got));
    DocumentFile file;
    file.stamp = source.stamp();
    transform::Loss loss = transform::Loss::kNone;
    Encoding tried = Encoding::kWindows1251;
    for (const FileFormat& format : tries) {
        if (Decode(source, chunk, got, format, file, progress)) {
            file.taken_as_is = transform::Loss::kNone;
            return file;
        }
        if (loss == transform::Loss::kNone) {
            loss = file.taken_as_is;
            tried = file.tried;
        }
        // A reading again rather than keeping the first: memory holds no more than the document.
        source.Rewind();
        got = source.Read(chunk.data(), chunk.size());
    }
    // The bytes as they are never lose anything.
    Decode(source, chunk, got, FileFormat{}, file, progress);
    file.taken_as_is = loss;
    file.tried = tried;
    return file;
}

// A file that changes while it is read gives a text that was never the file, cut or mixed: it
// is read again, from a fresh opening (it may have been replaced), a few times.
template <typename Choose>
DocumentFile ReadTrying(const QString& path, Choose choose, const ReadProgress* given) {
    ReadProgress progress = given != nullptr ? *given : ReadProgress{};
    constexpr int kReadings = 3;
    const std::string name = FileNameBytes(path).toStdString();
    for (int reading = 1;; ++reading) {
        platform::FileChunks source(name);
        DocumentFile file = ReadOnce(source, choose, progress);
        if (source.Unchanged()) {
            return file;
        }
        if (reading == kReadings) {
            throw platform::FileError(name + ": changed while it was read",
                                      platform::FileFault::kChanged);
        }
    }
}

}  // namespace

DocumentFile ReadDocumentFile(const QString& path, std::optional<Encoding> encoding,
                              const ReadProgress* progress) {
    return ReadTrying(
        path,
        [encoding](std::string_view start) {
            return std::vector<FileFormat>{encoding ? InEncoding(start, *encoding)
                                                    : transform::DetectEncoding(start)};
        },
        progress);
}

DocumentFile RereadDocumentFile(const QString& path, Encoding encoding) {
    return ReadTrying(
        path,
        [encoding](std::string_view start) {
            const FileFormat found = transform::DetectEncoding(start);
            // Windows-1251 without a mark is what detection gives when it is sure of nothing.
            const bool sure = found.byte_order_mark || found.encoding != Encoding::kWindows1251;
            if (sure && found.encoding != encoding) {
                return std::vector<FileFormat>{found};
            }
            const FileFormat same = InEncoding(start, encoding);
            if (same == found) {
                return std::vector<FileFormat>{same};
            }
            return std::vector<FileFormat>{same, found};
        },
        nullptr);
}

std::string EncodeDocumentText(std::string_view text, const FileFormat& format) {
    EncodedDocument encoded(format);
    encoded.Feed(text);
    return encoded.Finish();
}

std::string EncodeDocument(const TRichEdit& memo, const FileFormat& format) {
    EncodedDocument encoded(format);
    const int length = memo.TextLength();
    for (int offset = 0; offset < length;) {
        const std::string_view chunk = memo.ChunkAt(offset);
        encoded.Feed(chunk);
        offset += static_cast<int>(chunk.size());
    }
    return encoded.Finish();
}

void WriteDocumentFile(const QString& path, const TRichEdit& memo, const FileFormat& format,
                       const platform::WriteOptions& options) {
    WriteWholeFile(path, EncodeDocument(memo, format), options);
}

transform::UnencodableFinder FindUnencodable(const TRichEdit& memo, Encoding encoding,
                                             std::size_t keep) {
    transform::UnencodableFinder finder(encoding, keep);
    const int length = memo.TextLength();
    for (int offset = 0; offset < length;) {
        const std::string_view chunk = memo.ChunkAt(offset);
        finder.Feed(chunk);
        offset += static_cast<int>(chunk.size());
    }
    return finder;
}
