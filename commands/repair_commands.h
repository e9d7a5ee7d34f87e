#pragma once

#include <QString>
#include <string>

#include "ui/window_parts.h"

// The "Исправление" submenu of the FX menu: Russian text in a wrong code page, in UTF-8, or typed
// with the wrong keyboard layout, repaired in the selection or the whole text.
class TRepairCommands {
public:
    explicit TRepairCommands(const WindowParts& window) : window_(window) {}

    void FixEncodingClick();
    void Utf8ToWinClick();
    void WinToUtf8Click();
    void FixLayoutClick();

    void Connect();

private:
    // The selection, or the whole text when nothing is selected, and its replacement.
    std::string Span() const;
    void PutSpan(const std::string& text);
    void Report(const QString& text);

    WindowParts window_;
};
