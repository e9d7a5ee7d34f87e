#pragma once

#include <cstddef>

class QPoint;
class TForm1;

// The "Поиск" menu over the document's Windows-1251 text: the find command and find-next, which
// go forward from LastSelStart through FindDialog1, and replace, which works on Memo1's selection
// through ReplaceDialog1.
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
    // Selects the next occurrence of the replace dialog's find text in its direction: down from
    // `down_from`, or up ending at or before `up_before`; reports when there is none.
    void ReplaceFindNext(std::size_t down_from, std::size_t up_before);
    void ReplaceNotFound();

    TForm1& form_;
};
