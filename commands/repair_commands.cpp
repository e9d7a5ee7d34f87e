/*
 * Repairs text that was read in the wrong encoding or typed in the wrong keyboard layout, and
 * converts between UTF-8 and Windows-1251. Each command works on the selection, or on the whole
 * document when nothing is selected. The encoding and layout fixes take the text with Span,
 * examine it, and write it back with PutSpan only once the new text is complete, reporting in the
 * status bar. The two conversions go through ReplaceSelectionOrWhole instead, and Utf8ToWinClick
 * reports its trouble in a message box.
 */
#include "commands/repair_commands.h"

#include <QString>
#include <string>

#include "commands/selection_or_whole.h"
#include "editor/rich_edit.h"
#include "transform/cyrillic_repair.h"
#include "transform/decode_error.h"
#include "transform/layout_fix.h"
#include "transform/utf8.h"
#include "ui/action_manager.h"
#include "ui/dialogs.h"
#include "ui/status_bar.h"
#include "ui/texts.h"

namespace {

// The status bar's wide panel, which names the document: the result stands there for a while.
constexpr int kResultPanel = 1;

// How sure the detector must be that good text is good to say so.
constexpr double kSureOfGoodText = 0.9;

// Readings that need a Russian explanation get their own caption; the others fall back to the
// plain name from ReadingName.
QString ReadingCaption(transform::Reading reading) {
    switch (reading) {
        case transform::Reading::kUtf8Twice:
            return QStringLiteral("UTF-8 (дважды)");
        case transform::Reading::kKoi8rInUtf8:
            return QStringLiteral("KOI8-R в UTF-8");
        case transform::Reading::kWindows1251AsKoi8r:
            return QStringLiteral("Windows-1251, прочитанный как KOI8-R");
        default:
            return QString::fromLatin1(transform::ReadingName(reading));
    }
}

QString Repaired(transform::Reading reading) {
    return QStringLiteral("Исправлено: %1 → Windows-1251").arg(ReadingCaption(reading));
}
const QString kAlreadyGood = QStringLiteral("Текст уже в Windows-1251: исправлять нечего");
const QString kUndecided = QStringLiteral("Кодировку не удалось определить: текст не изменён");
const QString kLayoutLatin = QStringLiteral("Раскладка исправлена: латиница → кириллица");
const QString kLayoutCyrillic = QStringLiteral("Раскладка исправлена: кириллица → латиница");
const QString kNoLetters = QStringLiteral("В тексте нет букв: раскладку исправлять нечего");

QString LostCharacters(std::size_t lost) {
    return QStringLiteral("Знаков без формы в Windows-1251: %1. Они заменены знаком «?».")
        .arg(lost);
}

// Bytes are counted from 1, as a person counts them: the eleventh byte is "байта 11".
QString NotUtf8(std::size_t offset) {
    return QStringLiteral(
               "Текст не в UTF-8: неверная последовательность байтов, начиная с байта %1. "
               "Текст не изменён.")
        .arg(offset + 1);
}

}  // namespace

void TRepairCommands::Connect() {
    TActionManager& actions = window_.actions;
    actions.Connect("FixEncoding", [this] { FixEncodingClick(); });
    actions.Connect("Utf8ToWin", [this] { Utf8ToWinClick(); });
    actions.Connect("WinToUtf8", [this] { WinToUtf8Click(); });
    actions.Connect("FixLayout", [this] { FixLayoutClick(); });
}

void TRepairCommands::Report(const QString& text) {
    window_.status_bar.ShowForAWhile(kResultPanel, text);
}

void TRepairCommands::FixEncodingClick() {
    const std::string text = Span();
    const transform::Detection found = transform::DetectReading(text);
    if (!found.found) {
        // With nothing to repair, the confidence tells the two cases apart: 0.9 and above says the
        // text is already good, anything lower that the encoding is undecided.
        Report(found.confidence >= kSureOfGoodText ? kAlreadyGood : kUndecided);
        return;
    }
    // The result goes into a local first, so a DecodeError halfway through leaves the document as
    // it was.
    std::string repaired;
    try {
        repaired = transform::Repair(text, found.reading);
    } catch (const transform::DecodeError&) {
        // The first bytes read as UTF-8, a later part does not: the text is no one thing.
        Report(kUndecided);
        return;
    }
    PutSpan(repaired);
    Report(Repaired(found.reading));
}

void TRepairCommands::Utf8ToWinClick() {
    TRichEdit& memo = window_.editor;
    // The error position counts from the start of the converted text, so the selection's start is
    // added to get a place in the document. With a selection starting at 10 and an error at its
    // first byte, NotUtf8 gets 10 and names byte 11.
    const int start = memo.SelLength() > 0 ? memo.SelStart() : 0;
    transform::Utf8Conversion converted;
    try {
        ReplaceSelectionOrWhole(memo, [&](std::string_view text) {
            converted = transform::Utf8ToWin(text);
            // Only the text is moved out; the count of lost characters stays in converted and is
            // read after the replacement.
            return std::move(converted.text);
        });
    } catch (const transform::DecodeError& error) {
        window_.dialogs.Message(NotUtf8(start + error.position()), texts::kMessageCaption,
                                MessageIcon::Warning, MessageButtons::Ok);
        return;
    }
    if (converted.lost > 0) {
        window_.dialogs.Message(LostCharacters(converted.lost), texts::kMessageCaption,
                                MessageIcon::Warning, MessageButtons::Ok);
    }
}

void TRepairCommands::WinToUtf8Click() {
    ReplaceSelectionOrWhole(window_.editor, transform::WinToUtf8);
}

// The direction is detected once for the whole span, so a text that mixes both layouts is
// converted one way only. Without a direction the document is not touched.
void TRepairCommands::FixLayoutClick() {
    const std::string text = Span();
    const transform::LayoutDirection direction = transform::DetectLayoutDirection(text);
    if (direction == transform::LayoutDirection::kNone) {
        Report(kNoLetters);
        return;
    }
    PutSpan(transform::FixLayout(text, direction));
    Report(direction == transform::LayoutDirection::kLatinToCyrillic ? kLayoutLatin
                                                                     : kLayoutCyrillic);
}

// PutSpan makes the same choice by the selection's length, so the selection must not change
// between the two calls, or the result would land on a different stretch than the one read.
std::string TRepairCommands::Span() const {
    const TRichEdit& memo = window_.editor;
    return memo.SelLength() > 0 ? memo.SelText() : memo.Text();
}

void TRepairCommands::PutSpan(const std::string& text) {
    TRichEdit& memo = window_.editor;
    if (memo.SelLength() > 0) {
        memo.SetSelText(text);
    } else {
        memo.SetText(text);
    }
}
