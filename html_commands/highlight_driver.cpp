#include "html_commands/highlight_driver.h"

#include <QAction>
#include <algorithm>

#include "editor/rich_edit.h"
#include "html/html_to_rtf.h"
#include "transform/letter_case.h"
#include "ui/action_manager.h"
#include "ui/settings.h"

namespace {

// The size every token is written in: 10 points, in half-points.
constexpr int kTokenFontSize = 20;

// Where a line starts with respect to the elements whose bodies are code, not prose: carried in
// the bits of the state above the engine's token type.
enum Element : std::int32_t { kNoElement, kOpensScript, kInScript, kOpensStyle, kInStyle };
constexpr int kElementShift = 8;
constexpr std::int32_t kTokenTypeMask = (1 << kElementShift) - 1;

// Whether a byte of the page is the lower-case `lower` in either case.
bool IsLetter(char byte, char lower) {
    return transform::LowerCaseMap()[static_cast<unsigned char>(byte)] ==
           static_cast<unsigned char>(lower);
}

bool SameLetters(std::string_view text, std::string_view lower) {
    return std::equal(text.begin(), text.end(), lower.begin(), lower.end(), IsLetter);
}

bool HasLetters(std::string_view text, std::string_view lower) {
    return std::search(text.begin(), text.end(), lower.begin(), lower.end(), IsLetter) !=
           text.end();
}

// The element a tag name opens or closes: the body of a script or a style sheet is kept from
// the spelling marks up to its closing tag, which the engine may read inside a longer token when
// the code holds a "<".
Element Follow(Element element, THTMLRTF::TTokenType type, std::string_view token,
               THTMLRTF::TState after) {
    switch (element) {
        case kNoElement:
            if (type == THTMLRTF::ttKnownTag || type == THTMLRTF::ttUnknownTag) {
                return SameLetters(token, "script")  ? kOpensScript
                       : SameLetters(token, "style") ? kOpensStyle
                                                     : kNoElement;
            }
            return kNoElement;
        case kOpensScript:
        case kOpensStyle:
            return after == THTMLRTF::hsText ? static_cast<Element>(element + 1) : element;
        case kInScript:
            return HasLetters(token, "/script") ? kNoElement : element;
        case kInStyle:
            return HasLetters(token, "/style") ? kNoElement : element;
    }
    return element;
}

}  // namespace

THtmlHighlighting::THtmlHighlighting(const WindowParts& window)
    : window_(window), tables_(rtf::ReadRtf(HtmlToRtf(""))) {
    tables_.Runs.clear();
    // One format for every colour index the engine writes a token with.
    for (std::size_t index = 0; index < std::max<std::size_t>(tables_.Colors.size(), 1); ++index) {
        rtf::Run run;
        run.ColorIndex = static_cast<int>(index);
        run.TextColor = index < tables_.Colors.size() ? tables_.Colors[index] : 0;
        run.FontSize = kTokenFontSize;
        formats_.push_back(TRichEdit::RunFormat(tables_, run));
    }
    font_ = formats_.front().font();
    // The engine knows which of its colours is that of text: ask it of a word between tags.
    THTMLRTF probe;
    for (probe.Resume("<p>a</p>", THTMLRTF().SaveCheckpoint()); !probe.AtEnd(); probe.NextToken()) {
        if (probe.CurrentToken().Type == THTMLRTF::ttText) {
            text_color_ = probe.CurrentToken().Color;
        }
    }
    // Before the first tag the engine reads words as names, in the colour of attribute names:
    // shown alike, they get a format of their own, so that they count as text.
    probe.Resume("a", THTMLRTF().SaveCheckpoint());
    names_color_ = probe.CurrentToken().Color;
    loose_names_ = static_cast<std::uint16_t>(formats_.size());
    formats_.push_back(
        formats_[names_color_ >= 0 && static_cast<std::size_t>(names_color_) < formats_.size()
                     ? static_cast<std::size_t>(names_color_)
                     : 0]);
    code_ = static_cast<std::uint16_t>(formats_.size());
    formats_.push_back(
        formats_[text_color_ >= 0 && static_cast<std::size_t>(text_color_) < loose_names_
                     ? static_cast<std::size_t>(text_color_)
                     : 0]);
}

bool THtmlHighlighting::IsProse(std::uint16_t format) const {
    return format == text_color_ || format == loose_names_;
}

TLineColorer::State THtmlHighlighting::Initial() const {
    const THTMLRTF::Checkpoint start = THTMLRTF().SaveCheckpoint();
    return {start.State, start.EntityIndex, start.TokenType};
}

TLineColorer::State THtmlHighlighting::Color(std::string_view text, bool to_line_end,
                                             std::size_t limit, const State& state,
                                             std::vector<Run>& runs, std::size_t& end) {
    const THTMLRTF::Checkpoint from{0, static_cast<THTMLRTF::TState>(state[0]), state[1],
                                    static_cast<THTMLRTF::TTokenType>(state[2] & kTokenTypeMask)};
    auto element = static_cast<Element>(state[2] >> kElementShift);
    State after = state;
    end = 0;
    const auto size = static_cast<std::int64_t>(text.size());
    THTMLRTF::TState before = from.State;
    for (engine_.Resume(text, from); !engine_.AtEnd(); engine_.NextToken()) {
        const THTMLRTF::Token token = engine_.CurrentToken();
        if (static_cast<std::size_t>(token.Offset) >= limit ||
            (!to_line_end && token.Offset + token.Length >= size)) {
            break;
        }
        if (token.Length > 0) {
            const bool in_tag = before == THTMLRTF::hsTag || before == THTMLRTF::hsTagName ||
                                before == THTMLRTF::hsValue;
            auto format =
                token.Type == THTMLRTF::ttName && token.Color == names_color_ && !in_tag
                    ? loose_names_
                    : static_cast<std::uint16_t>(
                          token.Color >= 0 && token.Color < loose_names_ ? token.Color : 0);
            if (format == text_color_ && (element == kInScript || element == kInStyle)) {
                format = code_;
            }
            const auto start = static_cast<std::uint32_t>(token.Offset);
            if (!runs.empty() && runs.back().Format == format &&
                runs.back().Start + runs.back().Length == start) {
                runs.back().Length += static_cast<std::uint32_t>(token.Length);
            } else {
                runs.push_back({start, static_cast<std::uint32_t>(token.Length), format});
            }
        }
        // The state after this token is where the next colouring resumes.
        const THTMLRTF::Checkpoint checkpoint = engine_.SaveCheckpoint();
        element = Follow(element, token.Type,
                         text.substr(static_cast<std::size_t>(token.Offset),
                                     static_cast<std::size_t>(token.Length)),
                         checkpoint.State);
        before = checkpoint.State;
        after = {checkpoint.State, checkpoint.EntityIndex,
                 checkpoint.TokenType | element << kElementShift};
        end = static_cast<std::size_t>(checkpoint.Run);
    }
    return after;
}

void THtmlHighlighting::Restore(bool on) {
    on_ = on;
    window_.actions.Action("HTMLHight")->setChecked(on);
}

void THtmlHighlighting::HighlightHTML() {
    TRichEdit* memo = &window_.editor;
    // The colours follow every change by themselves once shown; a load of plain text drops
    // them, and they are shown again.
    const int caret = memo->SelStart();
    if (memo->Colorer() != this) {
        const int first_visible = memo->FirstVisibleLine();
        memo->SetColorer(this, formats_, font_);
        memo->LineScroll(first_visible - memo->FirstVisibleLine());
    }
    memo->SetSelStart(caret);
}

void THtmlHighlighting::HTMLHightExecute() {
    QAction* action = window_.actions.Action("HTMLHight");
    TRichEdit* memo = &window_.editor;
    if (!on_) {
        action->setChecked(true);
        on_ = true;
        HighlightHTML();
        window_.settings.Write(setting::kHtmlHighlight, true);
        return;
    }
    memo->PlainText = true;
    action->setChecked(false);
    on_ = false;
    window_.settings.Write(setting::kHtmlHighlight, false);
    memo->SetColorer(nullptr);
    // The text goes round exactly as it is: the mode must not add a line break to it.
    const std::string stream = memo->Text();
    memo->Clear();
    memo->Lines().LoadFromStream(stream);
}
