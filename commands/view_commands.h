#pragma once

#include <QPalette>
#include <memory>

#include "ui/timers.h"

class QStyle;
class TForm1;

// The looks of the bars and the menu shadow, automatic scrolling, the three signs, the repeated
// enclose key, and the entries for printing and the about box.
class TViewCommands {
public:
    TViewCommands(TForm1& form, Timers& timers);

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

    TForm1& form_;
    QStyle* xp_style_ = nullptr;
    QPalette xp_palette_;
    QStyle* standard_style_ = nullptr;
    bool shadows_ = false;
    bool animated_ = false;
};
