#include <vector>

#include "cli/command.h"
#include "transform/alphabet.h"
#include "transform/base64.h"
#include "transform/blanks.h"
#include "transform/cipher.h"
#include "transform/code_pages.h"
#include "transform/counted_codec.h"
#include "transform/dos866.h"
#include "transform/group_codec.h"
#include "transform/hex_dump.h"
#include "transform/letter_case.h"

namespace fx {
namespace {

using transform::ChunkTransform;

template <typename Transform, typename... Args>
auto Streams(Args... args) {
    return [=](const std::string&) -> std::unique_ptr<ChunkTransform> {
        return std::make_unique<Transform>(args...);
    };
}

auto MapsBytes(const transform::ByteMap& map) {
    return Streams<transform::ByteMapTransform>(map);
}

auto Ciphers(transform::CipherDirection direction) {
    return [=](const std::string& code) -> std::unique_ptr<ChunkTransform> {
        return std::make_unique<transform::ByteMapTransform>(
            transform::KeyedCipherMap(code, direction));
    };
}

const std::vector<Command>& Table() {
    using namespace transform;
    static const std::vector<Command> table = {
        {"win-to-dos", "Windows-1251 to DOS-866", false, MapsBytes(WinToDosMap()), {}},
        {"dos-to-win", "DOS-866 to Windows-1251", false, MapsBytes(DosToWinMap()), {}},
        {"win-to-koi",
         "Windows-1251 to KOI8-R (letters only)",
         false,
         MapsBytes(TranslationMap(WinTable, KoiTable)),
         {}},
        {"koi-to-win",
         "KOI8-R to Windows-1251 (letters only)",
         false,
         MapsBytes(TranslationMap(KoiTable, WinTable)),
         {}},
        {"win-to-iso",
         "Windows-1251 to ISO-8859-5 (letters only)",
         false,
         MapsBytes(TranslationMap(WinTable, IsoTable)),
         {}},
        {"iso-to-win",
         "ISO-8859-5 to Windows-1251 (letters only)",
         false,
         MapsBytes(TranslationMap(IsoTable, WinTable)),
         {}},
        {"base64-encode",
         "Base64, one unbroken line",
         false,
         Streams<GroupEncoder>(std::cref(Base64Alphabet()), '='),
         {}},
        {"base64-decode",
         "Base64 back to bytes, skipping line breaks and other signs",
         false,
         Streams<Base64Decoder>(),
         {}},
        {"mime-encode",
         "MIME Base64, one unbroken line",
         false,
         Streams<GroupEncoder>(std::cref(Base64Alphabet()), '='),
         {}},
        {"mime-decode",
         "MIME Base64 back to bytes, strictly: groups of four signs",
         false,
         {},
         [](std::string_view input) { return GroupDecode(input, Base64Alphabet(), '='); }},
        {"uue-encode",
         "uuencode lines, without the begin and end lines",
         false,
         Streams<CountedEncoder>(std::cref(UuencodeAlphabet())),
         {}},
        {"uue-decode",
         "uuencode lines back to bytes",
         false,
         Streams<CountedDecoder>(std::cref(UuencodeAlphabet()), true),
         {}},
        {"xxe-encode",
         "xxencode lines, without the begin and end lines",
         false,
         Streams<CountedEncoder>(std::cref(XxencodeAlphabet())),
         {}},
        {"xxe-decode",
         "xxencode lines back to bytes",
         false,
         Streams<CountedDecoder>(std::cref(XxencodeAlphabet()), false),
         {}},
        {"hex", "hexadecimal dump, two digits a byte", false, Streams<HexDumper>(), {}},
        {"lower", "Windows-1251 lower case", false, MapsBytes(LowerCaseMap()), {}},
        {"upper", "Windows-1251 upper case", false, MapsBytes(UpperCaseMap()), {}},
        {"delete-blanks", "remove every blank", false, Streams<BlankRemover>(), {}},
        {"encrypt",
         "keyed cipher with a code (a light scrambler, not protection)",
         true,
         Ciphers(CipherDirection::kEncrypt),
         {}},
        {"decrypt",
         "keyed cipher with a code, backwards",
         true,
         Ciphers(CipherDirection::kDecrypt),
         {}},
        {"xor",
         "XOR scrambler; running it again restores the text (protects nothing)",
         false,
         MapsBytes(XorMap()),
         {}},
    };
    return table;
}

}  // namespace

std::span<const Command> Commands() {
    return Table();
}

const Command* FindCommand(std::string_view name) {
    for (const Command& command : Commands()) {
        if (command.name == name) {
            return &command;
        }
    }
    return nullptr;
}

}  // namespace fx
