#include "commands/search_commands.h"

#include <algorithm>
#include <optional>
#include <string>

#include "app/action_manager.h"
#include "app/ansi.h"
#include "app/main_window.h"
#include "app/rich_edit.h"
#include "app/texts.h"
#include "commands/find_dialog.h"
#include "commands/replace_dialog.h"
#include "commands/search_texts.h"
#include "transform/cp1251.h"
#include "transform/text_search.h"

namespace {

// The document as the search reads it.
transform::ChunkedText DocumentChunks(const TRichEdit& memo) {
    return {[&memo](std::size_t offset) { return memo.ChunkAt(static_cast<int>(offset)); },
            static_cast<std::size_t>(memo.TextLength())};
}

// The find text in the document's code page; nothing when it holds a character that has no
// Windows-1251 form, since no document can hold it.
std::optional<std::string> Needle(const QString& find_text) {
    for (const QChar c : find_text) {
        if (!cp1251::Representable(c.unicode())) {
            return std::nullopt;
        }
    }
    return ToAnsi(find_text);
}

void Select(TRichEdit& memo, std::size_t start, std::size_t length) {
    memo.SetSelStart(static_cast<int>(start));
    memo.SetSelLength(static_cast<int>(length));
}

// The replace text in the document's code page. It ends at a zero byte, as every text set into the
// editor does: the count of what was put in must be what the editor holds.
std::string Replacement(const TReplaceDialog& dialog) {
    std::string text = ToAnsi(dialog.ReplaceText());
    text.resize(std::min(text.size(), text.find('\0')));
    return text;
}

transform::SearchOptions ReplaceOptions(const TReplaceDialog& dialog) {
    return {dialog.MatchCase(), dialog.WholeWord()};
}

}  // namespace

void TSearchCommands::Connect() {
    TActionManager& actions = *form_.ActionManager1;
    actions.Connect("Find", [this] { Ser1Click(); });
    actions.Connect("FindNextT", [this] { SerNextClick(); });
    actions.Connect("SearchReplace1", [this] { SearchReplace1Execute(); });
    form_.FindDialog1->OnFind = [this] { FindDialog1Find(); };
    form_.ReplaceDialog1->OnFind = [this] { ReplaceDialog1Find(); };
    form_.ReplaceDialog1->OnReplace = [this] { ReplaceDialog1Replace(); };
    form_.ReplaceDialog1->OnReplaceAll = [this] { ReplaceDialog1ReplaceAll(); };
}

void TSearchCommands::Ser1Click() {
    const QRect frame = form_.frameGeometry();
    OpenFindDialog(QPoint(frame.width() / 3, frame.height() / 2));
}

void TSearchCommands::SerNextClick() {
    if (!form_.FindDialog1->FindText().isEmpty()) {
        FindDialog1Find();
        return;
    }
    const QRect frame = form_.frameGeometry();
    const int memo_top = form_.Memo1->mapTo(&form_, QPoint(0, 0)).y();
    OpenFindDialog(QPoint(frame.left() * 2, frame.top() - memo_top + 200));
}

void TSearchCommands::OpenFindDialog(const QPoint& top_left) {
    TRichEdit& memo = *form_.Memo1;
    TFindDialog& dialog = *form_.FindDialog1;
    form_.LastSelStart = memo.SelStart();
    dialog.SetFindText(FromAnsi(memo.SelText().substr(0, TFindDialog::kMaxFindText)));
    dialog.SetPosition(top_left);
    dialog.HideWordAndDirection();
    dialog.Execute();
}

void TSearchCommands::FindDialog1Find() {
    TRichEdit& memo = *form_.Memo1;
    TFindDialog& dialog = *form_.FindDialog1;
    const transform::ChunkedText document = DocumentChunks(memo);
    const std::size_t from =
        std::min(static_cast<std::size_t>(std::max(form_.LastSelStart, 0)), document.length);
    const std::optional<std::string> needle = Needle(dialog.FindText());
    const std::size_t found =
        needle ? transform::FindForward(document, from, *needle, {dialog.MatchCase(), false})
               : transform::kNotFound;
    if (found != transform::kNotFound) {
        Select(memo, found, needle->size());
        // Going on from the end of the match finds an occurrence that starts right there.
        form_.LastSelStart = static_cast<int>(found + needle->size());
    } else {
        memo.SetSelStart(static_cast<int>(from));
        form_.Ask().Message(search_texts::kNotFound, texts::kMessageCaption,
                            MessageIcon::Information, MessageButtons::Ok);
        dialog.CloseDialog();
    }
    form_.activateWindow();
    memo.SetFocus();
}

void TSearchCommands::SearchReplace1Execute() {
    form_.ReplaceDialog1->Execute();
}

void TSearchCommands::ReplaceDialog1Find() {
    const TRichEdit& memo = *form_.Memo1;
    const auto start = static_cast<std::size_t>(memo.SelStart());
    ReplaceFindNext(start + static_cast<std::size_t>(memo.SelLength()), start);
}

void TSearchCommands::ReplaceDialog1Replace() {
    TRichEdit& memo = *form_.Memo1;
    const TReplaceDialog& dialog = *form_.ReplaceDialog1;
    const std::optional<std::string> needle = Needle(dialog.FindText());
    const auto start = static_cast<std::size_t>(memo.SelStart());
    const auto length = static_cast<std::size_t>(memo.SelLength());
    if (needle && length == needle->size() &&
        transform::MatchesAt(DocumentChunks(memo), start, *needle, ReplaceOptions(dialog))) {
        const std::string replacement = Replacement(dialog);
        memo.SetSelText(replacement);
        ReplaceFindNext(start + replacement.size(), start);
        return;
    }
    ReplaceFindNext(start + length, start);
}

void TSearchCommands::ReplaceDialog1ReplaceAll() {
    TRichEdit& memo = *form_.Memo1;
    const TReplaceDialog& dialog = *form_.ReplaceDialog1;
    const std::optional<std::string> needle = Needle(dialog.FindText());
    if (needle) {
        // A zero byte in the new text would end the document there.
        const transform::Replaced replaced = transform::ReplaceAll(
            DocumentChunks(memo), *needle, Replacement(dialog), ReplaceOptions(dialog));
        if (replaced.count > 0) {
            memo.SetText(replaced.text);
            return;
        }
    }
    ReplaceNotFound();
}

void TSearchCommands::ReplaceFindNext(std::size_t down_from, std::size_t up_before) {
    TRichEdit& memo = *form_.Memo1;
    const TReplaceDialog& dialog = *form_.ReplaceDialog1;
    const std::optional<std::string> needle = Needle(dialog.FindText());
    std::size_t found = transform::kNotFound;
    if (needle) {
        const transform::ChunkedText document = DocumentChunks(memo);
        found = dialog.Down()
                    ? transform::FindForward(document, down_from, *needle, ReplaceOptions(dialog))
                    : transform::FindBackward(document, up_before, *needle, ReplaceOptions(dialog));
    }
    if (found == transform::kNotFound) {
        ReplaceNotFound();
        return;
    }
    Select(memo, found, needle->size());
}

void TSearchCommands::ReplaceNotFound() {
    form_.Ask().Message(search_texts::ReplaceNotFound(form_.ReplaceDialog1->FindText()),
                        texts::kMessageCaption, MessageIcon::Information, MessageButtons::Ok);
}
