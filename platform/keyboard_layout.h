#pragma once

// Switching the keyboard layout of the program's input. The identifiers are the usual layout
// numbers: "00000419" Russian, "00000409" English (United States). Where the platform cannot
// switch, or has no such layout, nothing happens.
namespace platform {

inline constexpr const char* kRussianLayout = "00000419";
inline constexpr const char* kEnglishLayout = "00000409";

void ActivateKeyboardLayout(const char* layout_id);

}  // namespace platform
