#pragma once

#include <QString>
#include <string>
#include <string_view>

class TRichEdit;

// The document as lines, in the editor's code page. Lines are separated by CR LF in the text
// and in files; reading splits at CR LF, CR or LF.
class TRichEditStrings {
public:
    explicit TRichEditStrings(TRichEdit& owner) : owner_(owner) {}

    // What a load stopped at: a file that holds a zero byte is loaded up to it.
    struct LoadResult {
        bool cut_at_zero = false;
    };

    // Replaces the document with the file's text. Throws std::runtime_error when it cannot be
    // read; the document is then left as it was.
    LoadResult LoadFromFile(const QString& path);
    // Replaces the document with text that is in the editor's form already (CR LF breaks), as a
    // document file decodes to; its zero bytes stay.
    void LoadText(std::string text);
    // Writes every line followed by CR LF. Throws std::runtime_error when it cannot be written.
    void SaveToFile(const QString& path) const;
    // The same as bytes in memory; with PlainText off a stream is read as RTF.
    LoadResult LoadFromStream(std::string_view bytes);
    std::string SaveToStream() const;

    // Text with CR LF line breaks as a file of lines holds it: every line, the last included,
    // ends with CR LF. A text that ends with a line break has an empty last line, which is not
    // a line of its own.
    static std::string AsFileText(std::string text);

    void Add(std::string_view line);
    int Count() const;
    std::string Text() const;

    // No repainting between the two; they nest.
    void BeginUpdate();
    void EndUpdate();

private:
    LoadResult LoadPlain(std::string bytes);

    TRichEdit& owner_;
    int update_depth_ = 0;
};
