#pragma once

#include <QString>
#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/safe_file.h"
#include "transform/file_format.h"

class TRichEdit;

// A document file in the editor's form: Windows-1251 with CR LF breaks, zero bytes and all.
struct DocumentFile {
    std::string text;
    transform::FileFormat format;
    bool mixed_breaks = false;
    // Why the file was read as its bytes rather than in `tried`, the encoding found or chosen.
    transform::Loss taken_as_is = transform::Loss::kNone;
    transform::Encoding tried = transform::Encoding::kWindows1251;
    // The file as it was for the whole of the reading.
    platform::FileStamp stamp;
};

// What a reading on a thread of its own is told and tells.
struct ReadProgress {
    // Looked at between pieces: once set, the reading ends by throwing ReadCancelled.
    const std::atomic<bool>* stop = nullptr;
    // Called once, on the reading thread, with the start of the decoded text (whole lines where
    // there are any), as soon as the first piece is decoded.
    std::function<void(std::string_view start)> first_part;
    // Called on the reading thread after each piece.
    std::function<void()> piece_read;
};

// A reading stopped through ReadProgress::stop.
struct ReadCancelled {};

// Reads a file in the encoding its first bytes call for, or in `encoding` when one is chosen. A
// file that the encoding cannot give back byte for byte is read as its bytes (Windows-1251), as
// it is. A file that another program changes while it is read is read again; throws
// platform::FileError (kChanged) when it keeps changing, and std::runtime_error when it cannot be
// read.
DocumentFile ReadDocumentFile(const QString& path,
                              std::optional<transform::Encoding> encoding = std::nullopt,
                              const ReadProgress* progress = nullptr);

// Reads a file again that was open in `encoding`, after another program changed it: in the same
// encoding while the file still is in it, found anew when its first bytes are sure of another
// (a byte-order mark, UTF-8, a code page the detector is sure of) or it no longer fits it. An
// encoding the user chose over what detection found thus stays, and a file converted is seen.
DocumentFile RereadDocumentFile(const QString& path, transform::Encoding encoding);

// Text in the editor's form as the bytes of a file in `format`: its breaks, its encoding, its
// mark, and a final break when the format has one and the text lacks it.
std::string EncodeDocumentText(std::string_view text, const transform::FileFormat& format);
// The same for the whole document, piece by piece.
std::string EncodeDocument(const TRichEdit& memo, const transform::FileFormat& format);

// Writes the document as a file in `format` (see WriteWholeFile for the safety of the write).
void WriteDocumentFile(const QString& path, const TRichEdit& memo,
                       const transform::FileFormat& format,
                       const platform::WriteOptions& options = {});

// The characters of the document that `encoding` lacks: how many, and the first `keep`.
transform::UnencodableFinder FindUnencodable(const TRichEdit& memo, transform::Encoding encoding,
                                             std::size_t keep);
