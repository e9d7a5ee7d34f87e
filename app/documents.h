#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "editor/document_file.h"
#include "transform/file_format.h"
#include "ui/dialogs.h"
#include "ui/window_parts.h"

class TFormatCommands;
class TRecentList;
class TRecovery;
class TExternalChange;
class TFileReadAhead;
class TLoadingDocument;

// The memory that reading a file of `size` bytes needs, holding `copies` copies of its bytes at
// once, with what the program may still need to run.
std::uint64_t MemoryToRead(std::int64_t size, int copies = 2);

// The document's life: new, open, save, save as, the selection and file commands, the close
// query, dropped files and the command-line file, with the shared steps they are made of.
class TDocuments {
public:
    // Keeps the recovery of unsaved text in `recovery_dir` (none when empty). `open_dialog` and
    // `save_dialog` keep the file dialogs' folder and filter from one use to the next.
    TDocuments(const WindowParts& window, FileDialogState& open_dialog,
               FileDialogState& save_dialog, const QString& recovery_dir);
    ~TDocuments();
    // The recent list and the format commands work with the documents, so they are made after
    // them and handed over here, before any command runs.
    void Connect(TRecentList& recent, TFormatCommands& formats);

    void CreateExecute();
    void Open1Click();
    void Save1Click();
    void SaveAs1Click();
    void SVT1Click();
    void TextFromFileClick();
    void Quit1Click();
    // True when the window may close.
    bool FormCloseQuery();
    void WMDropFiles(const QStringList& files);
    void OpenDroppedFile(const QString& path);
    // `ahead`, when given, may already be reading the file: the window then shows its first
    // part at once and takes the rest as it comes.
    void OpenCommandLineFile(const QString& path, TFileReadAhead* ahead = nullptr);
    void ViewText1Click();
    void FullInfo1Click();
    void SetAttrRO1Click();

    // Shared steps.
    MessageAnswer SaveChangesPrompt();
    // In the encoding the file's first bytes call for, or in `encoding`. False when the file was
    // refused before it was read (too large for the memory there is).
    bool LoadFile(const QString& path, std::optional<transform::Encoding> encoding = std::nullopt);
    // Makes `file`, read from `path`, the document: not an undo step; the recovery and the
    // watch for other programs' changes start from it.
    void Install(const QString& path, DocumentFile file);
    // False when the user chose to keep another program's change to the file.
    bool SaveFile(const QString& path);
    void ShowName();
    bool IsReadOnlyFile(const QString& path) const;
    void WarnIfReadOnly();
    // Leaves the current document for `path`, asking first when it is modified: what a dropped
    // file and a recent-document item do.
    void OpenAskingToSave(const QString& path);
    // Whether a file of `size` bytes can be read with the memory there is; says so when not.
    // `copies` is how many copies of the file's bytes the reading holds at once.
    bool FitsInMemory(const QString& path, std::int64_t size, int copies = 2);
    // The document holds text restored from a recovery of `path` (empty: a new document).
    void ShowRecovered(const QString& path);

    TRecovery& Recovery() { return *recovery_; }
    TLoadingDocument& Loading() { return *loading_; }
    // The command-line file could not be read: the document keeps its name only when there is
    // no such file, to make it at the first save; an existing one must never be overwritten with
    // what is not its text.
    void CommandLineFileNotRead(const QString& path);
    TExternalChange& ExternalChange() { return *external_; }
    TFormatCommands& Formats() { return *formats_; }

private:
    // What the Yes of the save-changes prompt does with an unnamed document: New writes the text
    // to the chosen file and stays unnamed; the others take the chosen name.
    enum class UnnamedSave { WriteCopy, TakeName };
    // How the prompt ended. Saved and NotSaved go on with the command; Cancelled stops it (the
    // prompt, the save dialog or the overwrite question cancelled).
    enum class Leaving { NotModified, Saved, NotSaved, Cancelled };
    Leaving AskToSave(UnnamedSave unnamed);

    void OpenWithDialog();
    void LoadAndShow(const QString& path);
    void ClearToNew();
    // The command-line file is the document now.
    void ShowCommandLineFile(const QString& path);

    // The document's file as saved or loaded just now.
    void Rebased(const QString& path);

    WindowParts window_;
    FileDialogState& open_dialog_;
    FileDialogState& save_dialog_;
    TRecentList* recent_ = nullptr;
    TFormatCommands* formats_ = nullptr;
    std::unique_ptr<TRecovery> recovery_;
    std::unique_ptr<TExternalChange> external_;
    std::unique_ptr<TLoadingDocument> loading_;
};
