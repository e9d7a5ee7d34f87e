/*
 * Reads and decodes one file on a background thread and hands over first its opening part, then
 * the whole. Read fills the shared fields under mutex_ and calls the notice; the window's thread
 * collects with TakeFirstPart and Take. The notice runs while mutex_ is held, so it must not call
 * back into this object directly.
 */
#include "app/file_read_ahead.h"

#include "app/documents.h"
#include "platform/memory_limit.h"
#include "ui/file_io.h"

TFileReadAhead::TFileReadAhead(const QString& path, std::function<void()> piece_read)
    : path_(path), piece_read_(std::move(piece_read)) {
    if (path.isEmpty()) {
        return;
    }
    const platform::FileStamp stamp = platform::StampOf(FileNameBytes(path).toStdString());
    if (!stamp.exists || MemoryToRead(stamp.size) > platform::AvailableMemory()) {
        return;
    }
    thread_ = std::thread([this] { Read(); });
}

TFileReadAhead::~TFileReadAhead() {
    Cancel();
}

void TFileReadAhead::Read() {
    ReadProgress progress;
    progress.stop = &stop_;
    progress.piece_read = piece_read_;
    progress.first_part = [this](std::string_view start) {
        std::unique_lock lock(mutex_);
        first_part_ = std::string(start);
        Tell(lock);
    };
    DocumentFile file;
    std::exception_ptr failure;
    try {
        file = ReadDocumentFile(path_, std::nullopt, &progress);
    } catch (...) {
        failure = std::current_exception();
    }
    std::unique_lock lock(mutex_);
    file_ = std::move(file);
    failure_ = failure;
    done_ = true;
    done_changed_.notify_all();
    Tell(lock);
}

void TFileReadAhead::Tell(std::unique_lock<std::mutex>&) {
    if (notice_) {
        notice_();
    }
}

void TFileReadAhead::SetNotice(std::function<void()> notice) {
    std::unique_lock lock(mutex_);
    notice_ = std::move(notice);
    if (first_part_ || done_) {
        Tell(lock);
    }
}

std::optional<std::string> TFileReadAhead::TakeFirstPart() {
    std::unique_lock lock(mutex_);
    if (first_part_taken_ || !first_part_) {
        return std::nullopt;
    }
    // Moving out of an optional leaves it engaged, so this flag is what makes a second call return
    // nothing.
    first_part_taken_ = true;
    return std::move(first_part_);
}

bool TFileReadAhead::Done() const {
    std::unique_lock lock(mutex_);
    return done_;
}

DocumentFile TFileReadAhead::Take() {
    std::unique_lock lock(mutex_);
    done_changed_.wait(lock, [this] { return done_; });
    if (failure_) {
        std::rethrow_exception(failure_);
    }
    return std::move(file_);
}

void TFileReadAhead::Cancel() {
    {
        std::unique_lock lock(mutex_);
        // Taking the lock means a notice in progress has ended and no later one starts. It is
        // released before join, because Read needs the same mutex to finish.
        notice_ = nullptr;
    }
    stop_ = true;
    if (thread_.joinable()) {
        thread_.join();
    }
}
