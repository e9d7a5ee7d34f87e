#pragma once

// Every key of main.ini, one line each: its section, its name in the file, its type (the
// template argument) and the value it reads as when the file, the section or the key is missing
// or the value is not a number. Code names a key by its constant, so a misspelt key does not
// compile; SettingsStore::Read and Write take these and nothing else.
namespace setting {

template <typename T>
struct Key {
    const char* section;
    const char* name;
    T fallback;
};

// A text value's default is the literal; it is read and written as a QString.
using TextKey = Key<const char*>;

inline constexpr char kEditor[] = "Editor";

// clang-format off
//                                        section  name in main.ini   default
inline constexpr Key<bool> kHtmlHighlight{kEditor, "HTMLHight",       false};
inline constexpr Key<bool> kShowPanel    {kEditor, "ShowPanel",       true};
inline constexpr Key<bool> kShowStatus   {kEditor, "ShowStatus",      true};
inline constexpr Key<int>  kWindowTop    {kEditor, "EdTOP",           115};
inline constexpr Key<int>  kWindowLeft   {kEditor, "EdLEFT",          200};
inline constexpr Key<int>  kWindowHeight {kEditor, "EdHeight",        540};
inline constexpr Key<int>  kWindowWidth  {kEditor, "EdWidth",         805};
inline constexpr Key<bool> kAlphaBlend   {kEditor, "AlphaBlend",      false};
inline constexpr Key<int>  kAlphaLevel   {kEditor, "AlphaBlendValue", 210};
inline constexpr Key<bool> kWordWrap     {kEditor, "WordWrap",        true};
inline constexpr Key<int>  kBackColor    {kEditor, "Color",           0xFFFFFF};
inline constexpr TextKey   kFontName     {kEditor, "FontName",        "MS Sans Serif"};
inline constexpr Key<int>  kFontSize     {kEditor, "FontSize",        12};
inline constexpr Key<int>  kTextColor    {kEditor, "TextColor",       0};
// The one style of the font (0 bold, 1 italic, 2 underline, 3 strike-out); -1 for none or several.
inline constexpr Key<int>  kTextStyle    {kEditor, "TextStyle",       -1};
inline constexpr Key<bool> kSpellCheck   {kEditor, "SpellCheck",      false};
// The find and replace dialogs' two options beyond plain text, shared by both dialogs.
inline constexpr Key<bool> kSearchRegex  {kEditor, "SearchRegExp",    false};
inline constexpr Key<bool> kSearchYoIsYe {kEditor, "SearchYoIsYe",    false};
// clang-format on

}  // namespace setting
