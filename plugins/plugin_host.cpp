/*
 * Finds the plug-in libraries in the program's folder, gives each accepted one a menu item, and
 * loads it again for the length of a click. Around every load, call and unload a marker file names
 * the library and the step. A marker still there at the next scan means the process ended inside
 * that step, so the library goes on a put-aside list, which is read before any library is loaded.
 * Menu items and stored file names are matched by position, so both must grow together.
 */
#include "plugins/plugin_host.h"

#include <QAction>
#include <QDirIterator>
#include <QFile>
#include <QMenu>
#include <array>
#include <string>

#include "editor/rich_edit.h"
#include "platform/file_trust.h"
#include "platform/recovery_file.h"
#include "platform/shared_library.h"
#include "plugins/plugin_api.h"
#include "ui/action_manager.h"
#include "ui/ansi.h"
#include "ui/dialogs.h"
#include "ui/exception_guard.h"
#include "ui/file_io.h"
#include "ui/status_bar.h"
#include "ui/texts.h"

namespace {

using NameFunction = const char* (*)();
using ExecFunction = void (*)(void*);

const QString kMarkerName = QStringLiteral("plugin-running");
const QString kPutAsideName = QStringLiteral("plugins-put-aside.txt");

// The text belongs to the library and is gone after dlclose, so it is copied while the library is
// loaded; null becomes an empty string.
std::string Copy(const char* text) {
    return text != nullptr ? std::string(text) : std::string();
}

// Folder and name are joined as they stand, so program_dir has to end with a slash; SharedLibrary
// loads nothing unless the result also starts with one.
std::string FullPath(const WindowParts& window, const QString& name) {
    return QFile::encodeName(window.program_dir + name).toStdString();
}

// A caption as long as a paragraph made the menu as wide as the screen: it is shortened with an
// ellipsis, and the whole of it is the item's tool tip.
constexpr int kCaptionCharacters = 60;

// The limit is a width in pixels, not a count of letters: with an average character width of 8 it
// is 480 pixels, so a caption of narrow letters may keep more than 60 of them.
QAction* AddPluginItem(QMenu& menu, const QString& caption) {
    const QString shown = menu.fontMetrics().elidedText(
        caption, Qt::ElideRight, menu.fontMetrics().averageCharWidth() * kCaptionCharacters);
    QAction* item = menu.addAction(shown);
    if (shown != caption) {
        item->setToolTip(caption);
        menu.setToolTipsVisible(true);
    }
    return item;
}

QString Skipped(int count) {
    return QStringLiteral(
               "Не загружено модулей: %1 (чужие, скрытые или доступные для записи другим)")
        .arg(count);
}

QString PutAsideText(const QString& library, const QString& call, const QString& list) {
    return QStringLiteral(
               "Модуль \"%1\" аварийно завершил работу редактора (вызов %2) и больше не "
               "загружается. Чтобы вернуть его, удалите строку с его именем из файла \"%3\".")
        .arg(library, call, list);
}

// Names the library and the call that is running, for as long as it runs: what a crash inside
// it leaves behind for the next start.
class RunningMarker {
public:
    RunningMarker(QString path, std::string library)
        : path_(std::move(path)), library_(std::move(library)) {}
    // Runs on a normal return and when an exception unwinds the caller, so neither counts as a
    // crash. A process that ends inside the call never gets here and leaves the file behind.
    ~RunningMarker() {
        if (!path_.isEmpty()) {
            QFile::remove(path_);
        }
    }
    RunningMarker(const RunningMarker&) = delete;
    RunningMarker& operator=(const RunningMarker&) = delete;

    // The library's path comes first and the call second; PutAsideCrashed reads them back by these
    // positions. An empty path turns the marker off.
    void Enter(const char* call) {
        if (!path_.isEmpty()) {
            platform::WriteNote(QFile::encodeName(path_).toStdString(),
                                library_ + "\n" + call + "\n");
        }
    }

private:
    QString path_;
    std::string library_;
};

}  // namespace

QString TPluginHost::MarkerPath() const {
    return data_dir_.isEmpty() ? QString() : data_dir_ + '/' + kMarkerName;
}

QString TPluginHost::PutAsidePath() const {
    return data_dir_ + '/' + kPutAsideName;
}

// Loads the list of earlier starts first, then adds the library named by a leftover marker, so
// that ScanPlugins can pass over both. Without a data folder there is neither list nor marker.
void TPluginHost::PutAsideCrashed() {
    if (data_dir_.isEmpty()) {
        return;
    }
    const QString list = PutAsidePath();
    if (QFile::exists(list)) {
        const std::string bytes = ReadWholeFile(list, kOwnFileLimit);
        for (const QByteArray& line : QByteArray::fromStdString(bytes).split('\n')) {
            if (!line.isEmpty()) {
                put_aside_.append(QFile::decodeName(line));
            }
        }
    }
    const QString marker = MarkerPath();
    if (!QFile::exists(marker)) {
        return;
    }
    const QList<QByteArray> lines =
        QByteArray::fromStdString(ReadWholeFile(marker, kOwnFileLimit)).split('\n');
    // Removed before the list is written and the message shown, so one crash is handled once even
    // if a later step fails.
    QFile::remove(marker);
    const QString library = QFile::decodeName(lines.value(0));
    if (library.isEmpty() || put_aside_.contains(library)) {
        return;
    }
    put_aside_.append(library);
    std::string joined;
    for (const QString& entry : std::as_const(put_aside_)) {
        joined += QFile::encodeName(entry).toStdString() + "\n";
    }
    WritePrivateFile(list, joined);
    window_.dialogs.Message(PutAsideText(library, QString::fromLatin1(lines.value(1)), list),
                            texts::kMessageCaption, MessageIcon::Warning, MessageButtons::Ok);
}

void TPluginHost::ScanPlugins() {
    RunGuarded([this] {
        platform::MakePrivateDirectory(QFile::encodeName(data_dir_).toStdString());
        PutAsideCrashed();
    });
    const bool directory_trusted =
        platform::TrustOf(QFile::encodeName(window_.program_dir).toStdString()) ==
        platform::Trust::Trusted;
    int skipped = 0;
    // Every kind of entry, in the order of the directory itself.
    QDirIterator entries(window_.program_dir, {QStringLiteral("*.so")},
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        entries.next();
        const QString name = entries.fileName();
        const std::string path = FullPath(window_, name);
        // The path takes the same trip through bytes and back as the entries of the list, so the
        // two compare equal. This test comes before the count, so a library put aside is not
        // reported as skipped.
        if (put_aside_.contains(QFile::decodeName(QByteArray::fromStdString(path)))) {
            continue;
        }
        if (!directory_trusted || name.startsWith('.') ||
            platform::TrustOf(path) != platform::Trust::Trusted) {
            ++skipped;
            continue;
        }
        RegisterPlugin(name);
    }
    skipped_ = skipped;
}

void TPluginHost::ReportSkipped() {
    if (skipped_ > 0) {
        window_.status_bar.ShowForAWhile(1, Skipped(skipped_));
    }
}

// Loads the library just long enough to ask for its caption. One that cannot be loaded gets no
// menu item; one without PluginName gets an item with an empty caption.
void TPluginHost::RegisterPlugin(const QString& name) {
    const std::string path = FullPath(window_, name);
    RunningMarker marker(MarkerPath(), path);
    marker.Enter("dlopen");
    platform::SharedLibrary library(path);
    if (!library.IsLoaded()) {
        return;
    }
    std::string caption;
    if (auto plugin_name = reinterpret_cast<NameFunction>(library.Symbol("PluginName"))) {
        marker.Enter("PluginName");
        caption = Copy(plugin_name());
    }
    // Appended together with the menu item below, and not before the load has succeeded: PLUGClick
    // uses the item's position in the menu as the index here, so another entry placed ahead of the
    // plug-ins would shift every click to the wrong library.
    paths_.append(name);
    // Unloading runs the library's own cleanup code, which can crash too, so it is marked like a
    // call.
    marker.Enter("dlclose");
    library.Unload();
    QAction* item = AddPluginItem(plugin_menu_, FromAnsi(caption));
    QObject::connect(item, &QAction::triggered, window_.window,
                     [this, item] { RunGuarded([&] { PLUGClick(item); }); });
}

void TPluginHost::PLUGClick(QAction* sender) {
    const qsizetype index = plugin_menu_.actions().indexOf(sender);
    if (index < 0 || index >= paths_.size()) {
        return;
    }
    const std::string path = FullPath(window_, paths_[index]);
    RunningMarker marker(MarkerPath(), path);
    marker.Enter("dlopen");
    platform::SharedLibrary library(path);
    if (!library.IsLoaded()) {
        return;
    }
    auto exec = reinterpret_cast<ExecFunction>(library.Symbol("PluginExec"));
    auto type = reinterpret_cast<NameFunction>(library.Symbol("PluginType"));
    const std::array<std::pair<const char*, void*>, 6> objects = {{
        {"FORM", window_.window},
        {"MEMO", &window_.editor},
        {"MENU", &main_menu_},
        {"AMENU", &menu_bar_},
        {"AMAN", &window_.actions},
        {"NIL", nullptr},
    }};
    // PluginType is asked again for each row until its answer matches: "MENU" is the third row, so
    // it is called three times and PluginExec then gets the main menu. "NIL" runs PluginExec with
    // null, while an unknown answer uses up all six rows and runs nothing.
    for (const auto& [answer, object] : objects) {
        if (type == nullptr) {
            break;
        }
        marker.Enter("PluginType");
        if (Copy(type()) == answer) {
            if (exec != nullptr) {
                // A call that throws leaves the library loaded: its code may still be on the way
                // out of the error box's handler.
                const PluginCallScope scope(window_);
                marker.Enter("PluginExec");
                // The pointer carries no type, so the plug-in must treat it as the kind of object
                // its answer named; changing what a row points to breaks existing plug-ins.
                exec(object);
            }
            break;
        }
    }
    marker.Enter("dlclose");
    library.Unload();
}
