#pragma once

#include <QString>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "editor/document_file.h"

// The command-line file read and decoded on a thread of its own from the first moment of the
// program, while Qt starts and the window is built. The thread touches no widget: it keeps what
// it read for the window to take, and tells it through the notice it is given.
class TFileReadAhead {
public:
    // Starts reading `path` (absolute), unless it is missing or larger than the memory there is
    // can hold: those are left to the ordinary open, which says so. `piece_read` runs on the
    // reading thread after each piece of the file.
    explicit TFileReadAhead(const QString& path, std::function<void()> piece_read = {});
    // Stops a reading still going on and waits for its thread.
    ~TFileReadAhead();
    TFileReadAhead(const TFileReadAhead&) = delete;
    TFileReadAhead& operator=(const TFileReadAhead&) = delete;

    const QString& Path() const { return path_; }
    // Whether the file is being read, or has been, here.
    bool Started() const { return thread_.joinable(); }
    // Called on the reading thread when the first part or the whole has come in (at once when it
    // already has). An empty one stops the notices; the receiver sets it so before it goes.
    void SetNotice(std::function<void()> notice);
    // The start of the text, once it has come in; once only.
    std::optional<std::string> TakeFirstPart();
    // Whether the whole file is in, or the reading failed.
    bool Done() const;
    // Waits for the whole file (precondition: Started()); throws what the reading threw,
    // ReadCancelled after Cancel().
    DocumentFile Take();
    // Stops the reading and waits for it; what was read is dropped.
    void Cancel();

private:
    void Read();
    void Tell(std::unique_lock<std::mutex>& lock);

    QString path_;
    std::function<void()> piece_read_;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::condition_variable done_changed_;
    std::function<void()> notice_;
    std::optional<std::string> first_part_;
    bool first_part_taken_ = false;
    bool done_ = false;
    DocumentFile file_;
    std::exception_ptr failure_;
    std::thread thread_;
};
