/*
 * Builds the main window and joins its editor, bars and menus to the handler objects that do the
 * work. Construction runs in a fixed order: widgets first, then the WindowParts bundle that refers
 * to them, then the handlers that take that bundle, and last the start-up step that applies the
 * settings and opens a document. After that, control comes in through actions, drops and window
 * events, which are passed on to the handlers, often inside RunGuarded so that a failure ends in
 * MyExcept. Settings read at start-up are written back when the window closes.
 */
#include "app/main_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include "app/documents.h"
#include "app/editor_events.h"
#include "app/error_reason.h"
#include "app/format_commands.h"
#include "app/loading_document.h"
#include "app/recent_list.h"
#include "app/recovery.h"
#include "app/spell_check.h"
#include "app/window_geometry.h"
#include "commands/date_stamps.h"
#include "commands/editing_commands.h"
#include "commands/find_dialog.h"
#include "commands/gstring_dialog.h"
#include "commands/ots_dialog.h"
#include "commands/program_commands.h"
#include "commands/repair_commands.h"
#include "commands/replace_dialog.h"
#include "commands/search_commands.h"
#include "commands/transform_commands.h"
#include "commands/view_commands.h"
#include "editor/rich_edit.h"
#include "html_commands/highlight_driver.h"
#include "html_commands/preview_commands.h"
#include "html_commands/snippet_commands.h"
#include "options/options_dialog.h"
#include "platform/process_start.h"
#include "plugins/plugin_host.h"
#include "ui/action_manager.h"
#include "ui/color_number.h"
#include "ui/document_state.h"
#include "ui/exception_guard.h"
#include "ui/qt_dialogs.h"
#include "ui/status_bar.h"
#include "ui/texts.h"
#include "ui/timers.h"

// The bundled pictures and texts live in a static library: their registration must be pulled in.
static void InitResources() {
    // The macro declares a function at the place where it is used, so it cannot stand inside a
    // namespace; that keeps this wrapper out of the unnamed one below.
    Q_INIT_RESOURCE(resources);
}

namespace {

// The bars' colour map of the "XP Style" look.
void ApplyBarColors(QWidget* bar, QStyle* style) {
    bar->setStyle(style);
    QPalette palette = bar->palette();
    const QColor bar_color(247, 246, 238);
    palette.setColor(QPalette::Window, bar_color);
    palette.setColor(QPalette::Button, bar_color);
    bar->setPalette(palette);
    // Without this Qt does not paint the palette's Window colour behind a child widget by itself.
    bar->setAutoFillBackground(true);
}

}  // namespace

// The three dialog factories are stored before parts_ exists. They may read it because they run on
// first use, so nothing may ask for GString, OTS or OPT until parts_ is made below. OPT gets the
// other two through functions for the same reason: opening the options does not by itself create
// them.
TForm1::TForm1(const StartOptions& options)
    : GString([this] { return new TGString(*parts_); }),
      OTS([this] { return new TOTS(*parts_); }),
      OPT([this] {
          return new TOPT(
              *parts_, *ActionToolBar1, [this]() -> TToolDialog& { return *GString; },
              [this]() -> TToolDialog& { return *OTS; });
      }) {
    InitResources();
    // The raw pointer is what the rest of the class uses. The owning pointer is filled only when
    // the object is made here, so a caller's dialogs are not deleted by the window and must
    // outlive it. Timers and the clock follow the same pattern.
    if (options.dialogs == nullptr) {
        own_dialogs_ = std::make_unique<QtDialogs>(this);
        dialogs_ = own_dialogs_.get();
    } else {
        dialogs_ = options.dialogs;
    }
    if (options.timers == nullptr) {
        own_timers_ = std::make_unique<QtTimers>();
        timers_ = own_timers_.get();
    } else {
        timers_ = options.timers;
    }
    document_ = new TDocumentState(this);
    ProgramDir = options.program_dir;
    // ProgramDir must end with a separator, since the file name is simply appended: "/x/" gives
    // "/x/main.ini", while "/x" would give "/xmain.ini".
    Settings = std::make_unique<SettingsStore>(ProgramDir + "main.ini");
    BuildWindow();
    // Dereferences the editor, the action manager and the status bar, so BuildWindow must have
    // run; CreateHandlers in turn dereferences parts_.
    parts_ = std::make_unique<WindowParts>(WindowParts{this, *Memo1, *dialogs_, *ActionManager1,
                                                       *Settings, *StatusBar1, *document_,
                                                       transparency_, ProgramDir});
    CreateHandlers(options);
    FormCreate(options);
}

TForm1::~TForm1() {
    // The installed handler captures this window, so it is removed before the members go; an
    // exception reported later would otherwise call into a destroyed object.
    SetExceptionHandler(nullptr);
}

void TForm1::BuildWindow() {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(texts::kCaption);
    setMinimumSize(410, 120);
    move(192, 114);
    resize(805, 540);

    ActionManager1 = new TActionManager(this);
    MainMenu1 = new QMenu(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    ActionManager1->FillHiddenMenu(MainMenu1);
    // A widget does not own a style set on it: the window does.
    QStyle* bar_style = QStyleFactory::create(QStringLiteral("Fusion"));
    bar_style->setParent(this);

    ActionMainMenuBar1 = new QMenuBar(this);
    ActionManager1->FillMenuBar(ActionMainMenuBar1);
    ApplyBarColors(ActionMainMenuBar1, bar_style);
    setMenuBar(ActionMainMenuBar1);

    ActionToolBar1 = new QToolBar(this);
    ActionToolBar1->setObjectName(QStringLiteral("ActionToolBar1"));
    ActionToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ActionToolBar1->setMovable(false);
    ActionToolBar1->setFloatable(false);
    // Together with NoContextMenu below, this keeps QMainWindow from offering its built-in
    // right-click menu, where the user could hide the bar without going through the program's own
    // setting.
    ActionToolBar1->toggleViewAction()->setVisible(false);
    ActionManager1->FillToolBar(ActionToolBar1);
    ApplyBarColors(ActionToolBar1, bar_style);
    addToolBar(ActionToolBar1);
    setContextMenuPolicy(Qt::NoContextMenu);

    Memo1 = new TRichEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    setCentralWidget(Memo1);

    PopupMenu2 = new QMenu(Memo1);
    ActionManager1->FillMenu(PopupMenu2, actions::EditorPopup());
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Memo1, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // Runs at the moment of the click, when CreateHandlers has long since set spell_check_.
        // The guard covers only the preparation, so a failure there does not keep the menu from
        // opening.
        RunGuarded([&] { spell_check_->PreparePopup(pos); });
        // A scroll area reports the position in its viewport's coordinates, so the viewport has to
        // do the mapping; the status bar below is a plain widget and maps its own.
        PopupMenu2->popup(Memo1->viewport()->mapToGlobal(pos));
    });

    StatusBar1 = new TStatusBar(*timers_, this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->SetPanelText(0, texts::kProductPanel);
    setStatusBar(StatusBar1);
    PopupMenu1 = new QMenu(StatusBar1);
    PlugIns1 = PopupMenu1->addMenu(texts::kPlugInsMenu);
    StatusBar1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(StatusBar1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(StatusBar1->mapToGlobal(pos)); });
    StatusBar1->OnResize = [this] { StatusBar1Resize(); };

    OpenDialog1.kind = FileDialogState::Kind::Open;
    OpenDialog1.title = QStringLiteral("Открытие документа...");
    OpenDialog1.filters = {
        {QStringLiteral("Файлы текста (*.txt)"), {"*.txt"}},
        {QStringLiteral("Все файлы текста"),
         {"*.txt", "*.bat", "*.html", "*.htm", "*.ini", "*.inf", "*.pas", "*.bas", "*.cfg",
          "*.cnt"}},
        {QStringLiteral("HTML-файлы"), {"*.html", "*.htm"}},
        {QStringLiteral("Все файлы (*.*)"), {"*"}},
    };
    SaveDialog1.kind = FileDialogState::Kind::Save;
    SaveDialog1.title = QStringLiteral("Сохранить как...");
    SaveDialog1.filters = {
        {QStringLiteral("Текст"), {"*.txt"}},
        {QStringLiteral("HTML"), {"*.html"}},
    };

    // Both search dialogs are made at once, unlike the ones made on first use, because
    // CreateHandlers binds references to them and ApplySettings sets their check boxes.
    FindDialog1 = new TFindDialog(this);
    ReplaceDialog1 = new TReplaceDialog(this);
}

void TForm1::FormCreate(const StartOptions& options) {
    RecentFiles.clear();
    HiddenKeyIndex = 1;
    // Has to precede the first RunGuarded, so that start-up failures are already shown in the
    // error box.
    SetExceptionHandler([this] { MyExcept(); });
    // The outer guard ends the whole start-up at the first failure that reaches it. The inner ones
    // contain a failure to their own step: a command-line file that cannot be opened still lets
    // the skipped plug-ins be reported and the recent list be loaded.
    RunGuarded([&] {
        PluginPaths.clear();
        plugins_->ScanPlugins();
        ApplySettings();
        spell_check_->ApplySettings();
        // A settings file that cannot be read gave the defaults above; say so once.
        RunGuarded([&] { Settings->ThrowIfUnreadable(); });
        accept_drops_ = true;
        setAcceptDrops(true);
        RunGuarded([&] {
            if (!options.command_line_file.isEmpty()) {
                documents_->OpenCommandLineFile(options.command_line_file, options.read_ahead);
            } else {
                // With no file given, the window starts on an untitled document: empty name, not
                // modified.
                StatusBar1->SetPanelText(1, texts::kNewDocument);
                document_->SetFileName(QString());
                document_->SetModified(false);
            }
        });
        plugins_->ReportSkipped();
        recent_->LoadAtStartUp();
    });
    // Offered over the window, once it is shown and holds the whole command-line file.
    QTimer::singleShot(0, this, [this] {
        // The callback runs straight from the event loop, through which an exception must not
        // pass.
        RunGuarded([this] {
            documents_->Loading().AfterLoading([this] { documents_->Recovery().OfferAtStartUp(); });
        });
    });
}

void TForm1::ApplySettings() {
    highlighting_->Restore(Settings->Read(setting::kHtmlHighlight));
    ActionToolBar1->setVisible(Settings->Read(setting::kShowPanel));
    StatusBar1->setVisible(Settings->Read(setting::kShowStatus));
    const int top = Settings->Read(setting::kWindowTop);
    const int left = Settings->Read(setting::kWindowLeft);
    const int height = Settings->Read(setting::kWindowHeight);
    const int width = Settings->Read(setting::kWindowWidth);
    // The saved place may no longer fit the screens in use, so it is clamped before the window
    // moves there. The settings' fallback width and height go along as the default size.
    const QRect place =
        ClampToScreens(left, top, width, height,
                       {setting::kWindowWidth.fallback, setting::kWindowHeight.fallback});
    move(place.topLeft());
    resize(place.size());
    SetAlphaBlend(Settings->Read(setting::kAlphaBlend));
    SetAlphaBlendValue(Settings->Read(setting::kAlphaLevel));
    const bool wrap = Settings->Read(setting::kWordWrap);
    Memo1->SetWordWrap(wrap);
    ActionManager1->Action("WordWrap")->setChecked(Settings->Read(setting::kWordWrap));
    // Wrapped lines do not run past the right edge, so the horizontal bar is offered only without
    // wrapping.
    Memo1->SetScrollBars(wrap ? TRichEdit::TScrollStyle::Vertical : TRichEdit::TScrollStyle::Both);
    Memo1->SetColor(FromColorNumber(Settings->Read(setting::kBackColor)));
    QFont font = Memo1->font();
    font.setFamily(Settings->Read(setting::kFontName));
    font.setPointSize(Settings->Read(setting::kFontSize));
    Memo1->setFont(font);
    Memo1->SetFontColor(FromColorNumber(Settings->Read(setting::kTextColor)));
    // The font was copied from the editor and may carry a style already, so all four are cleared
    // before at most one is set.
    font.setBold(false);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    // Only the low byte counts, and it picks a single style, not a set of flags: 258 & 0xFF is 2,
    // which underlines, while 255 matches no case and leaves the text plain.
    switch (Settings->Read(setting::kTextStyle) & 0xFF) {
        case 0:
            font.setBold(true);
            break;
        case 1:
            font.setItalic(true);
            break;
        case 2:
            font.setUnderline(true);
            break;
        case 3:
            font.setStrikeOut(true);
            break;
        default:
            break;
    }
    Memo1->setFont(font);
    // The cast gives both list elements one type, without which the braced list would not compile.
    // Each dialog has its own boxes, so both start from the same saved values.
    for (TFindDialog* dialog : {FindDialog1, static_cast<TFindDialog*>(ReplaceDialog1)}) {
        dialog->RegexBox->setChecked(Settings->Read(setting::kSearchRegex));
        dialog->YoBox->setChecked(Settings->Read(setting::kSearchYoIsYe));
    }
}

void TForm1::CreateHandlers(const StartOptions& options) {
    // An empty user data directory must stay empty here; appending to it would give "/recovery", a
    // folder at the root of the file system.
    documents_ = std::make_unique<TDocuments>(
        *parts_, OpenDialog1, SaveDialog1,
        options.user_data_dir.isEmpty() ? QString() : options.user_data_dir + "/recovery");
    recent_ = std::make_unique<TRecentList>(*parts_, RecentFiles, *documents_);
    format_commands_ =
        std::make_unique<TFormatCommands>(*parts_, *documents_, [this] { ShowCaretPosition(); });
    // Closes a cycle: the recent list and the format commands need the documents object in their
    // constructors, while it needs them too. It therefore gets them afterwards, and must not be
    // used for real work before this call.
    documents_->Connect(*recent_, *format_commands_);
    editor_events_ = std::make_unique<TEditorEvents>(
        *parts_, LastSelStart, HiddenKeyIndex,
        [this] {
            // highlighting_ is still null when this callback is stored and is set further down.
            // The member is looked up on each call, so the callback must not run until then.
            if (highlighting_->On()) {
                HighlightHTML();
            }
        },
        [this] { ShowCaretPosition(); });
    const Clock* clock = options.clock;
    if (clock == nullptr) {
        own_clock_ = std::make_unique<SystemClock>();
        clock = own_clock_.get();
    }
    const WindowParts& parts = *parts_;
    // GString and OTS are passed as their on-first-use holders, not dereferenced, so making the
    // handlers does not create the dialogs.
    transform_commands_ = std::make_unique<TTransformCommands>(parts, *clock, GString, OTS);
    highlighting_ = std::make_unique<THtmlHighlighting>(parts);
    editing_commands_ = std::make_unique<TEditingCommands>(parts);
    plugins_ = std::make_unique<TPluginHost>(parts, *PlugIns1, PluginPaths, *MainMenu1,
                                             *ActionMainMenuBar1, options.user_data_dir);
    repair_commands_ = std::make_unique<TRepairCommands>(parts);
    search_commands_ =
        std::make_unique<TSearchCommands>(parts, *FindDialog1, *ReplaceDialog1, LastSelStart);
    view_commands_ = std::make_unique<TViewCommands>(parts, *timers_, *ActionMainMenuBar1,
                                                     *ActionToolBar1, GString);
    program_commands_ = std::make_unique<TProgramCommands>(
        parts, options.programs != nullptr ? *options.programs : platform::SystemPrograms());
    html_snippets_ = std::make_unique<THtmlSnippets>(parts);
    browser_preview_ =
        std::make_unique<TBrowserPreview>(parts, options.data_dirs, options.open_with_shell);
    spell_check_ = std::make_unique<TSpellCheck>(parts, *PopupMenu2, options.dictionary_dirs,
                                                 options.user_data_dir);
    // Comes last because it dereferences the handlers made above to attach their actions.
    ConnectActions();
}

void TForm1::ConnectActions() {
    // Capturing d by reference binds to the object itself, not to this local name, so the lambdas
    // stay valid after the function returns, for as long as documents_ keeps the same object.
    TDocuments& d = *documents_;
    ActionManager1->Connect("Create", [&d] { d.CreateExecute(); });
    ActionManager1->Connect("Openq", [&d] { d.Open1Click(); });
    ActionManager1->Connect("Save", [&d] { d.Save1Click(); });
    ActionManager1->Connect("SaveAs", [&d] { d.SaveAs1Click(); });
    ActionManager1->Connect("SaveSelT", [&d] { d.SVT1Click(); });
    ActionManager1->Connect("PaseFromFile", [&d] { d.TextFromFileClick(); });
    ActionManager1->Connect("Exit", [&d] { d.Quit1Click(); });
    ActionManager1->ConnectHidden("ViewText1", [&d] { d.ViewText1Click(); });
    ActionManager1->ConnectHidden("FullInfo1", [&d] { d.FullInfo1Click(); });
    ActionManager1->ConnectHidden("SetAttrRO1", [&d] { d.SetAttrRO1Click(); });
    transform_commands_->Connect();
    repair_commands_->Connect();
    editing_commands_->Connect();
    search_commands_->Connect();
    view_commands_->Connect();
    program_commands_->Connect();
    ActionManager1->Connect("HTMLHight", [this] { highlighting_->HTMLHightExecute(); });
    ActionManager1->Connect("SpellCheck", [this] { spell_check_->SpellCheckExecute(); });
    html_snippets_->Connect();
    browser_preview_->Connect();
    // "Настройка..." opens the options dialog modally ("Option1Click").
    ActionManager1->Connect("OPTIONS", [this] { OPT->exec(); });
    // Files dropped on the editor take the same route as those that reach the window's dropEvent.
    Memo1->OnFilesDropped = [&d](const QStringList& files) {
        RunGuarded([&] { d.WMDropFiles(files); });
    };
}

void TForm1::FormShow() {
    ShowCaretPosition();
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Qt sends a show event each time the window is shown again, so the flag limits the first-time
    // work to one run.
    if (!shown_) {
        shown_ = true;
        RunGuarded([this] {
            FormShow();
            Memo1->SetFocus();
        });
    }
}

void TForm1::closeEvent(QCloseEvent* event) {
    // Starts as a refusal: if the query throws, the value stays false and the window remains open
    // with its text. A failure in FormClose, by contrast, does not stop the closing.
    bool can_close = false;
    RunGuarded([&] { can_close = documents_->FormCloseQuery(); });
    if (!can_close) {
        event->ignore();
        return;
    }
    RunGuarded([this] { FormClose(); });
    event->accept();
    QCoreApplication::quit();
}

void TForm1::FormClose() {
    Settings->Write(setting::kFontName, Memo1->font().family());
    // Stored as a number that ApplySettings turns back with FromColorNumber, so the two
    // conversions must stay inverse to each other.
    Settings->Write(setting::kBackColor, ToColorNumber(Memo1->Color()));
    Settings->Write(setting::kAlphaLevel, AlphaBlendValue());
    Settings->Write(setting::kWordWrap, Memo1->WordWrap());
    Settings->Write(setting::kAlphaBlend, AlphaBlend());
}

void TForm1::FormDestroy() {
    accept_drops_ = false;
    setAcceptDrops(false);
    Settings->Write(setting::kWindowHeight, height());
    Settings->Write(setting::kWindowWidth, width());
    // pos() includes the window frame, as move() expects, while width() and height() leave it out,
    // as resize() expects. Mixing in geometry() here would shift the window by its frame at every
    // start.
    Settings->Write(setting::kWindowTop, pos().y());
    Settings->Write(setting::kWindowLeft, pos().x());
    recent_->SaveAtExit();
}

void TForm1::MyExcept() {
    // Yields the exception only while it is being handled, so this method has to be called from
    // within the handling. An empty reason leaves just the fixed text.
    const QString reason = ErrorReason(std::current_exception());
    dialogs_->Message(reason.isEmpty() ? texts::kErrorText : texts::kErrorText + '\n' + reason,
                      texts::kErrorCaption, MessageIcon::Error, MessageButtons::Ok);
}

void TForm1::ShowCaretPosition() {
    // Also refreshes the shared caret offset that the editor events and the search commands are
    // constructed with.
    LastSelStart = Memo1->SelStart();
    const int line = Memo1->LineFromChar(LastSelStart);
    const int line_start = Memo1->LineIndex(line);
    StatusBar1->SetPanelText(2, texts::CaretPosition(line + 1, LastSelStart - line_start + 1));
}

void TForm1::HighlightHTML() {
    highlighting_->HighlightHTML();
}

bool TForm1::HtmlHighlightOn() const {
    return highlighting_->On();
}

void TForm1::StatusBar1Resize() {
    // The middle panel takes what the fixed 370 pixels leave: 435 at the initial width of 805, and
    // 40 at the minimum of 410.
    StatusBar1->SetPanelWidth(1, StatusBar1->width() - 370);
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    // Qt delivers the drop only if the drag was accepted on entry.
    if (accept_drops_ && event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    }
}

void TForm1::dropEvent(QDropEvent* event) {
    QStringList files;
    for (const QUrl& url : event->mimeData()->urls()) {
        // Web addresses are left out, so a mixed drop opens just its local files, and one without
        // local files passes on an empty list.
        if (url.isLocalFile()) {
            files.append(url.toLocalFile());
        }
    }
    event->acceptProposedAction();
    RunGuarded([&] { documents_->WMDropFiles(files); });
}
