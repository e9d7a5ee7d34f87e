#pragma once

#include <QString>
#include <future>

#include "buffer/text_loader.h"

// The document named on the command line, read from the moment the program starts on a thread
// of its own, so that reading it and counting its lines overlap the start-up of the window.
class TFilePreload {
public:
    explicit TFilePreload(const QString& path);
    // Waits for the read when it was never taken.
    ~TFilePreload();
    TFilePreload(const TFilePreload&) = delete;
    TFilePreload& operator=(const TFilePreload&) = delete;

    const QString& Path() const { return path_; }
    // The text as ReadDocumentFile gives it, once the read is done; throws what the read threw.
    // Only once.
    buffer::LoadedText Take();

private:
    QString path_;
    std::future<buffer::LoadedText> text_;
};
