#include "html/highlight_driver.h"

#include <QAction>
#include <algorithm>

#include "app/action_manager.h"
#include "app/main_window.h"
#include "app/rich_edit.h"
#include "html/html_to_rtf.h"

namespace {

const QString kSection = QStringLiteral("Editor");
const QString kKey = QStringLiteral("HTMLHight");
// The size every token is written in: 10 points, in half-points.
constexpr int kTokenFontSize = 20;

std::vector<THTMLRTF::Token> Tokenize(const std::string& text) {
    std::vector<THTMLRTF::Token> tokens;
    tokens.reserve(text.size() / 4);
    THTMLRTF engine;
    engine.SetText(text);
    for (; !engine.AtEnd(); engine.NextToken()) {
        tokens.push_back(engine.CurrentToken());
    }
    return tokens;
}

bool SameToken(const THTMLRTF::Token& a, const THTMLRTF::Token& b, std::int64_t shift) {
    return a.Offset + shift == b.Offset && a.Length == b.Length && a.Color == b.Color;
}

}  // namespace

rtf::Document THtmlHighlighting::RunsOver(const std::vector<THTMLRTF::Token>& tokens,
                                          std::size_t from, std::size_t to) const {
    const auto first =
        std::partition_point(tokens.begin(), tokens.end(), [&](const THTMLRTF::Token& t) {
            return static_cast<std::size_t>(t.Offset + t.Length) <= from;
        });
    const auto end = std::partition_point(first, tokens.end(), [&](const THTMLRTF::Token& t) {
        return static_cast<std::size_t>(t.Offset) < to;
    });
    rtf::Document runs = tables_;
    runs.Runs.reserve(static_cast<std::size_t>(end - first));
    for (auto token = first; token != end; ++token) {
        rtf::Run run;
        run.Start = static_cast<std::size_t>(token->Offset);
        run.Length = static_cast<std::size_t>(token->Length);
        run.ColorIndex = token->Color;
        run.TextColor = token->Color < static_cast<int>(tables_.Colors.size())
                            ? tables_.Colors[static_cast<std::size_t>(token->Color)]
                            : 0;
        run.FontSize = kTokenFontSize;
        runs.Runs.push_back(run);
    }
    return runs;
}

THtmlHighlighting::THtmlHighlighting(TForm1& form)
    : form_(form), tables_(rtf::ReadRtf(HtmlToRtf(""))) {
    tables_.Runs.clear();
}

void THtmlHighlighting::ColourWholePage(const std::string& text) {
    TRichEdit* memo = form_.Memo1;
    std::string rtf;
    StringSink stream(rtf);
    WriteHtmlRtf(text, stream);
    memo->PlainText = false;
    memo->Lines().BeginUpdate();
    try {
        memo->Lines().LoadFromStream(rtf);
    } catch (...) {
        memo->Lines().EndUpdate();
        throw;
    }
    memo->Lines().EndUpdate();
    memo->TakeChangedSpan();
}

void THtmlHighlighting::ColourChangedLines(std::vector<THTMLRTF::Token> tokens) {
    // Tokens before the change are the same; so are those after it, moved by the change's size.
    const std::size_t common = std::min(shown_.size(), tokens.size());
    std::size_t head = 0;
    while (head < common && SameToken(shown_[head], tokens[head], 0)) {
        ++head;
    }
    const std::int64_t old_end = shown_.empty() ? 0 : shown_.back().Offset + shown_.back().Length;
    const std::int64_t new_end = tokens.empty() ? 0 : tokens.back().Offset + tokens.back().Length;
    const std::int64_t shift = new_end - old_end;
    std::size_t tail = 0;
    while (tail < common - head &&
           SameToken(shown_[shown_.size() - 1 - tail], tokens[tokens.size() - 1 - tail], shift)) {
        ++tail;
    }
    const std::size_t changed_end = tokens.size() - tail;
    // Lines are coloured whole, from the first line whose tokens or text changed to the last,
    // with every token that lies on them: a line whose text moved keeps stale positions
    // otherwise, even where its tokens look the same.
    TRichEdit* memo = form_.Memo1;
    const auto [edit_begin, edit_end] = memo->TakeChangedSpan();
    std::size_t from = memo->ParagraphAt(edit_begin).first;
    std::size_t to = memo->ParagraphAt(edit_end).second;
    if (head < changed_end) {
        const THTMLRTF::Token& last = tokens[changed_end - 1];
        from =
            std::min(from, memo->ParagraphAt(static_cast<std::size_t>(tokens[head].Offset)).first);
        to = std::max(
            to, memo->ParagraphAt(static_cast<std::size_t>(last.Offset + last.Length)).second);
    }
    memo->ShowRuns(RunsOver(tokens, from, to), from, to);
    shown_ = std::move(tokens);
}

void THtmlHighlighting::HighlightHTML() {
    TRichEdit* memo = form_.Memo1;
    const int caret = memo->SelStart();
    const int first_visible = memo->FirstVisibleLine();
    const auto on_change = memo->OnChange;
    memo->OnChange = nullptr;
    try {
        const std::string text = memo->Text();
        std::vector<THTMLRTF::Token> tokens = Tokenize(text);
        if (shown_.empty()) {
            ColourWholePage(text);
            shown_ = std::move(tokens);
        } else {
            ColourChangedLines(std::move(tokens));
        }
        memo->LineScroll(first_visible - memo->FirstVisibleLine());
    } catch (...) {
        // A colouring that fails leaves the document as it was, uncoloured where it failed, and
        // the next change colours the whole page again; the user is not bothered with it.
        shown_.clear();
    }
    memo->PlainText = true;
    memo->SetSelStart(caret);
    memo->OnChange = on_change;
}

void THtmlHighlighting::HTMLHightExecute() {
    QAction* action = form_.ActionManager1->Action("HTMLHight");
    TRichEdit* memo = form_.Memo1;
    if (!form_.HtmlHighlightOn) {
        action->setChecked(true);
        form_.HtmlHighlightOn = true;
        shown_.clear();
        HighlightHTML();
        form_.Settings->WriteBool(kSection, kKey, true);
        return;
    }
    memo->PlainText = true;
    action->setChecked(false);
    form_.HtmlHighlightOn = false;
    form_.Settings->WriteBool(kSection, kKey, false);
    shown_.clear();
    // The text goes round exactly as it is: the mode must not add a line break to it.
    const std::string stream = memo->Text();
    memo->Clear();
    memo->Lines().LoadFromStream(stream);
}
