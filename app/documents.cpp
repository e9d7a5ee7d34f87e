#include "app/documents.h"

#include <QApplication>
#include <QFileInfo>

#include "app/document_texts.h"
#include "app/external_change.h"
#include "app/format_commands.h"
#include "app/main_window.h"
#include "app/recent_list.h"
#include "app/recovery.h"
#include "editor/document_file.h"
#include "editor/rich_edit.h"
#include "platform/file_attributes.h"
#include "platform/file_name.h"
#include "platform/memory_limit.h"
#include "platform/safe_file.h"
#include "transform/line_breaks.h"
#include "ui/ansi.h"
#include "ui/document_state.h"
#include "ui/file_io.h"
#include "ui/status_bar.h"
#include "ui/texts.h"

namespace {

const QString kSavePrompt = QStringLiteral("Документ был изменен. Сохранить изменения в файле?");
const QString kReadOnlyCaption = QStringLiteral("Read Only");
const QString kAttributeError =
    QStringLiteral("Невозможно установить аттрибут для несуществующего файла!");
const QString kAttributeErrorCaption = QStringLiteral("Ошибка!");
const QString kViewSelectionCaption = QStringLiteral("Просмотр выделенного текста");
const std::string kInsertSeparator(36, '_');

QString ReadOnlyWarning(const QString& path) {
    return QStringLiteral("Внимание! Файл \"%1\" обладает аттрибутом Read Only!")
        .arg(DisplayFileName(path));
}

// The lines of a file joined by CR LF, without a line break after the last.
std::string JoinedLines(std::string_view bytes) {
    std::string lines = transform::AsEditorText(bytes);
    if (lines.ends_with("\r\n")) {
        lines.resize(lines.size() - 2);
    }
    return lines;
}

class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

platform::FileStamp StampOfName(const QString& path) {
    return platform::StampOf(FileNameBytes(path).toStdString());
}

// What reading a file costs besides its own bytes: what the program may still need to run.
constexpr std::uint64_t kMemoryReserve = 32u << 20;

}  // namespace

TDocuments::TDocuments(TForm1& form, const QString& recovery_dir)
    : form_(form),
      recovery_(std::make_unique<TRecovery>(form, recovery_dir)),
      external_(std::make_unique<TExternalChange>(form)) {}

TDocuments::~TDocuments() = default;

MessageAnswer TDocuments::SaveChangesPrompt() {
    return form_.Ask().Message(kSavePrompt, texts::kMessageCaption, MessageIcon::Question,
                               MessageButtons::YesNoCancel);
}

bool TDocuments::FitsInMemory(const QString& path, std::int64_t size, int copies) {
    const std::uint64_t need = static_cast<std::uint64_t>(std::max<std::int64_t>(size, 0)) *
                                   static_cast<std::uint64_t>(copies) +
                               kMemoryReserve;
    const std::uint64_t have = platform::AvailableMemory();
    if (need <= have) {
        return true;
    }
    form_.Ask().Message(
        document_texts::TooLargeForMemory(DisplayFileName(path), static_cast<qint64>(need >> 20),
                                          static_cast<qint64>(have >> 20)),
        texts::kMessageCaption, MessageIcon::Warning, MessageButtons::Ok);
    return false;
}

bool TDocuments::LoadFile(const QString& path, std::optional<transform::Encoding> encoding) {
    // The stamp from before the read: a change while it is read shows as a change afterwards.
    const platform::FileStamp stamp = StampOfName(path);
    if (stamp.exists && !FitsInMemory(path, stamp.size)) {
        return false;
    }
    DocumentFile file;
    {
        BusyCursor busy;
        const TRecovery::Suspended quiet(*recovery_);
        file = ReadDocumentFile(path, encoding);
        TRichEditStrings& lines = form_.Memo1->Lines();
        lines.BeginUpdate();
        try {
            lines.LoadText(std::move(file.text));
        } catch (...) {
            lines.EndUpdate();
            throw;
        }
        lines.EndUpdate();
    }
    form_.Formats().Loaded(file);
    recovery_->Rebase(path, stamp, form_.Memo1->TextLength());
    external_->Remember(path, stamp);
    return true;
}

bool TDocuments::SaveFile(const QString& path) {
    if (!external_->MaySave(path)) {
        return false;
    }
    form_.Formats().ConfirmEncodable();
    {
        BusyCursor busy;
        platform::WriteOptions options;
        // A crash while the file is written in place could leave it cut: the text is kept
        // whole in the recovery first.
        options.before_in_place = [this] { recovery_->SecureWholeText(); };
        WriteDocumentFile(path, *form_.Memo1, form_.Document().Format(), options);
    }
    Rebased(path);
    return true;
}

void TDocuments::Rebased(const QString& path) {
    const platform::FileStamp stamp = path.isEmpty() ? platform::FileStamp() : StampOfName(path);
    recovery_->Rebase(path, stamp, form_.Memo1->TextLength());
    if (path.isEmpty()) {
        external_->Forget();
    } else {
        external_->Remember(path, stamp);
    }
}

void TDocuments::ShowRecovered(const QString& path) {
    form_.Document().SetFileName(path);
    if (path.isEmpty()) {
        form_.StatusBar1->SetPanelText(1, texts::kNewDocument);
        form_.setWindowTitle(texts::kCaption);
        external_->Forget();
    } else {
        ShowName();
        external_->Remember(path, StampOfName(path));
    }
    form_.Document().SetModified(true);
}

void TDocuments::ShowName() {
    form_.StatusBar1->SetPanelText(1, DisplayFileName(form_.Document().FileName()));
    form_.Document().SetModified(false);
    form_.setWindowTitle(texts::kCaptionWithFile +
                         DisplayFileName(QFileInfo(form_.Document().FileName()).fileName()));
}

bool TDocuments::IsReadOnlyFile(const QString& path) const {
    return platform::IsReadOnly(path);
}

void TDocuments::WarnIfReadOnly() {
    if (IsReadOnlyFile(form_.Document().FileName())) {
        form_.Ask().Message(ReadOnlyWarning(form_.Document().FileName()), kReadOnlyCaption,
                            MessageIcon::Information, MessageButtons::Ok);
    }
}

void TDocuments::ClearToNew() {
    form_.Memo1->Clear();
    form_.Document().SetFormat(transform::FileFormat());
    form_.StatusBar1->SetPanelText(1, texts::kNewDocument);
    form_.Document().SetFileName(QString());
    form_.Document().SetModified(false);
    form_.setWindowTitle(texts::kCaption);
    Rebased(QString());
}

TDocuments::Leaving TDocuments::AskToSave(UnnamedSave unnamed) {
    if (!form_.Document().Modified()) {
        return Leaving::NotModified;
    }
    switch (SaveChangesPrompt()) {
        case MessageAnswer::Yes:
            break;
        case MessageAnswer::No:
            return Leaving::NotSaved;
        default:
            return Leaving::Cancelled;
    }
    if (form_.Document().FileName().isEmpty()) {
        if (!form_.Ask().Execute(form_.SaveDialog1)) {
            return Leaving::Cancelled;
        }
        if (unnamed == UnnamedSave::WriteCopy) {
            return SaveFile(form_.SaveDialog1.file_name) ? Leaving::Saved : Leaving::Cancelled;
        }
        form_.Document().SetFileName(form_.SaveDialog1.file_name);
    }
    return SaveFile(form_.Document().FileName()) ? Leaving::Saved : Leaving::Cancelled;
}

void TDocuments::CreateExecute() {
    const bool named = !form_.Document().FileName().isEmpty();
    const Leaving leaving = AskToSave(UnnamedSave::WriteCopy);
    if (leaving == Leaving::Cancelled) {
        return;
    }
    // A named document left by its own Yes or No does not go to the recent list; any other does.
    if (named && leaving != Leaving::NotModified) {
        ClearToNew();
        return;
    }
    form_.Memo1->Clear();
    form_.Document().SetFormat(transform::FileFormat());
    form_.StatusBar1->SetPanelText(1, texts::kNewDocument);
    form_.Recent().AddRecentDocument(form_.Document().FileName(), true);
    form_.Document().SetFileName(QString());
    form_.Document().SetModified(false);
    form_.setWindowTitle(texts::kCaption);
    Rebased(QString());
}

void TDocuments::Open1Click() {
    const bool named = !form_.Document().FileName().isEmpty();
    switch (AskToSave(UnnamedSave::TakeName)) {
        case Leaving::Cancelled:
            return;
        case Leaving::Saved:
            // A document that had its name goes to the recent list; one just named does not.
            if (named) {
                form_.Recent().AddRecentDocument(form_.Document().FileName(), true);
            }
            form_.StatusBar1->SetPanelText(1, texts::kNewDocument);
            form_.Document().SetModified(false);
            break;
        case Leaving::NotSaved:
            form_.Recent().AddRecentDocument(form_.Document().FileName(), true);
            break;
        case Leaving::NotModified:
            break;
    }
    OpenWithDialog();
}

void TDocuments::OpenWithDialog() {
    if (!form_.Ask().Execute(form_.OpenDialog1)) {
        return;
    }
    // The document takes the chosen name only once the file has loaded: a failed load must not
    // leave the old text bound to the other file, where the next save would overwrite it.
    const QString path = form_.OpenDialog1.file_name;
    if (!LoadFile(path)) {
        return;
    }
    form_.Document().SetFileName(path);
    ShowName();
    WarnIfReadOnly();
}

void TDocuments::Save1Click() {
    if (form_.Document().FileName().isEmpty()) {
        if (!form_.Ask().Execute(form_.SaveDialog1)) {
            return;
        }
        form_.Document().SetFileName(form_.SaveDialog1.file_name);
    }
    if (SaveFile(form_.Document().FileName())) {
        ShowName();
    }
}

void TDocuments::SaveAs1Click() {
    if (!form_.Ask().Execute(form_.SaveDialog1)) {
        return;
    }
    form_.Document().SetFileName(form_.SaveDialog1.file_name);
    if (SaveFile(form_.Document().FileName())) {
        ShowName();
    }
}

void TDocuments::SVT1Click() {
    if (!form_.Ask().Execute(form_.SaveDialog1)) {
        return;
    }
    const std::string selected = form_.Memo1->SelText();
    form_.Formats().ConfirmEncodable(selected, form_.Memo1->SelStart());
    // Every line of the selection ends with a break, the last one too.
    transform::FileFormat format = form_.Document().Format();
    format.final_break = true;
    WriteWholeFile(form_.SaveDialog1.file_name,
                   selected.empty() ? std::string() : EncodeDocumentText(selected, format));
}

void TDocuments::TextFromFileClick() {
    if (!form_.Ask().Execute(form_.OpenDialog1)) {
        return;
    }
    const QString path = form_.OpenDialog1.file_name;
    // The text is read, joined and added: several copies at once.
    constexpr int kCopies = 4;
    if (const platform::FileStamp stamp = StampOfName(path);
        stamp.exists && !FitsInMemory(path, stamp.size, kCopies)) {
        return;
    }
    const std::string bytes = ReadDocumentFile(path).text;
    TRichEditStrings& lines = form_.Memo1->Lines();
    lines.Add(kInsertSeparator);
    lines.Add(JoinedLines(bytes));
}

void TDocuments::Quit1Click() {
    form_.close();
}

bool TDocuments::FormCloseQuery() {
    switch (AskToSave(UnnamedSave::TakeName)) {
        case Leaving::Cancelled:
            return false;
        case Leaving::NotSaved:
            // The user's own No gives the text up: nothing offers it again.
            recovery_->Discard();
            return true;
        default:
            return true;
    }
}

void TDocuments::WMDropFiles(const QStringList& files) {
    if (!files.isEmpty()) {
        OpenDroppedFile(files.front());
    }
}

void TDocuments::OpenDroppedFile(const QString& path) {
    OpenAskingToSave(path);
}

void TDocuments::LoadAndShow(const QString& path) {
    if (!LoadFile(path)) {
        return;
    }
    form_.Document().SetFileName(path);
    ShowName();
    WarnIfReadOnly();
}

void TDocuments::OpenAskingToSave(const QString& path) {
    if (AskToSave(UnnamedSave::TakeName) != Leaving::Cancelled) {
        LoadAndShow(path);
    }
}

void TDocuments::OpenCommandLineFile(const QString& given) {
    // A relative name means nothing to the browser of a preview, nor to the recent list at a later
    // start from another directory.
    const QString path = platform::AbsoluteFileName(given);
    form_.Document().SetFileName(path);
    form_.StatusBar1->SetPanelText(1, DisplayFileName(path));
    if (!LoadFile(path)) {
        return;
    }
    form_.Document().SetModified(false);
    form_.setWindowTitle(texts::kCaptionWithFile + DisplayFileName(QFileInfo(path).fileName()));
    WarnIfReadOnly();
}

void TDocuments::ViewText1Click() {
    form_.Ask().Message(FromAnsi(form_.Memo1->SelText()), kViewSelectionCaption,
                        MessageIcon::Information, MessageButtons::Ok);
}

void TDocuments::FullInfo1Click() {
    form_.Memo1->SetSelText(ToAnsi(texts::kProductLine));
}

void TDocuments::SetAttrRO1Click() {
    const QString& path = form_.Document().FileName();
    if (!platform::FileExists(path)) {
        form_.Ask().Message(kAttributeError, kAttributeErrorCaption, MessageIcon::Error,
                            MessageButtons::Ok);
        return;
    }
    platform::SetReadOnly(path, !IsReadOnlyFile(path));
    external_->ChangedHere(path);
}
