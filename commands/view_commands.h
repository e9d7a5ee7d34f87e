#pragma once

#include <QPalette>
#include <memory>

#include "ui/on_first_use.h"
#include "ui/timers.h"
#include "ui/window_parts.h"

class QMenuBar;
class QStyle;
class QToolBar;
class TGString;

// The looks of the bars and the menu shadow, automatic scrolling, the three signs, the repeated
// enclose key, and the entries for printing and the about box.
class TViewCommands {
public:
    // Besides the window's parts it restyles the menu bar and the tool bar, and repeats the
    // enclose dialog `gstring`, made when first asked for.
    TViewCommands(const WindowParts& window, Timers& timers, QMenuBar& menu_bar, QToolBar& tool_bar,
                  OnFirstUse<TGString>& gstring);

    void Connect();

    void StyleXPExecute();
    void STYLESTRExecute();
    void MMAnimatetrueExecute();
    void MMAnimExecute();
    void HUUExecute();
    void Timer1Timer();
    void SimvolExecute();
    void SimasExecute();
    void SimozExecute();
    void Redo11Click();

    // The auto-scroll timer: one line down each tick while it runs.
    std::unique_ptr<Timer> Timer1;

    // The menu bar's drop-down menus: whether they cast a shadow and whether they open animated.
    bool MenuShadows() const { return shadows_; }
    bool MenuAnimated() const { return animated_; }

private:
    void SetBarLook(QStyle* style, const QPalette& palette);
    void SetMenuLook(bool shadows, bool animated);

    WindowParts window_;
    QMenuBar& menu_bar_;
    QToolBar& tool_bar_;
    OnFirstUse<TGString>& gstring_;
    QStyle* xp_style_ = nullptr;
    QPalette xp_palette_;
    QStyle* standard_style_ = nullptr;
    bool shadows_ = false;
    bool animated_ = false;
};
