#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

// The files that keep unsaved work: a journal that only grows, locked for as long as the
// process that keeps it lives (so a journal nobody holds is one a dead process left), and a copy
// of the document's file made a step at a time. Failures throw std::runtime_error.
namespace platform {

class JournalFile {
public:
    // Makes a new journal at `path`, readable by the user alone, and holds it.
    static std::unique_ptr<JournalFile> Create(const std::string& path);
    // Holds the journal at `path` to go on with it; null when a living process holds it.
    static std::unique_ptr<JournalFile> Adopt(const std::string& path);
    ~JournalFile();
    JournalFile(const JournalFile&) = delete;
    JournalFile& operator=(const JournalFile&) = delete;

    void Append(std::string_view bytes);
    // On the disk when this returns.
    void Sync();
    std::string ReadAll() const;
    const std::string& Path() const { return path_; }

private:
    JournalFile(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
    std::string path_;
    int fd_;
};

// Whether a living process holds the journal at `path`.
bool IsJournalHeld(const std::string& path);

// Makes `path` and its missing parents, each new one for the user alone (mode 0700).
void MakePrivateDirectory(const std::string& path);

// Removes a file; a missing one is no failure.
void RemoveFile(const std::string& path);

// Makes `bytes` the contents of the user's own small file `path`, with no flush to the disk: a
// note that only has to outlive the process, written often.
void WriteNote(const std::string& path, std::string_view bytes);

// A copy of `source` to a new file `target` (the user's alone), made in steps so that a large
// file is copied while the program goes on.
class FileCopy {
public:
    FileCopy(const std::string& source, const std::string& target);
    ~FileCopy();
    FileCopy(const FileCopy&) = delete;
    FileCopy& operator=(const FileCopy&) = delete;

    // Copies up to `bytes` more; true once the whole file is copied and on the disk.
    bool Step(std::size_t bytes);

private:
    std::string target_;
    int from_ = -1;
    int to_ = -1;
};

}  // namespace platform
