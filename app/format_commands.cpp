/*
 * Keeps the document's encoding, byte-order mark and line breaks in step with the menus and the
 * status panel. The menu actions lead to SaveIn, SetByteOrderMark and SetLineBreaks, which edit a
 * copy of the format and pass it to ChangeFormat, or to ReopenIn, which loads the file again. The
 * document's Changed signal brings ShowFormat, which redraws panel and ticks from the document.
 * The ConfirmEncodable pair runs before a save, and stops it by throwing CommandCancelled.
 */
#include "app/format_commands.h"

#include <QActionGroup>
#include <QMenu>
#include <QTimer>
#include <algorithm>

#include "app/documents.h"
#include "app/recovery.h"
#include "editor/document_file.h"
#include "editor/rich_edit.h"
#include "transform/cp1251.h"
#include "ui/action_manager.h"
#include "ui/dialogs.h"
#include "ui/document_state.h"
#include "ui/exception_guard.h"
#include "ui/format_texts.h"
#include "ui/status_bar.h"
#include "ui/texts.h"

namespace {

using transform::Encoding;
using transform::FileFormat;
using transform::LineBreaks;

// The characters the box names; the count says how many there are in all.
constexpr std::size_t kExamples = 5;

QString Name(std::string_view name) {
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

// The position in the core's list is also the position in save_in_, which the constructor fills in
// the same order. An encoding absent from the list would give its size, one past the last action.
std::size_t IndexOf(Encoding encoding) {
    const auto all = transform::AllEncodings();
    return static_cast<std::size_t>(std::find(all.begin(), all.end(), encoding) - all.begin());
}

std::size_t IndexOf(LineBreaks breaks) {
    const auto all = transform::AllLineBreaks();
    return static_cast<std::size_t>(std::find(all.begin(), all.end(), breaks) - all.begin());
}

// The note is empty for a file decoded without loss; elsewhere an empty note is what tells that
// the file was not taken as it is.
QString NoteOf(const DocumentFile& file) {
    switch (file.taken_as_is) {
        case transform::Loss::kOutside:
            return format_texts::kOutsideWindows1251;
        case transform::Loss::kInvalid:
            return format_texts::InvalidBytes(Name(transform::EncodingName(file.tried)));
        case transform::Loss::kNone:
            break;
    }
    return QString();
}

}  // namespace

QString TFormatCommands::PanelText(const FileFormat& format, bool mixed_breaks, bool taken_as_is) {
    QString text = Name(transform::EncodingName(format.encoding));
    if (format.byte_order_mark) {
        text += format_texts::kWithMark;
    }
    text += format_texts::kPanelSeparator + Name(transform::LineBreaksName(format.breaks));
    if (mixed_breaks) {
        text += QStringLiteral(", ") + format_texts::kMixedBreaks;
    }
    if (taken_as_is) {
        text += format_texts::kAsIs;
    }
    return text;
}

TFormatCommands::TFormatCommands(const WindowParts& window, TDocuments& documents,
                                 std::function<void()> show_caret)
    : window_(window), documents_(documents), show_caret_(std::move(show_caret)) {
    // Built with the window's other menus, before the view commands give them their look.
    QMenu* menu = window_.actions.EncodingMenu();
    reopen_menu_ = menu->addMenu(format_texts::kReopenMenu);
    QMenu* save_menu = menu->addMenu(format_texts::kSaveInMenu);
    QMenu* breaks_menu = menu->addMenu(format_texts::kBreaksMenu);
    // An exclusive group keeps one encoding ticked at a time, so ShowFormat only ticks the current
    // one and the previous tick goes by itself.
    auto* save_group = new QActionGroup(save_menu);
    for (const Encoding encoding : transform::AllEncodings()) {
        const QString name = Name(transform::EncodingName(encoding));
        QAction* reopen = reopen_menu_->addAction(name);
        QObject::connect(reopen, &QAction::triggered, window_.window,
                         [this, encoding] { RunGuarded([&] { ReopenIn(encoding); }); });
        QAction* save = save_menu->addAction(name);
        save->setCheckable(true);
        save_group->addAction(save);
        QObject::connect(save, &QAction::triggered, window_.window,
                         [this, encoding] { RunGuarded([&] { SaveIn(encoding); }); });
        save_in_.push_back(save);
    }
    save_menu->addSeparator();
    mark_ = save_menu->addAction(format_texts::kByteOrderMark);
    mark_->setCheckable(true);
    QObject::connect(mark_, &QAction::triggered, window_.window,
                     [this](bool on) { RunGuarded([&] { SetByteOrderMark(on); }); });
    auto* breaks_group = new QActionGroup(breaks_menu);
    for (const LineBreaks breaks : transform::AllLineBreaks()) {
        QAction* item = breaks_menu->addAction(Name(transform::LineBreaksName(breaks)));
        item->setCheckable(true);
        breaks_group->addAction(item);
        QObject::connect(item, &QAction::triggered, window_.window,
                         [this, breaks] { RunGuarded([&] { SetLineBreaks(breaks); }); });
        breaks_.push_back(item);
    }
    window_.status_bar.SetFormatMenu(menu);
    // ShowFormat sets the ticks with setChecked, which does not emit triggered, so following the
    // document never counts as a choice by the user.
    QObject::connect(&window_.document, &TDocumentState::Changed, window_.window,
                     [this] { ShowFormat(); });
    ShowFormat();
}

void TFormatCommands::ShowFormat() {
    const TDocumentState& document = window_.document;
    const FileFormat& format = document.Format();
    window_.status_bar.SetFormatText(
        PanelText(format, document.MixedBreaks(), !document.FormatNote().isEmpty()),
        document.FormatNote().isEmpty() ? format_texts::kPanelHint : document.FormatNote());
    save_in_[IndexOf(format.encoding)]->setChecked(true);
    breaks_[IndexOf(format.breaks)]->setChecked(true);
    mark_->setEnabled(transform::TakesByteOrderMark(format.encoding));
    mark_->setChecked(format.byte_order_mark);
    // Only a file can be read again.
    reopen_menu_->setEnabled(!document.FileName().isEmpty());
}

void TFormatCommands::Loaded(const DocumentFile& file) {
    const QString note = NoteOf(file);
    window_.document.SetFormat(file.format, file.mixed_breaks, note);
    if (!note.isEmpty()) {
        // After the command that loaded the file has shown the file's name there.
        QTimer::singleShot(0, &window_.status_bar,
                           [bar = &window_.status_bar, note] { bar->ShowForAWhile(1, note); });
    }
}

void TFormatCommands::ChangeFormat(const FileFormat& format) {
    TDocumentState& document = window_.document;
    // Choosing the current format again changes nothing and must not mark the document modified.
    // With mixed breaks it does count: picking the style already ticked is then a real choice.
    if (format == document.Format() && !document.MixedBreaks()) {
        return;
    }
    document.SetFormat(format);
    // The file on disk is not in this format yet: the next save writes it.
    document.SetModified(true);
    documents_.Recovery().FormatChosen();
}

void TFormatCommands::SaveIn(Encoding encoding) {
    FileFormat format = window_.document.Format();
    // The mark survives only if the new encoding takes one. It is not remembered: after a pass
    // through an encoding without marks and back, it stays off.
    format.byte_order_mark = format.byte_order_mark && transform::TakesByteOrderMark(encoding);
    format.encoding = encoding;
    ChangeFormat(format);
}

void TFormatCommands::SetByteOrderMark(bool on) {
    FileFormat format = window_.document.Format();
    format.byte_order_mark = on && transform::TakesByteOrderMark(format.encoding);
    ChangeFormat(format);
}

void TFormatCommands::SetLineBreaks(LineBreaks breaks) {
    FileFormat format = window_.document.Format();
    format.breaks = breaks;
    ChangeFormat(format);
}

void TFormatCommands::ReopenIn(Encoding encoding) {
    TDocumentState& document = window_.document;
    const QString path = document.FileName();
    if (path.isEmpty()) {
        return;
    }
    if (document.Modified()) {
        // Reading the file again discards the editor's text, so unsaved changes are asked about
        // first. Yes saves and goes on, No goes on without saving, and the remaining answers leave
        // everything as it was.
        switch (documents_.SaveChangesPrompt()) {
            case MessageAnswer::Yes:
                // An exception from the save leaves this method before the reload, so the unsaved
                // text stays in the editor.
                documents_.SaveFile(path);
                break;
            case MessageAnswer::No:
                break;
            default:
                return;
        }
    }
    documents_.LoadFile(path, encoding);
    document.SetModified(false);
    show_caret_();
}

void TFormatCommands::ConfirmEncodable() {
    const Encoding encoding = window_.document.Format().encoding;
    AskAboutUnencodable(FindUnencodable(window_.editor, encoding, kExamples), 1, 0);
}

void TFormatCommands::ConfirmEncodable(std::string_view text, int offset) {
    // The finder reports lines and offsets counted from the start of text, whereas the user must
    // see those of the document; AskAboutUnencodable adds first_line and offset to convert them.
    transform::UnencodableFinder found(window_.document.Format().encoding, kExamples);
    found.Feed(text);
    if (found.count() == 0) {
        return;
    }
    std::size_t line = 1;
    // Counts the line feeds before offset, chunk by chunk, with the last chunk cut at offset. With
    // offset 25 and chunks of 10 bytes, the pieces taken are 10, 10 and 5 long. Each chunk before
    // offset has to be non-empty, or at would not advance.
    for (int at = 0; at < offset;) {
        const std::string_view chunk =
            window_.editor.ChunkAt(at).substr(0, static_cast<std::size_t>(offset - at));
        line += static_cast<std::size_t>(std::count(chunk.begin(), chunk.end(), '\n'));
        at += static_cast<int>(chunk.size());
    }
    AskAboutUnencodable(found, line, offset);
}

void TFormatCommands::AskAboutUnencodable(const transform::UnencodableFinder& found,
                                          std::size_t first_line, int offset) {
    if (found.count() == 0) {
        return;
    }
    QStringList examples;
    for (const auto& place : found.first()) {
        examples.append(
            format_texts::UnencodableExample(QString(QChar(cp1251::ToUnicode(place.byte))),
                                             static_cast<qsizetype>(place.line + first_line - 1)));
    }
    // At most kExamples places are kept, while count covers them all, so with 8 found the box
    // names 5 and adds the ellipsis.
    if (found.count() > found.first().size()) {
        examples.append(QStringLiteral("…"));
    }
    const QString encoding = Name(transform::EncodingName(window_.document.Format().encoding));
    switch (window_.dialogs.Message(
        format_texts::Unencodable(encoding, static_cast<qsizetype>(found.count()),
                                  examples.join(QStringLiteral(", "))),
        texts::kMessageCaption, MessageIcon::Warning, MessageButtons::SaveSelectCancel)) {
        case MessageAnswer::Yes:
            return;
        case MessageAnswer::No: {
            // The finder's offset is relative to the checked text: a find at 4 in a selection
            // starting at 100 selects position 104.
            const int first = offset + static_cast<int>(found.first().front().offset);
            window_.editor.SetSelStart(first);
            window_.editor.SetSelLength(1);
            window_.editor.EnsureCaretVisible();
            window_.editor.SetFocus();
            throw CommandCancelled();
        }
        default:
            throw CommandCancelled();
    }
}
