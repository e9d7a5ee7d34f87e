/*
 * Marks misspelled words in the editor and offers corrections in its popup menu. Switching on
 * starts a thread that builds the checker; the result comes back through the event loop to Loaded,
 * which adds the user's own words and attaches this object as the editor's marker. From then on
 * MarkText turns stretches of text into marks, and PreparePopup turns the mark under the mouse
 * into menu items. The checker stays in memory while checking is off, and shown_ holds earlier
 * results, which must be dropped when the dictionary grows.
 */
#include "app/spell_check.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QTimer>

#include "app/spell_texts.h"
#include "platform/recovery_file.h"
#include "transform/spell_words.h"
#include "transform/utf8.h"
#include "ui/action_manager.h"
#include "ui/exception_guard.h"
#include "ui/file_io.h"
#include "ui/settings.h"

namespace {

// How long after start-up the dictionaries are read, when checking was left on.
constexpr int kStartDelayMs = 300;
// Stretches remembered before the memory of them starts again: a few screens' worth.
constexpr std::size_t kShownLimit = 4096;

}  // namespace

TSpellCheck::TSpellCheck(const WindowParts& window, QMenu& popup,
                         const QStringList& dictionary_dirs, QString user_data_dir)
    : window_(window), popup_(popup), user_data_dir_(std::move(user_data_dir)) {
    std::vector<std::string> dirs;
    for (const QString& dir : dictionary_dirs) {
        dirs.push_back((dir.endsWith('/') ? dir : dir + '/').toStdString());
    }
    dictionaries_ = spell::FindDictionaries(dirs.empty() ? spell::SystemDictionaryDirs() : dirs);
    QAction* action = window_.actions.Action("SpellCheck");
    if (dictionaries_.empty()) {
        action->setEnabled(false);
        action->setStatusTip(spell_texts::kNoDictionaries);
        action->setToolTip(spell_texts::kNoDictionaries);
    }
}

// The thread uses this object to post its result, and destroying a joinable std::thread ends the
// program, so a load still running is waited for.
TSpellCheck::~TSpellCheck() {
    if (loader_.joinable()) {
        loader_.join();
    }
    if (window_.editor.Marker() == this) {
        window_.editor.SetMarker(nullptr);
    }
}

void TSpellCheck::ApplySettings() {
    if (window_.settings.Read(setting::kSpellCheck) && !dictionaries_.empty()) {
        on_ = true;
        window_.actions.Action("SpellCheck")->setChecked(true);
        // The first screen of the document comes first: the dictionaries are read after it.
        QTimer::singleShot(kStartDelayMs, this, [this] {
            // Checking may have been switched off during the delay.
            if (on_) {
                StartLoading();
            }
        });
    }
}

void TSpellCheck::SpellCheckExecute() {
    if (on_) {
        SwitchOff();
    } else {
        SwitchOn();
    }
    // Written after the switch, so the stored value is the state reached: it stays off when
    // SwitchOn finds no dictionaries.
    window_.settings.Write(setting::kSpellCheck, on_);
}

void TSpellCheck::SwitchOn() {
    if (dictionaries_.empty()) {
        return;
    }
    on_ = true;
    window_.actions.Action("SpellCheck")->setChecked(true);
    StartLoading();
}

void TSpellCheck::StartLoading() {
    if (checker_ != nullptr) {
        window_.editor.SetMarker(this);
        return;
    }
    // The thread stays joinable until Loaded joins it, so switching off and on during a load does
    // not start a second one; Loaded looks at on_ when it arrives.
    if (loader_.joinable()) {
        return;
    }
    // Reading the dictionaries takes a tenth of a second or more: the window does not wait.
    loader_ = std::thread([this, files = dictionaries_] {
        // The shared pointer keeps the lambda below copyable, which a captured unique_ptr would
        // not.
        auto checker = std::make_shared<std::unique_ptr<spell::SpellChecker>>(
            std::make_unique<spell::SpellChecker>(files));
        // The queued call runs Loaded in this object's thread, so the worker does not touch
        // checker_ itself.
        QMetaObject::invokeMethod(
            this, [this, checker] { Loaded(std::move(*checker)); }, Qt::QueuedConnection);
    });
}

void TSpellCheck::SwitchOff() {
    on_ = false;
    window_.actions.Action("SpellCheck")->setChecked(false);
    window_.editor.SetMarker(nullptr);
}

void TSpellCheck::Loaded(std::unique_ptr<spell::SpellChecker> checker) {
    if (loader_.joinable()) {
        loader_.join();
    }
    checker_ = std::move(checker);
    // The user's words go in before the marker is attached: a stretch marked earlier would be
    // remembered in shown_ with those words still wrong.
    RunGuarded([this] { LoadUserWords(); });
    if (on_) {
        window_.editor.SetMarker(this);
    }
}

// Appends to marks the start and length of each word the checker rejects, counted from the start
// of text. Because the positions are relative, a result found once serves the same text anywhere
// in the document. Stretches without mistakes are remembered too, as empty lists.
void TSpellCheck::MarkText(std::string_view text, std::vector<Mark>& marks) {
    if (checker_ == nullptr) {
        return;
    }
    const std::string key(text);
    if (const auto known = shown_.find(key); known != shown_.end()) {
        marks.insert(marks.end(), known->second.begin(), known->second.end());
        return;
    }
    std::vector<Mark> found;
    for (const transform::WordSpan& word : transform::CheckableWords(text)) {
        if (!checker_->Check(text.substr(word.start, word.length))) {
            found.push_back({word.start, word.length});
        }
    }
    // The memory is emptied as a whole, before the new entry goes in, so it does not grow past
    // kShownLimit entries.
    if (shown_.size() >= kShownLimit) {
        shown_.clear();
    }
    // Copied out first, since the next line moves found away.
    marks.insert(marks.end(), found.begin(), found.end());
    shown_.emplace(key, std::move(found));
}

void TSpellCheck::PreparePopup(const QPoint& point) {
    QMenu* menu = &popup_;
    // The items of the previous popup go first, even when checking is now off, so that no
    // correction for another word stays in the menu.
    for (QAction* item : popup_items_) {
        menu->removeAction(item);
        item->deleteLater();
    }
    popup_items_.clear();
    if (!on_ || checker_ == nullptr) {
        return;
    }
    const std::optional<std::pair<int, int>> mark = window_.editor.MarkAt(point);
    if (!mark) {
        return;
    }
    const auto [start, end] = *mark;
    const std::string word = window_.editor.TextRange(start, end);
    // Taken once, before anything is inserted: each new item goes in front of this same action, so
    // suggestions A and B appear as A, B, the add item, the separator, then the old menu. In an
    // empty menu the null makes each insertion an append.
    QAction* first = menu->actions().isEmpty() ? nullptr : menu->actions().front();
    const auto add = [&](QAction* item) {
        menu->insertAction(first, item);
        popup_items_.push_back(item);
    };
    for (const std::string& suggestion : checker_->Suggest(word)) {
        auto* item = new QAction(TRichEdit::ToWidgetText(suggestion), menu);
        connect(item, &QAction::triggered, this, [this, start, end, suggestion] {
            RunGuarded([&] { Replace(start, end, suggestion); });
        });
        add(item);
    }
    auto* remember = new QAction(spell_texts::kAddToDictionary, menu);
    connect(remember, &QAction::triggered, this,
            [this, word] { RunGuarded([&] { AddToDictionary(word); }); });
    add(remember);
    auto* separator = new QAction(menu);
    separator->setSeparator(true);
    add(separator);
}

// The start is set before the length, which counts from it: a mark from 10 to 14 selects 4
// characters, and the new word may be longer or shorter.
void TSpellCheck::Replace(int start, int end, const std::string& word) {
    TRichEdit* memo = &window_.editor;
    memo->SetSelStart(start);
    memo->SetSelLength(end - start);
    memo->SetSelText(word);
}

// Empty without a user data directory; added words then last only as long as the checker.
QString TSpellCheck::UserDictionaryPath() const {
    return user_data_dir_.isEmpty() ? QString()
                                    : user_data_dir_ + '/' + spell_texts::kUserDictionaryFile;
}

// Reads one UTF-8 word per line, ending in LF or CR LF, and skips blank lines. The last line needs
// no line break: in "a\nb" the second search finds none, end becomes 3, and at becomes 4, which
// ends the loop.
void TSpellCheck::LoadUserWords() {
    const QString path = UserDictionaryPath();
    if (path.isEmpty() || !QFile::exists(path)) {
        return;
    }
    const std::string text = ReadWholeFile(path, kOwnFileLimit);
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string_view line(text.data() + at, end - at);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (!line.empty()) {
            try {
                const transform::Utf8Conversion word = transform::Utf8ToWin(line);
                // A word that loses characters in the conversion would enter the checker as a
                // different word, so it is skipped.
                if (word.lost == 0) {
                    checker_->Add(word.text);
                }
            } catch (const std::exception&) {
                // A line that is not UTF-8 is no word of ours: the others still count.
            }
        }
        at = end + 1;
    }
}

void TSpellCheck::AddToDictionary(const std::string& word) {
    checker_->Add(word);
    // Remembered stretches still list the word as a mistake, so they are dropped before the editor
    // is told to ask again. All this comes before the file work, so the word counts even if saving
    // fails.
    shown_.clear();
    window_.editor.MarksChanged();
    const QString path = UserDictionaryPath();
    if (path.isEmpty()) {
        return;
    }
    platform::MakePrivateDirectory(QFile::encodeName(user_data_dir_).toStdString());
    std::string text;
    if (QFile::exists(path)) {
        text = ReadWholeFile(path, kOwnFileLimit);
        // Without this, a list ending in "foo" and a new word "bar" would join into "foobar".
        if (!text.empty() && text.back() != '\n') {
            text += '\n';
        }
    } else {
        // The list says what the user writes: only the user reads it.
        QFile created(path);
        if (!created.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            throw std::runtime_error("cannot create " + path.toStdString() + ": " +
                                     created.errorString().toStdString());
        }
    }
    text += transform::WinToUtf8(word) + '\n';
    WriteWholeFile(path, text);
}
