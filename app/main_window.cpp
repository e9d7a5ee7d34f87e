#include "app/main_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QStyle>
#include <QStyleFactory>
#include <QToolBar>
#include <QUrl>

#include "app/action_manager.h"
#include "app/color_number.h"
#include "app/documents.h"
#include "app/editor_events.h"
#include "app/exception_guard.h"
#include "app/qt_dialogs.h"
#include "app/recent_list.h"
#include "app/rich_edit.h"
#include "app/status_bar.h"
#include "app/texts.h"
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
#include "html/highlight_driver.h"
#include "html/preview_commands.h"
#include "html/snippet_commands.h"
#include "options/options_dialog.h"
#include "platform/process_start.h"
#include "plugins/plugin_host.h"

// The bundled pictures and texts live in a static library: their registration must be pulled in.
static void InitResources() {
    Q_INIT_RESOURCE(resources);
}

namespace {

const QString kSection = QStringLiteral("Editor");

// The bars' colour map of the "XP Style" look.
void ApplyBarColours(QWidget* bar, QStyle* style) {
    bar->setStyle(style);
    QPalette palette = bar->palette();
    const QColor bar_colour(247, 246, 238);
    palette.setColor(QPalette::Window, bar_colour);
    palette.setColor(QPalette::Button, bar_colour);
    bar->setPalette(palette);
    bar->setAutoFillBackground(true);
}

}  // namespace

TForm1::TForm1(const StartOptions& options) {
    InitResources();
    if (options.dialogs == nullptr) {
        own_dialogs_ = std::make_unique<QtDialogs>(this);
        dialogs_ = own_dialogs_.get();
    } else {
        dialogs_ = options.dialogs;
    }
    BuildWindow();
    CreateHandlers(options);
    FormCreate(options);
}

TForm1::~TForm1() {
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
    ApplyBarColours(ActionMainMenuBar1, bar_style);
    setMenuBar(ActionMainMenuBar1);

    ActionToolBar1 = new QToolBar(this);
    ActionToolBar1->setObjectName(QStringLiteral("ActionToolBar1"));
    ActionToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ActionToolBar1->setMovable(false);
    ActionToolBar1->setFloatable(false);
    ActionToolBar1->toggleViewAction()->setVisible(false);
    ActionManager1->FillToolBar(ActionToolBar1);
    ApplyBarColours(ActionToolBar1, bar_style);
    addToolBar(ActionToolBar1);
    setContextMenuPolicy(Qt::NoContextMenu);

    Memo1 = new TRichEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    setCentralWidget(Memo1);

    PopupMenu2 = new QMenu(Memo1);
    ActionManager1->FillMenu(PopupMenu2, actions::EditorPopup());
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Memo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu2->popup(Memo1->viewport()->mapToGlobal(pos)); });

    StatusBar1 = new TStatusBar(this);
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

    FindDialog1 = new TFindDialog(this);
    ReplaceDialog1 = new TReplaceDialog(this);
}

void TForm1::FormCreate(const StartOptions& options) {
    HtmlHighlightOn = false;
    RecentFiles.clear();
    HiddenKeyIndex = 1;
    SetExceptionHandler([this] { MyExcept(); });
    RunGuarded([&] {
        ProgramDir = options.program_dir;
        Settings = std::make_unique<SettingsStore>(ProgramDir + "main.ini");
        PluginPaths.clear();
        plugins_->ScanPlugins();
        ApplySettings();
        // A settings file that cannot be read gave the defaults above; say so once.
        RunGuarded([&] { Settings->ThrowIfUnreadable(); });
        accept_drops_ = true;
        setAcceptDrops(true);
        RunGuarded([&] {
            if (!options.command_line_file.isEmpty()) {
                documents_->OpenCommandLineFile(options.command_line_file);
            } else {
                StatusBar1->SetPanelText(1, texts::kNewDocument);
                CurrentFileName.clear();
                DocumentModified = false;
            }
        });
        recent_->LoadAtStartUp();
    });
}

void TForm1::ApplySettings() {
    HtmlHighlightOn = Settings->ReadBool(kSection, "HTMLHight", false);
    ActionManager1->Action("HTMLHight")
        ->setChecked(Settings->ReadBool(kSection, "HTMLHight", false));
    ActionToolBar1->setVisible(Settings->ReadBool(kSection, "ShowPanel", true));
    StatusBar1->setVisible(Settings->ReadBool(kSection, "ShowStatus", true));
    const int top = Settings->ReadInteger(kSection, "EdTOP", 115);
    const int left = Settings->ReadInteger(kSection, "EdLEFT", 200);
    const int height = Settings->ReadInteger(kSection, "EdHeight", 540);
    const int width = Settings->ReadInteger(kSection, "EdWidth", 805);
    move(left, top);
    resize(width, height);
    SetAlphaBlend(Settings->ReadBool(kSection, "AlphaBlend", false));
    SetAlphaBlendValue(Settings->ReadInteger(kSection, "AlphaBlendValue", 210));
    const bool wrap = Settings->ReadBool(kSection, "WordWrap", true);
    Memo1->SetWordWrap(wrap);
    ActionManager1->Action("WordWrap")->setChecked(Settings->ReadBool(kSection, "WordWrap", true));
    Memo1->SetScrollBars(wrap ? TRichEdit::TScrollStyle::Vertical : TRichEdit::TScrollStyle::Both);
    Memo1->SetColor(FromColorNumber(Settings->ReadInteger(kSection, "Color", 0xFFFFFF)));
    QFont font = Memo1->font();
    font.setFamily(Settings->ReadString(kSection, "FontName", QStringLiteral("MS Sans Serif")));
    font.setPointSize(Settings->ReadInteger(kSection, "FontSize", 12));
    Memo1->setFont(font);
    Memo1->SetFontColor(FromColorNumber(Settings->ReadInteger(kSection, "TextColor", 0)));
    font.setBold(false);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    switch (Settings->ReadInteger(kSection, "TextStyle", -1) & 0xFF) {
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
}

void TForm1::CreateHandlers(const StartOptions& options) {
    documents_ = std::make_unique<TDocuments>(*this);
    recent_ = std::make_unique<TRecentList>(*this);
    editor_events_ = std::make_unique<TEditorEvents>(*this);
    const Clock* clock = options.clock;
    if (clock == nullptr) {
        own_clock_ = std::make_unique<SystemClock>();
        clock = own_clock_.get();
    }
    transform_commands_ = std::make_unique<TTransformCommands>(*this, *clock);
    highlighting_ = std::make_unique<THtmlHighlighting>(*this);
    editing_commands_ = std::make_unique<TEditingCommands>(*this);
    plugins_ = std::make_unique<TPluginHost>(*this);
    repair_commands_ = std::make_unique<TRepairCommands>(*this);
    search_commands_ = std::make_unique<TSearchCommands>(*this);
    view_commands_ = std::make_unique<TViewCommands>(*this);
    program_commands_ = std::make_unique<TProgramCommands>(
        *this, options.programs != nullptr ? *options.programs : platform::SystemPrograms());
    html_snippets_ = std::make_unique<THtmlSnippets>(*this);
    browser_preview_ =
        std::make_unique<TBrowserPreview>(*this, options.data_dirs, options.open_with_shell);
    ConnectActions();
}

void TForm1::ConnectActions() {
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
    html_snippets_->Connect();
    browser_preview_->Connect();
    Memo1->OnFilesDropped = [&d](const QStringList& files) {
        RunGuarded([&] { d.WMDropFiles(files); });
    };
}

void TForm1::CreateDialogs() {
    GString = new TGString(this);
    OTS = new TOTS(this);
    OPT = new TOPT(this);
    // "Настройка..." opens the options dialog modally ("Option1Click").
    ActionManager1->Connect("OPTIONS", [this] { OPT->exec(); });
}

void TForm1::SetAlphaBlend(bool on) {
    alpha_blend_ = on;
    setWindowOpacity(alpha_blend_ ? alpha_blend_value_ / 255.0 : 1.0);
}

void TForm1::SetAlphaBlendValue(int level) {
    alpha_blend_value_ = level & 0xFF;
    SetAlphaBlend(alpha_blend_);
}

void TForm1::FormShow() {
    ShowCaretPosition();
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!shown_) {
        shown_ = true;
        RunGuarded([this] {
            FormShow();
            Memo1->SetFocus();
        });
    }
}

void TForm1::closeEvent(QCloseEvent* event) {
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
    Settings->WriteString(kSection, "FontName", Memo1->font().family());
    Settings->WriteInteger(kSection, "Color", ToColorNumber(Memo1->Color()));
    Settings->WriteInteger(kSection, "AlphaBlendValue", AlphaBlendValue());
    Settings->WriteBool(kSection, "WordWrap", Memo1->WordWrap());
    Settings->WriteBool(kSection, "AlphaBlend", AlphaBlend());
}

void TForm1::FormDestroy() {
    accept_drops_ = false;
    setAcceptDrops(false);
    Settings->WriteInteger(kSection, "EdHeight", height());
    Settings->WriteInteger(kSection, "EdWidth", width());
    Settings->WriteInteger(kSection, "EdTOP", pos().y());
    Settings->WriteInteger(kSection, "EdLEFT", pos().x());
    recent_->SaveAtExit();
}

void TForm1::MyExcept() {
    dialogs_->Message(texts::kErrorText, texts::kErrorCaption, MessageIcon::Error,
                      MessageButtons::Ok);
}

void TForm1::ShowCaretPosition() {
    LastSelStart = Memo1->SelStart();
    const int line = Memo1->LineFromChar(LastSelStart);
    const int line_start = Memo1->LineIndex(line);
    StatusBar1->SetPanelText(2, texts::CaretPosition(line + 1, LastSelStart - line_start + 1));
}

void TForm1::HighlightHTML() {
    highlighting_->HighlightHTML();
}

void TForm1::StatusBar1Resize() {
    StatusBar1->SetPanelWidth(1, StatusBar1->width() - 370);
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    if (accept_drops_ && event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    }
}

void TForm1::dropEvent(QDropEvent* event) {
    QStringList files;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) {
            files.append(url.toLocalFile());
        }
    }
    event->acceptProposedAction();
    RunGuarded([&] { documents_->WMDropFiles(files); });
}
