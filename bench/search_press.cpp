// Opens a file the way start-up does (offscreen), then presses find-next for a word from the
// start of the document and reports how long each press took until the match was selected, then
// replaces every occurrence of the word with its capitals (with "regex", WORD is a regular
// expression and each match is put in brackets):
//   QT_QPA_PLATFORM=offscreen build/bench/bench/search_press FILE WORD [regex]
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "commands/find_dialog.h"
#include "commands/replace_dialog.h"
#include "editor/rich_edit.h"
#include "silent_dialogs.h"
#include "ui/action_manager.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: search_press FILE WORD [regex]\n");
        return 2;
    }
    QTemporaryDir program_dir;
    SilentDialogs dialogs;
    StartOptions options;
    options.program_dir = program_dir.path() + '/';
    options.command_line_file = QString::fromLocal8Bit(argv[1]);
    options.dialogs = &dialogs;
    TForm1 form(options);
    form.show();
    QApplication::processEvents();

    const bool regex = argc > 3 && std::strcmp(argv[3], "regex") == 0;
    form.FindDialog1->RegexBox->setChecked(regex);
    form.ReplaceDialog1->RegexBox->setChecked(regex);
    form.FindDialog1->SetFindText(QString::fromLocal8Bit(argv[2]));
    QAction* find_next = form.ActionManager1->Action("FindNextT");
    std::vector<double> presses;
    for (int i = 0; i < 7; ++i) {
        form.LastSelStart = 0;
        QElapsedTimer timer;
        timer.start();
        find_next->trigger();
        presses.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(presses.begin(), presses.end());
    // The part of a press that reads the document out of the editor.
    std::vector<double> copies;
    for (int i = 0; i < 7; ++i) {
        QElapsedTimer timer;
        timer.start();
        const std::string text = form.Memo1->Text();
        copies.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(copies.begin(), copies.end());
    std::printf("the editor's Text(), median of %zu: %.1f ms\n", copies.size(),
                copies[copies.size() / 2]);
    std::printf("found at %d of %d; press to selection, median of %zu: %.1f ms (%.1f to %.1f)\n",
                form.Memo1->SelStart(), form.Memo1->TextLength(), presses.size(),
                presses[presses.size() / 2], presses.front(), presses.back());

    // "Заменить все" of the word with its upper-case form: one new text, set as one change.
    form.ReplaceDialog1->FindEdit->setText(QString::fromLocal8Bit(argv[2]));
    form.ReplaceDialog1->ReplaceEdit->setText(regex ? QStringLiteral("[$0]")
                                                    : QString::fromLocal8Bit(argv[2]).toUpper());
    QElapsedTimer timer;
    timer.start();
    form.ReplaceDialog1->ReplaceAllButton->click();
    std::printf("replace all, one press: %lld ms\n", static_cast<long long>(timer.elapsed()));
    return 0;
}
