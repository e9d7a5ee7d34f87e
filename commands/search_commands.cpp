/*
 * Runs find, find-next and replace over the editor's code page bytes, read in chunks. Each search
 * first turns its dialog's fields into a finder; when that gives nothing, the user has already
 * been told why and the command just stops. Find goes forward from a shared offset that it moves
 * to the end of each match, while the single replace works from the editor's selection and then
 * selects the next match. Connect must run before the menu and the dialogs' buttons reach this
 * code.
 */
#include "commands/search_commands.h"

#include <QCheckBox>
#include <algorithm>
#include <string>

#include "commands/find_dialog.h"
#include "commands/replace_dialog.h"
#include "commands/search_texts.h"
#include "editor/rich_edit.h"
#include "search/finder.h"
#include "transform/cp1251.h"
#include "ui/action_manager.h"
#include "ui/ansi.h"
#include "ui/dialogs.h"
#include "ui/exception_guard.h"
#include "ui/settings.h"
#include "ui/status_bar.h"
#include "ui/texts.h"

namespace {

// The status bar's wide panel, where the count of a "Заменить все" stands for a while.
constexpr int kResultPanel = 1;

// The document as the search reads it.
transform::ChunkedText DocumentChunks(const TRichEdit& memo) {
    // The lambda refers to the live editor, while the length is taken once, here. After a change
    // of the text the object is stale and must be made again.
    return {[&memo](std::size_t offset) { return memo.ChunkAt(static_cast<int>(offset)); },
            static_cast<std::size_t>(memo.TextLength())};
}

// The first character of the find text that has no Windows-1251 form, or -1.
qsizetype FirstNotInCodePage(const QString& find_text) {
    // The index counts UTF-16 units from 0, so FinderOf adds 1 before it shows the place to the
    // user.
    for (qsizetype i = 0; i < find_text.size(); ++i) {
        if (!cp1251::Representable(find_text[i].unicode())) {
            return i;
        }
    }
    return -1;
}

// The match runs up to but not including its end: 5 to 9 becomes start 5 and length 4.
void Select(TRichEdit& memo, const search::RegexMatch& match) {
    memo.SetSelStart(static_cast<int>(match.Start()));
    memo.SetSelLength(static_cast<int>(match.End() - match.Start()));
}

// The replace text in the document's code page. It ends at a zero byte, as every text set into the
// editor does: the count of what was put in must be what the editor holds.
std::string Replacement(const TReplaceDialog& dialog) {
    std::string text = ToAnsi(dialog.ReplaceText());
    // Without a zero byte find returns npos, and min keeps the full size; with one at index 2 the
    // text is cut to 2 bytes.
    text.resize(std::min(text.size(), text.find('\0')));
    return text;
}

}  // namespace

void TSearchCommands::Connect() {
    TActionManager& actions = window_.actions;
    actions.Connect("Find", [this] { Ser1Click(); });
    actions.Connect("FindNextT", [this] { SerNextClick(); });
    actions.Connect("SearchReplace1", [this] { SearchReplace1Execute(); });
    find_dialog_.OnFind = [this] { FindDialog1Find(); };
    replace_dialog_.OnFind = [this] { ReplaceDialog1Find(); };
    replace_dialog_.OnReplace = [this] { ReplaceDialog1Replace(); };
    replace_dialog_.OnReplaceAll = [this] { ReplaceDialog1ReplaceAll(); };
    ShareOption(find_dialog_.RegexBox, replace_dialog_.RegexBox, setting::kSearchRegex);
    ShareOption(find_dialog_.YoBox, replace_dialog_.YoBox, setting::kSearchYoIsYe);
}

void TSearchCommands::ShareOption(QCheckBox* find_box, QCheckBox* replace_box,
                                  const setting::Key<bool>& key) {
    // Qt emits clicked for the user's clicks but not for setChecked, so setting the other box does
    // not come back here in a loop. The other box is set before the write, so the two agree even
    // when the write fails. The key is captured by reference and must outlive both connections.
    const auto share = [this, &key](QCheckBox* other) {
        return [this, &key, other](bool on) {
            other->setChecked(on);
            RunGuarded([&] { window_.settings.Write(key, on); });
        };
    };
    QObject::connect(find_box, &QCheckBox::clicked, find_box, share(replace_box));
    QObject::connect(replace_box, &QCheckBox::clicked, replace_box, share(find_box));
}

void TSearchCommands::Ser1Click() {
    const QRect frame = window_.window->frameGeometry();
    OpenFindDialog(QPoint(frame.width() / 3, frame.height() / 2));
}

void TSearchCommands::SerNextClick() {
    // With a find text already in the dialog the search runs at once, without opening it; an empty
    // field opens the dialog instead.
    if (!find_dialog_.FindText().isEmpty()) {
        FindDialog1Find();
        return;
    }
    const QRect frame = window_.window->frameGeometry();
    const int memo_top = window_.editor.mapTo(window_.window, QPoint(0, 0)).y();
    OpenFindDialog(QPoint(frame.left() * 2, frame.top() - memo_top + 200));
}

void TSearchCommands::OpenFindDialog(const QPoint& top_left) {
    TRichEdit& memo = window_.editor;
    TFindDialog& dialog = find_dialog_;
    // The search will begin at the start of the selection, not its end, so the selected text
    // offered as the find text can itself be the first match. This value must be set before the
    // dialog opens, as FindDialog1Find reads it.
    last_sel_start_ = memo.SelStart();
    dialog.SetFindText(FromAnsi(memo.SelText().substr(0, TFindDialog::kMaxFindText)));
    dialog.SetPosition(top_left);
    dialog.HideWordAndDirection();
    dialog.Execute();
}

std::optional<search::Finder> TSearchCommands::FinderOf(const TFindDialog& dialog) {
    const QString text = dialog.FindText();
    // Whole word and the direction are offered by the replace dialog alone.
    const bool replace = &dialog == &replace_dialog_;
    search::Query query{ToAnsi(text), dialog.Regex(), dialog.MatchCase(),
                        replace && dialog.WholeWord(), dialog.YoEqualsYe()};
    // The place is looked up in the original text, because the converted query can no longer show
    // which character the code page lacks.
    const qsizetype missing = FirstNotInCodePage(text);
    if (missing >= 0) {
        if (!query.regex) {
            // No document can hold it: the search finds nothing.
            return search::Finder(search::Query{});
        }
        window_.dialogs.Message(
            search_texts::BadPattern(search_texts::NotInCodePage(text[missing]), missing + 1),
            texts::kMessageCaption, MessageIcon::Warning, MessageButtons::Ok);
        return std::nullopt;
    }
    // The finder's constructor throws for an expression it cannot use. All characters passed the
    // check above and take one byte each in Windows-1251, so the byte offset is also a character
    // offset: offset 4 is shown as position 5.
    try {
        return search::Finder(std::move(query));
    } catch (const search::PatternError& error) {
        window_.dialogs.Message(
            search_texts::BadPattern(QString::fromLatin1(error.what()),
                                     static_cast<qsizetype>(error.Offset()) + 1),
            texts::kMessageCaption, MessageIcon::Warning, MessageButtons::Ok);
        return std::nullopt;
    }
}

void TSearchCommands::FindDialog1Find() {
    TRichEdit& memo = window_.editor;
    TFindDialog& dialog = find_dialog_;
    const std::optional<search::Finder> finder = FinderOf(dialog);
    if (!finder) {
        return;
    }
    const transform::ChunkedText document = DocumentChunks(memo);
    // The stored offset can lie outside the present text: a negative one becomes 0, and 120 in a
    // text of 50 bytes becomes 50.
    const std::size_t from =
        std::min(static_cast<std::size_t>(std::max(last_sel_start_, 0)), document.length);
    const std::optional<search::RegexMatch> found = finder->Forward(document, from);
    if (found) {
        // Selecting comes before the offset is stored: the caret's event shares that offset, and
        // could overwrite a value stored earlier.
        Select(memo, *found);
        // Going on from the end of the match finds an occurrence that starts right there.
        last_sel_start_ = static_cast<int>(found->End());
    } else {
        memo.SetSelStart(static_cast<int>(from));
        window_.dialogs.Message(search_texts::kNotFound, texts::kMessageCaption,
                                MessageIcon::Information, MessageButtons::Ok);
        dialog.CloseDialog();
    }
    window_.window->activateWindow();
    memo.SetFocus();
}

void TSearchCommands::SearchReplace1Execute() {
    replace_dialog_.Execute();
}

void TSearchCommands::ReplaceDialog1Find() {
    const std::optional<search::Finder> finder = FinderOf(replace_dialog_);
    if (!finder) {
        return;
    }
    const TRichEdit& memo = window_.editor;
    const auto start = static_cast<std::size_t>(memo.SelStart());
    // Both offsets leave out the current selection, so the match selected last is not found again.
    // With 10 to 14 selected, a search down starts at 14 and a search up must end at or before 10.
    ReplaceFindNext(*finder, start + static_cast<std::size_t>(memo.SelLength()), start);
}

void TSearchCommands::ReplaceDialog1Replace() {
    const std::optional<search::Finder> finder = FinderOf(replace_dialog_);
    if (!finder) {
        return;
    }
    TRichEdit& memo = window_.editor;
    const auto start = static_cast<std::size_t>(memo.SelStart());
    const auto length = static_cast<std::size_t>(memo.SelLength());
    const transform::ChunkedText document = DocumentChunks(memo);
    // Only a selection that is itself a match is replaced; otherwise the command just moves to the
    // next match, as ReplaceDialog1Find does.
    if (const auto match = finder->Exactly(document, start, start + length)) {
        // The replacement must be worked out before SetSelText, since the document reads the live
        // editor and the match offsets hold for the old text alone.
        const std::string replacement =
            finder->ReplacementFor(document, *match, Replacement(replace_dialog_));
        memo.SetSelText(replacement);
        // Going on behind the new text keeps it from being matched again: "a" replaced by "aa" at
        // 10 continues at 12, not at 11.
        ReplaceFindNext(*finder, start + replacement.size(), start);
        return;
    }
    ReplaceFindNext(*finder, start + length, start);
}

// Covers the whole document, whatever the selection or the direction chosen. With no match the
// editor is not written to; otherwise the new text goes back in one SetText.
void TSearchCommands::ReplaceDialog1ReplaceAll() {
    const std::optional<search::Finder> finder = FinderOf(replace_dialog_);
    if (!finder) {
        return;
    }
    TRichEdit& memo = window_.editor;
    // A zero byte in the new text would end the document there.
    const transform::Replaced replaced =
        finder->ReplaceAll(DocumentChunks(memo), Replacement(replace_dialog_));
    if (replaced.count == 0) {
        ReplaceNotFound();
        return;
    }
    memo.SetText(replaced.text);
    window_.status_bar.ShowForAWhile(kResultPanel, search_texts::ReplacedCount(replaced.count));
}

void TSearchCommands::ReplaceFindNext(const search::Finder& finder, std::size_t down_from,
                                      std::size_t up_before) {
    TRichEdit& memo = window_.editor;
    // Taken afresh, because ReplaceDialog1Replace may just have changed the text and its length.
    // Only one of the two offsets is used, depending on the direction.
    const transform::ChunkedText document = DocumentChunks(memo);
    const std::optional<search::RegexMatch> found = replace_dialog_.Down()
                                                        ? finder.Forward(document, down_from)
                                                        : finder.Backward(document, up_before);
    if (!found) {
        ReplaceNotFound();
        return;
    }
    Select(memo, *found);
}

void TSearchCommands::ReplaceNotFound() {
    window_.dialogs.Message(search_texts::ReplaceNotFound(replace_dialog_.FindText()),
                            texts::kMessageCaption, MessageIcon::Information, MessageButtons::Ok);
}
