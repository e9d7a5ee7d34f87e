#pragma once

#include "ui/window_parts.h"

// The plain editing commands of the "Правка" and "Формат" menus: undo, the clipboard, delete,
// select all, clearing the document, word wrap, alignment, and the statistics box.
class TEditingCommands {
public:
    explicit TEditingCommands(const WindowParts& window) : window_(window) {}

    void Connect();

    void Undo1Click();
    void Cut1Click();
    void Copy1Click();
    void Paste1Click();
    void Delete1Click();
    void Clear1Click();
    void SelAll1Click();
    void FONT1Click();
    void WordWrapExecute();
    void PoCentruExecute();
    void PoLevomuExecute();
    void PoPravomuExecute();
    void STATISTIKAClick();

private:
    void Align(const char* checked_action);

    WindowParts window_;
};
