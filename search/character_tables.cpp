/*
 * Builds, from the program's case maps and code page table, the byte tables that let a
 * regular-expression library handle Windows-1251. Each byte value is first sorted into basic
 * kinds, from which its case entries, class bits and type byte are all derived, so the parts
 * agree. The result is built on first use and then shared.
 */
#include "search/character_tables.h"

#include "transform/cp1251.h"
#include "transform/letter_case.h"

namespace search {
namespace {

// Where each part begins, and the order of the class bitmaps.
constexpr std::size_t kLowerCase = 0;
constexpr std::size_t kFlipCase = 256;
constexpr std::size_t kBitmaps = 512;
constexpr std::size_t kTypes = kBitmaps + kClassBitmaps * 32;

// The order is part of the layout: a value times 32 is the offset of its bitmap, so kDigit starts
// at 512 + 2 * 32 = 576.
enum Bitmap { kSpace, kHexDigit, kDigit, kUpper, kLower, kWord, kGraph, kPrint, kPunct, kControl };

// Bits that add up in one byte: 'a' is letter, lower-case letter and word, 0x02 + 0x04 + 0x10 =
// 0x16.
enum Type : unsigned char {
    kTypeSpace = 0x01,
    kTypeLetter = 0x02,
    kTypeLowerLetter = 0x04,
    kTypeDigit = 0x08,
    kTypeWord = 0x10,
};

struct Kinds {
    bool upper = false;
    bool lower = false;
    bool digit = false;
    bool space = false;
    bool control = false;
    bool printable = false;
};

Kinds KindsOf(int b) {
    const transform::ByteMap& to_lower = transform::LowerCaseMap();
    const transform::ByteMap& to_upper = transform::UpperCaseMap();
    const char16_t code_point = cp1251::ToUnicode(static_cast<unsigned char>(b));
    Kinds kinds;
    kinds.upper = to_lower[b] != b;
    kinds.lower = to_upper[b] != b;
    kinds.digit = b >= '0' && b <= '9';
    // The no-break space is a blank of the code page, as it is in Unicode.
    kinds.space = (b >= '\t' && b <= '\r') || b == ' ' || code_point == 0x00A0;
    // Tab to carriage return are both control and space; a control byte is never printable, so it
    // stays out of the graph and punct classes too.
    kinds.control = b < 0x20 || b == 0x7F || (code_point >= 0x80 && code_point < 0xA0);
    kinds.printable = !kinds.control;
    return kinds;
}

CharacterTables Make() {
    CharacterTables tables{};
    const transform::ByteMap& to_lower = transform::LowerCaseMap();
    const transform::ByteMap& to_upper = transform::UpperCaseMap();
    // One bit per byte value, lowest bit first: '0' is 48, so it sets bit 0 of byte 6 in its
    // bitmap.
    const auto set_bit = [&tables](Bitmap bitmap, int b) {
        tables[kBitmaps + bitmap * 32 + b / 8] |= static_cast<unsigned char>(1u << (b % 8));
    };
    for (int b = 0; b < 256; ++b) {
        const Kinds kinds = KindsOf(b);
        tables[kLowerCase + b] = to_lower[b];
        // A byte without case maps to itself here, since its upper-case entry is the byte
        // unchanged.
        tables[kFlipCase + b] = kinds.upper ? to_lower[b] : to_upper[b];
        const bool letter = kinds.upper || kinds.lower;
        const bool word = letter || kinds.digit || b == '_';
        const bool graph = kinds.printable && !kinds.space;
        const bool hex = kinds.digit || (b >= 'a' && b <= 'f') || (b >= 'A' && b <= 'F');
        const std::pair<Bitmap, bool> bits[] = {
            {kSpace, kinds.space},
            {kHexDigit, hex},
            {kDigit, kinds.digit},
            {kUpper, kinds.upper},
            {kLower, kinds.lower},
            {kWord, word},
            {kGraph, graph},
            {kPrint, kinds.printable},
            {kPunct, graph && !letter && !kinds.digit},
            {kControl, kinds.control},
        };
        for (const auto& [bitmap, on] : bits) {
            if (on) {
                set_bit(bitmap, b);
            }
        }
        unsigned char type = 0;
        type |= kinds.space ? kTypeSpace : 0;
        type |= letter ? kTypeLetter : 0;
        type |= kinds.lower ? kTypeLowerLetter : 0;
        type |= kinds.digit ? kTypeDigit : 0;
        type |= word ? kTypeWord : 0;
        tables[kTypes + b] = type;
    }
    return tables;
}

}  // namespace

const CharacterTables& Cp1251CharacterTables() {
    // Compiled patterns keep pointing at these tables, so they must outlive every pattern; a
    // static local does.
    static const CharacterTables tables = Make();
    return tables;
}

}  // namespace search
