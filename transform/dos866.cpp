#include "transform/dos866.h"

#include "transform/cp1251.h"

namespace transform {
namespace {

// clang-format off
constexpr std::array<char16_t, 128> kUpperHalf = {
    // 0x80-0xAF: А-Я, а-п
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    // 0xB0-0xDF: shades, box drawing and blocks
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    // 0xE0-0xEF: р-я
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
    // 0xF0-0xFF: Ё ё Є є Ї ї Ў ў ° ∙ · √ № ¤ ■ no-break space
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,
};
// clang-format on

constexpr std::array<char16_t, 256> kToUnicode = cp1251::WithAsciiBelow(kUpperHalf);

struct StandIn {
    char16_t from;
    char16_t to;
};

// Windows-1251 characters that DOS-866 lacks. Letters of other Slavic alphabets become the Russian
// or Latin letter that looks or sounds closest, so that words stay legible; typographic signs
// become the ASCII sign a DOS user would have typed for them. Byte 0x98, unassigned, becomes "?".
constexpr StandIn kWinStandIns[] = {
    {u'Ђ', u'Д'}, {u'ђ', u'д'},  {u'Ѓ', u'Г'},  {u'ѓ', u'г'},   {u'Ґ', u'Г'},   {u'ґ', u'г'},
    {u'Љ', u'Л'}, {u'љ', u'л'},  {u'Њ', u'Н'},  {u'њ', u'н'},   {u'Ќ', u'К'},   {u'ќ', u'к'},
    {u'Ћ', u'Ч'}, {u'ћ', u'ч'},  {u'Џ', u'Ц'},  {u'џ', u'ц'},   {u'Ј', u'J'},   {u'ј', u'j'},
    {u'І', u'I'}, {u'і', u'i'},  {u'Ѕ', u'S'},  {u'ѕ', u's'},   {u'‚', u','},   {u'„', u'"'},
    {u'…', u'.'}, {u'†', u'+'},  {u'‡', u'+'},  {u'€', u'E'},   {u'‰', u'%'},   {u'‹', u'<'},
    {u'›', u'>'}, {u'‘', u'\''}, {u'’', u'\''}, {u'“', u'"'},   {u'”', u'"'},   {u'•', u'∙'},
    {u'–', u'-'}, {u'—', u'-'},  {u'™', u'T'},  {0x0098, u'?'}, {u'¦', u'|'},   {u'§', u'S'},
    {u'©', u'c'}, {u'«', u'"'},  {u'»', u'"'},  {u'¬', u'-'},   {0x00AD, u'-'}, {u'®', u'R'},
    {u'±', u'+'}, {u'µ', u'u'},  {u'¶', u'P'},
};

// DOS-866 characters that Windows-1251 lacks, other than the box-drawing signs, which become "-"
// (horizontal lines), "|" (vertical lines) or "+" (corners, tees and crossings).
constexpr StandIn kDosStandIns[] = {
    {u'░', u'#'}, {u'▒', u'#'}, {u'▓', u'#'}, {u'█', u'#'}, {u'▄', u'#'}, {u'▌', u'#'},
    {u'▐', u'#'}, {u'▀', u'#'}, {u'∙', u'•'}, {u'√', u'V'}, {u'■', u'•'},
};

char16_t BoxDrawingStandIn(char16_t code_point) {
    switch (code_point) {
        case u'─':
        case u'═':
            return u'-';
        case u'│':
        case u'║':
            return u'|';
        default:
            return u'+';
    }
}

bool IsBoxDrawing(char16_t code_point) {
    return code_point >= 0x2500 && code_point <= 0x257F;
}

template <std::size_t N>
char16_t StandInFor(char16_t code_point, const StandIn (&stand_ins)[N]) {
    if (IsBoxDrawing(code_point)) {
        return BoxDrawingStandIn(code_point);
    }
    for (const StandIn& stand_in : stand_ins) {
        if (stand_in.from == code_point) {
            return stand_in.to;
        }
    }
    return u'?';
}

// Byte of a code point in DOS-866, or -1.
int DosByte(char16_t code_point) {
    for (int b = 0; b < 256; ++b) {
        if (kToUnicode[b] == code_point) {
            return b;
        }
    }
    return -1;
}

ByteMap MakeWinToDos() {
    ByteMap map{};
    for (int b = 0; b < 256; ++b) {
        const char16_t code_point = cp1251::ToUnicode(static_cast<unsigned char>(b));
        int dos = DosByte(code_point);
        if (dos < 0) {
            dos = DosByte(StandInFor(code_point, kWinStandIns));
        }
        map[b] = static_cast<unsigned char>(dos);
    }
    return map;
}

ByteMap MakeDosToWin() {
    ByteMap map{};
    for (int b = 0; b < 256; ++b) {
        char16_t code_point = kToUnicode[b];
        if (!cp1251::Representable(code_point)) {
            code_point = StandInFor(code_point, kDosStandIns);
        }
        map[b] = cp1251::FromUnicode(code_point);
    }
    return map;
}

}  // namespace

const std::array<char16_t, 256>& Dos866ToUnicodeTable() {
    return kToUnicode;
}

const ByteMap& WinToDosMap() {
    static const ByteMap map = MakeWinToDos();
    return map;
}

const ByteMap& DosToWinMap() {
    static const ByteMap map = MakeDosToWin();
    return map;
}

std::string WinToDos(std::string_view text) {
    return MapBytes(text, WinToDosMap());
}

std::string DosToWin(std::string_view text) {
    return MapBytes(text, DosToWinMap());
}

}  // namespace transform
