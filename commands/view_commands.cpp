#include "commands/view_commands.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QStyleFactory>
#include <QToolBar>
#include <string>

#include "commands/about_box.h"
#include "commands/gstring_dialog.h"
#include "commands/print_command.h"
#include "editor/rich_edit.h"
#include "ui/action_manager.h"
#include "ui/ansi.h"
#include "ui/dialogs.h"
#include "ui/exception_guard.h"

namespace {

constexpr int kAutoScrollInterval = 2700;  // ms

// The three signs in the editor's code page, Windows-1251.
constexpr char kCopyright[] = "\xA9";
constexpr char kRegistered[] = "\xAE";
constexpr char kTradeMark[] = "\x99";

// Whether menus open animated on this desktop before the program changes it: the "default"
// animation. Read once, as the setting is the application's.
bool PlatformAnimatesMenus() {
    static const bool animates = QApplication::isEffectEnabled(Qt::UI_AnimateMenu);
    return animates;
}

}  // namespace

TViewCommands::TViewCommands(const WindowParts& window, Timers& timers, QMenuBar& menu_bar,
                             QToolBar& tool_bar, OnFirstUse<TGString>& gstring)
    : window_(window), menu_bar_(menu_bar), tool_bar_(tool_bar), gstring_(gstring) {
    // The window built its bars in the "XP Style" look; this keeps that look to return to.
    xp_style_ = menu_bar_.style();
    xp_palette_ = menu_bar_.palette();
    standard_style_ = QStyleFactory::create(QStringLiteral("Windows"));
    standard_style_->setParent(window_.window);
    Timer1 =
        timers.Make(kAutoScrollInterval, false, [this] { RunGuarded([this] { Timer1Timer(); }); });
    // The window starts with the menu shadows off and the desktop's own menu animation.
    SetMenuLook(false, PlatformAnimatesMenus());
}

void TViewCommands::Connect() {
    TActionManager& actions = window_.actions;
    actions.Connect("StyleXP", [this] { StyleXPExecute(); });
    actions.Connect("STYLESTR", [this] { STYLESTRExecute(); });
    actions.Connect("MMAnimatetrue", [this] { MMAnimatetrueExecute(); });
    actions.Connect("MMAnim", [this] { MMAnimExecute(); });
    actions.Connect("HUU", [this] { HUUExecute(); });
    actions.Connect("Simvol", [this] { SimvolExecute(); });
    actions.Connect("Simas", [this] { SimasExecute(); });
    actions.Connect("Simoz", [this] { SimozExecute(); });
    actions.ConnectHidden("Redo11", [this] { Redo11Click(); });
    actions.Connect("PrintText", [this] { PrintTextExecute(window_); });
    actions.Connect("PrintPreview", [this] { PrintPreviewExecute(window_); });
    actions.Connect("AboutPrgrm", [this] { AboutClick(window_.dialogs); });
}

void TViewCommands::SetBarLook(QStyle* style, const QPalette& palette) {
    for (QWidget* bar : {static_cast<QWidget*>(&menu_bar_), static_cast<QWidget*>(&tool_bar_)}) {
        bar->setStyle(style);
        bar->setPalette(palette);
    }
    // Drop-down menus are windows of their own: a style set on the bar does not reach them.
    for (QMenu* menu : menu_bar_.findChildren<QMenu*>()) {
        menu->setStyle(style);
    }
}

void TViewCommands::SetMenuLook(bool shadows, bool animated) {
    shadows_ = shadows;
    animated_ = animated;
    for (QMenu* menu : menu_bar_.findChildren<QMenu*>()) {
        menu->setWindowFlag(Qt::NoDropShadowWindowHint, !shadows);
    }
    QApplication::setEffectEnabled(Qt::UI_AnimateMenu, animated);
}

void TViewCommands::StyleXPExecute() {
    SetBarLook(xp_style_, xp_palette_);
    SetMenuLook(true, PlatformAnimatesMenus());
    window_.actions.Action("StyleXP")->setChecked(true);
    window_.actions.Action("STYLESTR")->setChecked(false);
}

void TViewCommands::STYLESTRExecute() {
    SetBarLook(standard_style_, standard_style_->standardPalette());
    SetMenuLook(false, false);
    window_.actions.Action("StyleXP")->setChecked(false);
    window_.actions.Action("STYLESTR")->setChecked(true);
}

void TViewCommands::MMAnimatetrueExecute() {
    SetMenuLook(true, PlatformAnimatesMenus());
}

void TViewCommands::MMAnimExecute() {
    SetMenuLook(false, false);
}

void TViewCommands::HUUExecute() {
    if (Timer1->Running()) {
        Timer1->Stop();
    } else {
        Timer1->Start();
    }
}

void TViewCommands::Timer1Timer() {
    window_.editor.LineScroll(1);
}

void TViewCommands::SimvolExecute() {
    window_.editor.SetSelText(kCopyright);
}

void TViewCommands::SimasExecute() {
    window_.editor.SetSelText(kRegistered);
}

void TViewCommands::SimozExecute() {
    window_.editor.SetSelText(kTradeMark);
}

void TViewCommands::Redo11Click() {
    // The enclose dialog's fields as last typed, without the blank its own OK button adds.
    TRichEdit& memo = window_.editor;
    memo.SetSelText(ToAnsi(gstring_->Edit1->text()) + memo.SelText() +
                    ToAnsi(gstring_->Edit2->text()));
}
