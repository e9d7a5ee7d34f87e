#pragma once

#include <cstddef>
#include <optional>

#include "ui/setting_keys.h"

class QPoint;
class TFindDialog;
class TForm1;
class QCheckBox;

namespace search {
class Finder;
}

// The "Поиск" menu over the document's Windows-1251 text: the find command and find-next, which
// go forward from LastSelStart through FindDialog1, and replace, which works on Memo1's selection
// through ReplaceDialog1. Both dialogs search plain text or a regular expression, with "Ё = Е"
// or without; those two choices are one for both dialogs and are kept in main.ini.
class TSearchCommands {
public:
    explicit TSearchCommands(TForm1& form) : form_(form) {}

    void Connect();

    void Ser1Click();
    void SerNextClick();
    void FindDialog1Find();

    void SearchReplace1Execute();
    void ReplaceDialog1Find();
    void ReplaceDialog1Replace();
    void ReplaceDialog1ReplaceAll();

private:
    void OpenFindDialog(const QPoint& top_left);
    // The search the dialog asks for; nothing, after saying why, for a regular expression that
    // cannot be searched for.
    std::optional<search::Finder> FinderOf(const TFindDialog& dialog);
    // Selects the next occurrence in the replace dialog's direction: down from `down_from`, or
    // up ending at or before `up_before`; reports when there is none.
    void ReplaceFindNext(const search::Finder& finder, std::size_t down_from,
                         std::size_t up_before);
    void ReplaceNotFound();
    // A check box the two dialogs share: a click in one sets the other, and main.ini.
    void ShareOption(QCheckBox* find_box, QCheckBox* replace_box, const setting::Key<bool>& key);

    TForm1& form_;
};
