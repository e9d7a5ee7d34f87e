/*
 * Compares the look of the bar now with the look at its last paint, and asks for a repaint only
 * when they differ. Slider changes go through that comparison unless a Hold is alive, in which
 * case the last Hold to end makes it once for all of them.
 */
#include "editor/scroll_bar.h"

#include <QStyle>
#include <QStyleOptionSlider>

TScrollBar::TScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent) {}

TScrollBar::Look TScrollBar::CurrentLook() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    Look look;
    look.handle =
        style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    look.at_minimum = option.sliderPosition == option.minimum;
    look.at_maximum = option.sliderPosition == option.maximum;
    return look;
}

TScrollBar::Hold::Hold(QScrollBar* bar) : bar_(qobject_cast<TScrollBar*>(bar)) {
    if (bar_ != nullptr) {
        ++bar_->held_;
    }
}

TScrollBar::Hold::~Hold() {
    if (bar_ != nullptr && --bar_->held_ == 0) {
        bar_->UpdateIfChanged();
    }
}

void TScrollBar::UpdateIfChanged() {
    if (!painted_once_ || CurrentLook() != painted_) {
        update();
    }
}

void TScrollBar::sliderChange(SliderChange change) {
    // Other changes do not reach the base class, whose handler would call update() every time.
    if (change == SliderOrientationChange) {
        QScrollBar::sliderChange(change);
    } else if (held_ == 0) {
        UpdateIfChanged();
    }
}

void TScrollBar::paintEvent(QPaintEvent* event) {
    QScrollBar::paintEvent(event);
    painted_ = CurrentLook();
    painted_once_ = true;
}
