/*
 * Reads a file on its own thread from construction on, and hands the result or its exception to
 * Take.
 */
#include "app/file_preload.h"

#include "app/file_io.h"

TFilePreload::TFilePreload(const QString& path)
    : path_(path),
      text_(std::async(std::launch::async, [path] { return ReadDocumentFile(path); })) {}

TFilePreload::~TFilePreload() {
    if (text_.valid()) {
        text_.wait();
    }
}

buffer::LoadedText TFilePreload::Take() {
    return text_.get();
}
