/*
 * Turns a switch and a level into the window's opacity.
 */
#include "ui/transparency.h"

#include <QWidget>

void TTransparency::SetOn(bool on) {
    on_ = on;
    window_.setWindowOpacity(on_ ? level_ / 255.0 : 1.0);
}

void TTransparency::SetLevel(int level) {
    // 300 is kept as 44.
    level_ = level & 0xFF;
    SetOn(on_);
}
