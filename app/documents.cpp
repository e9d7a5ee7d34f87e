#include "app/documents.h"

#include <QApplication>
#include <QFileInfo>

#include "app/ansi.h"
#include "app/file_io.h"
#include "app/main_window.h"
#include "app/recent_list.h"
#include "app/rich_edit.h"
#include "app/status_bar.h"
#include "app/texts.h"
#include "platform/file_attributes.h"
#include "transform/line_breaks.h"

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

}  // namespace

MessageAnswer TDocuments::SaveChangesPrompt() {
    return form_.Ask().Message(kSavePrompt, texts::kMessageCaption, MessageIcon::Question,
                               MessageButtons::YesNoCancel);
}

void TDocuments::LoadFile(const QString& path) {
    TRichEditStrings::LoadResult result;
    {
        BusyCursor busy;
        TRichEditStrings& lines = form_.Memo1->Lines();
        lines.BeginUpdate();
        try {
            result = lines.LoadFromFile(path);
        } catch (...) {
            lines.EndUpdate();
            throw;
        }
        lines.EndUpdate();
    }
    if (result.cut_at_zero) {
        form_.Ask().Message(texts::ZeroByteWarning(DisplayFileName(path)), texts::kMessageCaption,
                            MessageIcon::Warning, MessageButtons::Ok);
    }
}

void TDocuments::SaveFile(const QString& path) {
    BusyCursor busy;
    form_.Memo1->Lines().SaveToFile(path);
}

void TDocuments::ShowName() {
    form_.StatusBar1->SetPanelText(1, DisplayFileName(form_.CurrentFileName));
    form_.DocumentModified = false;
    form_.setWindowTitle(texts::kCaptionWithFile +
                         DisplayFileName(QFileInfo(form_.CurrentFileName).fileName()));
}

bool TDocuments::IsReadOnlyFile(const QString& path) const {
    return platform::IsReadOnly(path);
}

void TDocuments::WarnIfReadOnly() {
    if (IsReadOnlyFile(form_.CurrentFileName)) {
        form_.Ask().Message(ReadOnlyWarning(form_.CurrentFileName), kReadOnlyCaption,
                            MessageIcon::Information, MessageButtons::Ok);
    }
}

void TDocuments::ClearToNew() {
    form_.Memo1->Clear();
    form_.StatusBar1->SetPanelText(1, texts::kNewDocument);
    form_.CurrentFileName.clear();
    form_.DocumentModified = false;
    form_.setWindowTitle(texts::kCaption);
}

void TDocuments::CreateExecute() {
    if (!form_.DocumentModified) {
        form_.Memo1->Clear();
        form_.StatusBar1->SetPanelText(1, texts::kNewDocument);
        form_.Recent().AddRecentDocument(form_.CurrentFileName, true);
        form_.CurrentFileName.clear();
        form_.DocumentModified = false;
        form_.setWindowTitle(texts::kCaption);
        return;
    }
    const MessageAnswer answer = SaveChangesPrompt();
    if (answer == MessageAnswer::Cancel) {
        return;
    }
    const bool named = !form_.CurrentFileName.isEmpty();
    if (answer == MessageAnswer::Yes) {
        if (named) {
            SaveFile(form_.CurrentFileName);
            ClearToNew();
            return;
        }
        if (!form_.Ask().Execute(form_.SaveDialog1)) {
            return;
        }
        SaveFile(form_.SaveDialog1.file_name);
    }
    if (named) {
        ClearToNew();
        return;
    }
    form_.Memo1->Clear();
    form_.StatusBar1->SetPanelText(1, texts::kNewDocument);
    form_.Recent().AddRecentDocument(form_.CurrentFileName, true);
    form_.DocumentModified = false;
    form_.setWindowTitle(texts::kCaption);
}

void TDocuments::Open1Click() {
    if (form_.DocumentModified) {
        switch (SaveChangesPrompt()) {
            case MessageAnswer::Yes:
                if (!form_.CurrentFileName.isEmpty()) {
                    SaveFile(form_.CurrentFileName);
                    form_.Recent().AddRecentDocument(form_.CurrentFileName, true);
                } else {
                    if (!form_.Ask().Execute(form_.SaveDialog1)) {
                        return;
                    }
                    form_.CurrentFileName = form_.SaveDialog1.file_name;
                    SaveFile(form_.CurrentFileName);
                }
                form_.StatusBar1->SetPanelText(1, texts::kNewDocument);
                form_.DocumentModified = false;
                break;
            case MessageAnswer::No:
                form_.Recent().AddRecentDocument(form_.CurrentFileName, true);
                break;
            default:
                return;
        }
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
    LoadFile(path);
    form_.CurrentFileName = path;
    ShowName();
    WarnIfReadOnly();
}

void TDocuments::Save1Click() {
    if (form_.CurrentFileName.isEmpty()) {
        if (!form_.Ask().Execute(form_.SaveDialog1)) {
            return;
        }
        form_.CurrentFileName = form_.SaveDialog1.file_name;
    }
    SaveFile(form_.CurrentFileName);
    ShowName();
}

void TDocuments::SaveAs1Click() {
    if (!form_.Ask().Execute(form_.SaveDialog1)) {
        return;
    }
    form_.CurrentFileName = form_.SaveDialog1.file_name;
    SaveFile(form_.CurrentFileName);
    ShowName();
}

void TDocuments::SVT1Click() {
    if (!form_.Ask().Execute(form_.SaveDialog1)) {
        return;
    }
    WriteWholeFile(form_.SaveDialog1.file_name,
                   TRichEditStrings::AsFileText(form_.Memo1->SelText()));
}

void TDocuments::TextFromFileClick() {
    if (!form_.Ask().Execute(form_.OpenDialog1)) {
        return;
    }
    const std::string bytes = ReadWholeFile(form_.OpenDialog1.file_name);
    TRichEditStrings& lines = form_.Memo1->Lines();
    lines.Add(kInsertSeparator);
    lines.Add(JoinedLines(bytes));
    if (bytes.find('\0') != std::string::npos) {
        form_.Ask().Message(texts::ZeroByteWarning(DisplayFileName(form_.OpenDialog1.file_name)),
                            texts::kMessageCaption, MessageIcon::Warning, MessageButtons::Ok);
    }
}

void TDocuments::Quit1Click() {
    form_.close();
}

bool TDocuments::FormCloseQuery() {
    if (!form_.DocumentModified) {
        return true;
    }
    switch (SaveChangesPrompt()) {
        case MessageAnswer::Yes:
            if (form_.CurrentFileName.isEmpty()) {
                if (!form_.Ask().Execute(form_.SaveDialog1)) {
                    return false;
                }
                form_.CurrentFileName = form_.SaveDialog1.file_name;
            }
            SaveFile(form_.CurrentFileName);
            return true;
        case MessageAnswer::No:
            return true;
        default:
            return false;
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
    LoadFile(path);
    form_.CurrentFileName = path;
    ShowName();
    WarnIfReadOnly();
}

void TDocuments::OpenAskingToSave(const QString& path) {
    if (form_.DocumentModified) {
        switch (SaveChangesPrompt()) {
            case MessageAnswer::Yes:
                if (form_.CurrentFileName.isEmpty()) {
                    if (!form_.Ask().Execute(form_.SaveDialog1)) {
                        return;
                    }
                    form_.CurrentFileName = form_.SaveDialog1.file_name;
                }
                SaveFile(form_.CurrentFileName);
                break;
            case MessageAnswer::No:
                break;
            default:
                return;
        }
    }
    LoadAndShow(path);
}

void TDocuments::OpenCommandLineFile(const QString& path) {
    form_.CurrentFileName = path;
    form_.StatusBar1->SetPanelText(1, DisplayFileName(path));
    LoadFile(path);
    form_.DocumentModified = false;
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
    const QString& path = form_.CurrentFileName;
    if (!platform::FileExists(path)) {
        form_.Ask().Message(kAttributeError, kAttributeErrorCaption, MessageIcon::Error,
                            MessageButtons::Ok);
        return;
    }
    platform::SetReadOnly(path, !IsReadOnlyFile(path));
}
