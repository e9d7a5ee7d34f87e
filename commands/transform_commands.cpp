/*
 * Binds the names of the menu's actions to commands that mostly read the editor, run a text
 * transform and write the result back. Some take the selection when there is one, others the whole
 * text regardless. A transform finishes before anything is written, so one that throws leaves the
 * text alone; only the two counted decoders catch such an error here and name the line. The stamp
 * commands put a piece of the clock's time in place of the selection, and the rest open a dialog
 * or switch the keyboard layout.
 */
#include "commands/transform_commands.h"

#include <algorithm>

#include "commands/gstring_dialog.h"
#include "commands/ots_dialog.h"
#include "commands/selection_or_whole.h"
#include "editor/rich_edit.h"
#include "platform/keyboard_layout.h"
#include "transform/alphabet.h"
#include "transform/base64.h"
#include "transform/blanks.h"
#include "transform/cipher.h"
#include "transform/code_pages.h"
#include "transform/counted_codec.h"
#include "transform/decode_error.h"
#include "transform/dos866.h"
#include "transform/group_codec.h"
#include "transform/hex_dump.h"
#include "transform/letter_case.h"
#include "ui/action_manager.h"
#include "ui/ansi.h"
#include "ui/dialogs.h"
#include "ui/texts.h"

namespace {

const QString kCodeCaption = QStringLiteral("Код");
const QString kEncryptPrompt = QStringLiteral("Введите код для шифровки");
const QString kDecryptPrompt = QStringLiteral("Введите код для дешифровки");
// The editor font of each code page's look.
const QString kDosFont = QStringLiteral("Terminal");
const QString kWindowsFont = QStringLiteral("MS Sans Serif");

// A text that is not in the format asked for is the user's slip, not a failure of the program:
// it says so and where, and leaves the document as it was.
QString NotInFormat(const QString& format, std::size_t line) {
    return QStringLiteral("Текст не в формате %1: первая ошибка в строке %2. Документ не изменён.")
        .arg(format)
        .arg(line);
}

// The 1-based line that holds `position`; CR LF, a lone CR and a lone LF each end a line.
std::size_t LineOf(std::string_view text, std::size_t position) {
    std::size_t line = 1;
    // A position past the end is treated as the end, so the loop stays inside the text.
    const std::size_t end = std::min(position, text.size());
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) {
            ++line;
        }
    }
    return line;
}

}  // namespace

// The clock and the two dialog holders are kept as references and must outlive this object; the
// window parts are copied. The locale for the stamps is chosen here, once, and not at each
// insertion.
TTransformCommands::TTransformCommands(const WindowParts& window, const Clock& clock,
                                       OnFirstUse<TGString>& gstring, OnFirstUse<TOTS>& ots)
    : window_(window),
      clock_(clock),
      gstring_(gstring),
      ots_(ots),
      stamps_(DateStamps::RegionalLocale(QLocale::system())) {}

// The handlers capture this, so the object must stay alive for as long as the actions can fire.
void TTransformCommands::Connect() {
    TActionManager& actions = window_.actions;
    actions.Connect("WinDos", [this] { WINDOS1Click(); });
    actions.Connect("DosWin", [this] { DOSWIN1Click(); });
    actions.Connect("WindowsTOKOI", [this] { WindowsTOKOIExecute(); });
    actions.Connect("KOITOWINDOWS", [this] { KOITOWINDOWSExecute(); });
    actions.Connect("WINISO", [this] { WINISOExecute(); });
    actions.Connect("ISOWIN", [this] { ISOWINExecute(); });
    actions.Connect("Code64", [this] { Code64Execute(); });
    actions.Connect("Decode64", [this] { Decode64Execute(); });
    actions.Connect("CodeMIME", [this] { MIME1CClick(); });
    actions.Connect("DecodeMime", [this] { MIME2CClick(); });
    actions.Connect("CodeUUE", [this] { UUE1CClick(); });
    actions.Connect("DecodeUUE", [this] { UUE2CClick(); });
    actions.Connect("CodeXXE", [this] { XXE1CClick(); });
    actions.Connect("DecodeXXE", [this] { XXE2CClick(); });
    actions.Connect("TextInHEX", [this] { HEX1Click(); });
    actions.Connect("DELETECPACEBARS", [this] { DELETECPACEBARSExecute(); });
    actions.Connect("InUp", [this] { UpperClick(); });
    actions.Connect("InDown", [this] { DownerClick(); });
    actions.Connect("EncodeZASH", [this] { ZASHClick(); });
    actions.Connect("DECODERASH", [this] { DESHClick(); });
    actions.Connect("XORF", [this] { XOR1Click(); });
    actions.Connect("StringIn", [this] { StrInSClick(); });
    actions.Connect("Otstup", [this] { otswClick(); });
    actions.Connect("DMG", [this] { DMYYYYClick(); });
    actions.Connect("DeyOfWeek", [this] { DEYWEEEEEKClick(); });
    actions.Connect("Mounth", [this] { MOUUUTClick(); });
    actions.Connect("HMS", [this] { TIMMMMMINUTESClick(); });
    actions.Connect("HourM", [this] { TEMEMINMClick(); });
    actions.Connect("MorningOrNight", [this] { UTROILIVECHERClick(); });
    actions.Connect("DataTime", [this] { STANDARTClick(); });
    actions.Connect("FullFormat", [this] { FULLLLLClick(); });
    actions.Connect("RUSs", [this] { RUSClick(); });
    actions.Connect("ENGg", [this] { ENGClick(); });
}

void TTransformCommands::OnSelectionOrWhole(const Transform& transform) {
    ReplaceSelectionOrWhole(window_.editor, transform);
}

// Pays no heed to a selection, for transforms whose result stands for the document as a whole.
void TTransformCommands::OnWhole(const Transform& transform) {
    window_.editor.SetText(transform(window_.editor.Text()));
}

void TTransformCommands::WINDOS1Click() {
    OnWhole(transform::WinToDos);
    // The font changes only after the conversion has returned, so a conversion that throws keeps
    // the old look. Starting from the current font replaces the family and keeps the size and
    // style.
    QFont font = window_.editor.font();
    font.setFamily(kDosFont);
    window_.editor.setFont(font);
}

void TTransformCommands::DOSWIN1Click() {
    OnSelectionOrWhole(transform::DosToWin);
    QFont font = window_.editor.font();
    font.setFamily(kWindowsFont);
    window_.editor.setFont(font);
}

void TTransformCommands::WindowsTOKOIExecute() {
    // The table of the source code page comes first and that of the target second. The command for
    // the way back passes the same two tables swapped, and the ISO pair follows the same pattern.
    OnSelectionOrWhole([](std::string_view t) {
        return transform::TranslateByTable(t, transform::WinTable, transform::KoiTable);
    });
}

void TTransformCommands::KOITOWINDOWSExecute() {
    OnSelectionOrWhole([](std::string_view t) {
        return transform::TranslateByTable(t, transform::KoiTable, transform::WinTable);
    });
}

void TTransformCommands::WINISOExecute() {
    OnSelectionOrWhole([](std::string_view t) {
        return transform::TranslateByTable(t, transform::WinTable, transform::IsoTable);
    });
}

void TTransformCommands::ISOWINExecute() {
    OnSelectionOrWhole([](std::string_view t) {
        return transform::TranslateByTable(t, transform::IsoTable, transform::WinTable);
    });
}

void TTransformCommands::Code64Execute() {
    OnWhole(transform::Base64Encode);
}

void TTransformCommands::Decode64Execute() {
    OnWhole(transform::Base64Decode);
}

// Must use the same alphabet and padding sign as MIME2CClick, or the text would not come back.
// Base64 turns three bytes into four characters and pads a short last group, so a lone "A" becomes
// "QQ==". Encoding takes the selection when there is one, but decoding reads the whole text.
void TTransformCommands::MIME1CClick() {
    OnSelectionOrWhole([](std::string_view t) {
        return transform::GroupEncode(t, transform::Base64Alphabet(), '=');
    });
}

void TTransformCommands::MIME2CClick() {
    OnWhole([](std::string_view t) {
        return transform::GroupDecode(t, transform::Base64Alphabet(), '=');
    });
}

// One counted coder serves both UUE and XXE; the alphabet passed in is all that differs between
// the two encoders.
void TTransformCommands::UUE1CClick() {
    OnWhole([](std::string_view t) {
        return transform::CountedEncode(t, transform::UuencodeAlphabet());
    });
}

void TTransformCommands::DecodeCounted(const transform::Alphabet& alphabet, bool blanks_are_zero,
                                       const QString& format) {
    TRichEdit* memo = &window_.editor;
    // The copy is kept for the error path: the position in the exception is an offset into this
    // text, and LineOf needs the same bytes to turn it into a line.
    const std::string text = memo->Text();
    try {
        // Decoding ends before SetText starts, so the message's promise of an unchanged document
        // holds when the decoder throws. Exceptions of other types pass through to the caller.
        memo->SetText(transform::CountedDecode(text, alphabet, blanks_are_zero));
    } catch (const transform::DecodeError& error) {
        window_.dialogs.Message(NotInFormat(format, LineOf(text, error.position())),
                                texts::kMessageCaption, MessageIcon::Warning, MessageButtons::Ok);
    }
}

void TTransformCommands::UUE2CClick() {
    // In uuencode a space can stand for the value 0, so blanks are read as zeros. The xxencode
    // alphabet has no blank, hence the false in XXE2CClick.
    DecodeCounted(transform::UuencodeAlphabet(), true, QStringLiteral("UUE"));
}

void TTransformCommands::XXE1CClick() {
    OnWhole([](std::string_view t) {
        return transform::CountedEncode(t, transform::XxencodeAlphabet());
    });
}

void TTransformCommands::XXE2CClick() {
    DecodeCounted(transform::XxencodeAlphabet(), false, QStringLiteral("XXE"));
}

void TTransformCommands::HEX1Click() {
    OnWhole(transform::HexDump);
}

void TTransformCommands::DELETECPACEBARSExecute() {
    OnSelectionOrWhole(transform::DeleteBlanks);
}

void TTransformCommands::UpperClick() {
    OnSelectionOrWhole(transform::ToLowerCase);
}

void TTransformCommands::DownerClick() {
    OnSelectionOrWhole(transform::ToUpperCase);
}

void TTransformCommands::Cipher(bool encrypt) {
    // The prompt appears from inside the transform, so the text has already been read when the
    // user is asked, and the same steps serve the selection and the whole text.
    OnSelectionOrWhole([this, encrypt](std::string_view text) {
        // The code is a secret: typed unseen, held only for this run, never stored or shown.
        const std::optional<QString> code = window_.dialogs.InputText(
            kCodeCaption, encrypt ? kEncryptPrompt : kDecryptPrompt, true);
        // A cancelled prompt and an empty code are treated alike. The text is returned as it came,
        // because the caller writes back whatever the transform gives.
        if (!code || code->isEmpty()) {
            return std::string(text);
        }
        // The code is converted to code page bytes in both directions, so the same typed code
        // gives the same key. It is not kept after the call, and decrypting asks for it again.
        return transform::KeyedCipher(
            text, ToAnsi(*code),
            encrypt ? transform::CipherDirection::kEncrypt : transform::CipherDirection::kDecrypt);
    });
}

void TTransformCommands::ZASHClick() {
    Cipher(true);
}

void TTransformCommands::DESHClick() {
    Cipher(false);
}

void TTransformCommands::XOR1Click() {
    OnWhole(transform::XorText);
}

void TTransformCommands::StrInSClick() {
    // The call returns only once the dialog is closed, and its result is not used: any change to
    // the text is up to the dialog. The same goes for otswClick.
    gstring_->exec();
}

void TTransformCommands::otswClick() {
    ots_->exec();
}

// Shared by all the stamp commands. The stamp is converted first because the editor holds code
// page bytes, not Unicode; a selection is replaced by it.
void TTransformCommands::Insert(const QString& stamp) {
    window_.editor.SetSelText(ToAnsi(stamp));
}

void TTransformCommands::DMYYYYClick() {
    Insert(stamps_.ShortDate(clock_.Now().date()));
}

void TTransformCommands::DEYWEEEEEKClick() {
    Insert(stamps_.Weekday(clock_.Now().date()));
}

void TTransformCommands::MOUUUTClick() {
    Insert(stamps_.Month(clock_.Now().date()));
}

void TTransformCommands::TIMMMMMINUTESClick() {
    Insert(stamps_.LongTime(clock_.Now().time()));
}

void TTransformCommands::TEMEMINMClick() {
    Insert(stamps_.ShortTime(clock_.Now().time()));
}

void TTransformCommands::UTROILIVECHERClick() {
    Insert(stamps_.MorningOrEvening(clock_.Now().time()));
}

void TTransformCommands::STANDARTClick() {
    // The clock is read once for both the date and the time, so the two parts belong to the same
    // moment even around midnight.
    Insert(stamps_.Standard(clock_.Now()));
}

void TTransformCommands::FULLLLLClick() {
    Insert(stamps_.FullPhrase(clock_.Now().date()));
}

void TTransformCommands::RUSClick() {
    // Touches no text: like ENGClick, it only switches the layout for the typing that follows.
    platform::ActivateKeyboardLayout(platform::kRussianLayout);
}

void TTransformCommands::ENGClick() {
    platform::ActivateKeyboardLayout(platform::kEnglishLayout);
}
