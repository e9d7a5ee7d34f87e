#pragma once

#include <cstddef>
#include <optional>

#include "ui/setting_keys.h"
#include "ui/window_parts.h"

class QCheckBox;
class QPoint;
class TFindDialog;
class TReplaceDialog;

namespace search {
class Finder;
}

// The "Поиск" menu over the document's Windows-1251 text: the find command and find-next, which
// go forward from LastSelStart through FindDialog1, and replace, which works on Memo1's selection
// through ReplaceDialog1. Both dialogs search plain text or a regular expression, with "Ё = Е"
// or without; those two choices are one for both dialogs and are kept in main.ini.
class TSearchCommands {
public:
    // `last_sel_start`: where "Найти далее" goes on from, shared with the caret's event.
    TSearchCommands(const WindowParts& window, TFindDialog& find_dialog,
                    TReplaceDialog& replace_dialog, int& last_sel_start)
        : window_(window),
          find_dialog_(find_dialog),
          replace_dialog_(replace_dialog),
          last_sel_start_(last_sel_start) {}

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

    WindowParts window_;
    TFindDialog& find_dialog_;
    TReplaceDialog& replace_dialog_;
    int& last_sel_start_;
};
