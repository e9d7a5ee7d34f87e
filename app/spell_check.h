#pragma once

#include <QObject>
#include <QPoint>
#include <QStringList>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "editor/rich_edit.h"
#include "spell/spell_checker.h"
#include "ui/window_parts.h"

class QAction;
class QMenu;

// Spell checking as you type: while it is on, the editor underlines the words of the lines in
// view that neither the Russian nor the English dictionary accepts, and its popup menu offers
// corrections for the word under the mouse. The dictionaries are read in the background when
// checking is switched on; until they are, nothing is marked.
class TSpellCheck : public QObject, private TTextMarker {
public:
    // `dictionary_dirs`: where the dictionaries are looked for; empty for the system's. The
    // personal word list lives in `user_data_dir`; without one, added words last for the run.
    // `popup`: the editor's context menu, which gets the suggestions.
    TSpellCheck(const WindowParts& window, QMenu& popup, const QStringList& dictionary_dirs,
                QString user_data_dir);
    ~TSpellCheck() override;

    // The check mark of the menu, remembered in the settings.
    void SpellCheckExecute();
    // At start-up: on when the settings say so and there are dictionaries.
    void ApplySettings();
    // Puts the corrections of the marked word under `point` (in the editor's viewport) at the
    // top of the editor's popup menu, or takes earlier ones out.
    void PreparePopup(const QPoint& point);

private:
    void MarkText(std::string_view text, std::vector<Mark>& marks) override;
    void SwitchOn();
    void SwitchOff();
    // Reads the dictionaries in the background, once; marks show when they have been read.
    void StartLoading();
    void Loaded(std::unique_ptr<spell::SpellChecker> checker);
    void LoadUserWords();
    void AddToDictionary(const std::string& word);
    void Replace(int start, int end, const std::string& word);
    QString UserDictionaryPath() const;

    WindowParts window_;
    QMenu& popup_;
    QString user_data_dir_;
    std::vector<spell::DictionaryFiles> dictionaries_;
    bool on_ = false;
    std::unique_ptr<spell::SpellChecker> checker_;
    std::thread loader_;
    // The marks of each stretch of text as it was last shown: a stretch that changes is a new
    // key, so a changed line is checked again and an unchanged one never is.
    std::unordered_map<std::string, std::vector<Mark>> shown_;
    std::vector<QAction*> popup_items_;
};
