#include "ui/qt_dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSpacerItem>
#include <QStyle>
#include <QTreeView>
#include <cstdlib>
#include <limits>

#include "ui/format_texts.h"
#include "ui/picture_preview.h"

namespace {

QMessageBox::Icon ToQt(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Information:
            return QMessageBox::Information;
        case MessageIcon::Question:
            return QMessageBox::Question;
        case MessageIcon::Warning:
            return QMessageBox::Warning;
        case MessageIcon::Error:
            return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

// The patterns go in parentheses, where the dialog reads them; it shows the label alone, since
// some labels name their patterns themselves ("Файлы текста (*.txt)") and others are to read as
// they stand ("HTML-файлы").
QString NameFilter(const FileDialogState::Filter& filter) {
    return filter.label + " (" + filter.patterns.join(' ') + ")";
}

// The extension a name typed without one takes: that of the chosen filter, as in "*.txt".
QString FilterSuffix(const FileDialogState::Filter& filter) {
    if (filter.patterns.isEmpty()) {
        return {};
    }
    const QString& pattern = filter.patterns.front();
    if (!pattern.startsWith("*.") || pattern.indexOf('*', 1) >= 0) {
        return {};
    }
    return pattern.mid(2);
}

// The program's texts break lines with CR LF, and some with LF CR; the box shows plain ones.
QString PlainLineBreaks(const QString& text) {
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n') {
            shown.append(c);
            continue;
        }
        shown.append(u'\n');
        const QChar pair = c == u'\r' ? u'\n' : u'\r';
        if (i + 1 < text.size() && text[i + 1] == pair) {
            ++i;
        }
    }
    return shown;
}

// The program dialog's first filter: programs here are the files one may execute, whatever their
// names, so the filter is a permission, not a pattern. Folders stay, to move through.
class ProgramsOnly : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void SetProgramsOnly(bool on) {
        programs_only_ = on;
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (!programs_only_ || files == nullptr) {
            return true;
        }
        const QModelIndex index = files->index(row, 0, parent);
        return files->isDir(index) || files->fileInfo(index).isExecutable();
    }

private:
    bool programs_only_ = true;
};
// The face of the font's family that shows it: its weight and slant, and of faces alike the one
// with the plainest name ("Book" before "Condensed"). A font that names no face leaves Qt's
// dialog to guess it from a style word such as "Normal", which families whose faces are called
// "Book" and "Oblique" do not have, and the guess can be the slanted face.
QString FaceOf(const QFont& font) {
    QString best;
    int best_distance = std::numeric_limits<int>::max();
    for (const QString& style : QFontDatabase::styles(font.family())) {
        // Qt counts an oblique face as italic only in the font it makes of it.
        const QFont face = QFontDatabase::font(font.family(), style, font.pointSize());
        const int distance = (face.italic() != font.italic()) * 100000 +
                             std::abs(face.weight() - font.weight()) * 100 +
                             static_cast<int>(style.size());
        if (distance < best_distance) {
            best_distance = distance;
            best = style;
        }
    }
    return best;
}

// The detail view keeps Qt's first guess at its columns' widths, which cut a size to "13....KiB":
// each loaded folder fits the columns to what they show.
void FitColumnsToContents(QFileDialog& dialog) {
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* files = dialog.findChild<QFileSystemModel*>();
    if (view == nullptr || files == nullptr) {
        return;
    }
    QObject::connect(files, &QFileSystemModel::directoryLoaded, view, [view] {
        for (int column = 0; column < view->model()->columnCount(view->rootIndex()); ++column) {
            view->resizeColumnToContents(column);
        }
    });
}

QString CreatePrompt(const QString& path) {
    return QStringLiteral("Файл %1 не существует.\nСоздать его?").arg(QFileInfo(path).fileName());
}

}  // namespace

int CaptionWidth(const QWidget& window, const QString& caption) {
    QFont font = window.font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(caption) +
           4 * window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
}

QWidget* QtDialogs::Owner() const {
    QWidget* modal = QApplication::activeModalWidget();
    return modal != nullptr ? modal : parent_;
}

MessageAnswer QtDialogs::Message(const QString& text, const QString& caption, MessageIcon icon,
                                 MessageButtons buttons) {
    QMessageBox box(ToQt(icon), caption, PlainLineBreaks(text), QMessageBox::NoButton, Owner());
    if (buttons != MessageButtons::Ok) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::Cancel);
        if (buttons == MessageButtons::SaveSelectCancel) {
            // These answers are not yes and no: their own words, without those icons.
            box.button(QMessageBox::Yes)->setText(format_texts::kSaveWithQuestionMarks);
            box.button(QMessageBox::Yes)->setIcon(QIcon());
            box.button(QMessageBox::No)->setText(format_texts::kSelectFirst);
            box.button(QMessageBox::No)->setIcon(QIcon());
            box.setDefaultButton(QMessageBox::Cancel);
        }
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    // The box sizes itself to its text and buttons alone; a short text would cut the caption. A
    // spacer across its grid makes it at least as wide as the caption needs.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        grid->addItem(new QSpacerItem(CaptionWidth(box, caption), 0, QSizePolicy::Minimum,
                                      QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    switch (box.exec()) {
        case QMessageBox::Yes:
            return MessageAnswer::Yes;
        case QMessageBox::No:
            return MessageAnswer::No;
        case QMessageBox::Cancel:
            return MessageAnswer::Cancel;
        default:
            return MessageAnswer::Ok;
    }
}

int QtDialogs::Choose(const QString& text, const QString& caption, MessageIcon icon,
                      const QStringList& buttons) {
    QMessageBox box(ToQt(icon), caption, PlainLineBreaks(text), QMessageBox::NoButton, Owner());
    QList<QPushButton*> pushed;
    for (const QString& label : buttons) {
        pushed.append(box.addButton(label, QMessageBox::AcceptRole));
    }
    box.setDefaultButton(pushed.front());
    box.setEscapeButton(pushed.back());
    box.exec();
    const qsizetype index = pushed.indexOf(qobject_cast<QPushButton*>(box.clickedButton()));
    return index < 0 ? static_cast<int>(buttons.size()) - 1 : static_cast<int>(index);
}

bool QtDialogs::ChooseColor(QColor& color) {
    QColorDialog dialog(color, Owner());
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    color = dialog.selectedColor();
    return true;
}

bool QtDialogs::Execute(FileDialogState& dialog) {
    const bool save = dialog.kind == FileDialogState::Kind::Save;
    QFileDialog file_dialog(parent_, dialog.title);
    file_dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Neither dialog insists on an existing file: an open of a missing one fails as a load.
    file_dialog.setFileMode(QFileDialog::AnyFile);
    QStringList filters;
    for (const auto& filter : dialog.filters) {
        filters.append(NameFilter(filter));
    }
    file_dialog.setOption(QFileDialog::HideNameFilterDetails);
    file_dialog.setNameFilters(filters);
    if (dialog.kind == FileDialogState::Kind::OpenPicture) {
        AddPicturePreview(file_dialog);
    }
    const int index = std::clamp(dialog.filter_index, 1, static_cast<int>(filters.size()));
    if (!filters.isEmpty()) {
        file_dialog.selectNameFilter(filters[index - 1]);
    }
    if (!dialog.file_name.isEmpty()) {
        file_dialog.selectFile(dialog.file_name);
    }
    if (save) {
        // The dialog adds the chosen filter's extension before it asks about replacing a file.
        const auto suffix_of = [&](const QString& name_filter) {
            const qsizetype at = filters.indexOf(name_filter);
            return at >= 0 ? FilterSuffix(dialog.filters[at]) : QString();
        };
        file_dialog.setDefaultSuffix(suffix_of(file_dialog.selectedNameFilter()));
        QObject::connect(&file_dialog, &QFileDialog::filterSelected, &file_dialog,
                         [&](const QString& name_filter) {
                             file_dialog.setDefaultSuffix(suffix_of(name_filter));
                         });
    }
    for (;;) {
        if (file_dialog.exec() != QDialog::Accepted || file_dialog.selectedFiles().isEmpty()) {
            return false;
        }
        const QString path = file_dialog.selectedFiles().front();
        // A save asks before it creates a file; answering no returns to the dialog.
        if (save && !QFileInfo::exists(path) &&
            QMessageBox::question(&file_dialog, dialog.title, CreatePrompt(path)) !=
                QMessageBox::Yes) {
            continue;
        }
        const int chosen = static_cast<int>(filters.indexOf(file_dialog.selectedNameFilter())) + 1;
        dialog.filter_index = chosen > 0 ? chosen : index;
        dialog.file_name = path;
        return true;
    }
}

bool QtDialogs::ChooseFont(QFont& font, QColor& color) {
    QFont shown = font;
    if (shown.styleName().isEmpty()) {
        shown.setStyleName(FaceOf(font));
    }
    QFontDialog dialog(shown, parent_);
    // Qt's dialog offers underline and strike-out; the colour comes with its own dialog.
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    // The editor's font is known by its family, weight and slant, as the settings keep it.
    font = dialog.selectedFont();
    font.setStyleName(QString());
    const QColor chosen = QColorDialog::getColor(color, parent_);
    if (chosen.isValid()) {
        color = chosen;
    }
    return true;
}

std::optional<QString> QtDialogs::InputText(const QString& caption, const QString& prompt,
                                            bool secret) {
    QInputDialog dialog(parent_);
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextEchoMode(secret ? QLineEdit::Password : QLineEdit::Normal);
    dialog.setInputMethodHints(secret ? Qt::ImhSensitiveData | Qt::ImhNoPredictiveText
                                      : Qt::ImhNone);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.textValue();
}

bool QtDialogs::ChoosePrinter(QPrinter& printer) {
    QPrintDialog dialog(&printer, parent_);
    return dialog.exec() == QDialog::Accepted;
}

void QtDialogs::PreviewPrint(QPrinter& printer, const std::function<void(QPrinter&)>& paint) {
    QPrintPreviewDialog dialog(&printer, parent_);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested,
                     [&paint](QPrinter* shown) { paint(*shown); });
    dialog.exec();
}

bool QtDialogs::ChooseProgram(ProgramDialogState& dialog) {
    QFileDialog file_dialog(parent_, dialog.title);
    file_dialog.setOption(QFileDialog::DontUseNativeDialog);
    file_dialog.setAcceptMode(QFileDialog::AcceptOpen);
    file_dialog.setFileMode(QFileDialog::ExistingFile);
    const QString programs = dialog.programs_filter + QStringLiteral(" (*)");
    const QString all_files = dialog.all_files_filter + QStringLiteral(" (*)");
    file_dialog.setNameFilters({programs, all_files});
    auto* shown = new ProgramsOnly(&file_dialog);
    file_dialog.setProxyModel(shown);
    FitColumnsToContents(file_dialog);
    QObject::connect(
        &file_dialog, &QFileDialog::filterSelected, &file_dialog,
        [shown, programs](const QString& chosen) { shown->SetProgramsOnly(chosen == programs); });
    if (dialog.file_name.isEmpty()) {
        file_dialog.setDirectory(dialog.directory);
    } else {
        file_dialog.selectFile(dialog.file_name);
    }
    if (file_dialog.exec() != QDialog::Accepted || file_dialog.selectedFiles().isEmpty()) {
        return false;
    }
    dialog.file_name = file_dialog.selectedFiles().front();
    return true;
}
