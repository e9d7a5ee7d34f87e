/*
 * Keeps three text panels and a format button laid out by hand across the bar, and lets a panel
 * show a passing message before its own text returns. Setting a panel width, the format text or
 * the bar's size runs the same layout pass. Messages and lasting texts share a per-panel number,
 * which tells a timer whether its message is still the latest.
 */
#include "app/status_bar.h"

#include <QResizeEvent>
#include <QTimer>

namespace {

constexpr int kMessageMilliseconds = 6000;

}  // namespace

TStatusBar::TStatusBar(QWidget* parent) : QStatusBar(parent) {
    setSizeGripEnabled(false);
    for (QLabel*& panel : panels_) {
        panel = new QLabel(this);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setTextFormat(Qt::PlainText);
    }
    format_panel_ = new QToolButton(this);
    format_panel_->setObjectName(QStringLiteral("FormatPanel"));
    format_panel_->setAutoRaise(true);
    format_panel_->setPopupMode(QToolButton::InstantPopup);
    format_panel_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    format_panel_->setFocusPolicy(Qt::NoFocus);
    // The panel reads as a panel: its menu is known from the "Файл" menu, no arrow needed.
    format_panel_->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    setMinimumHeight(panels_[0]->sizeHint().height() + 4);
}

void TStatusBar::SetFormatText(const QString& text, const QString& hint) {
    format_panel_->setText(text);
    format_panel_->setToolTip(hint);
    LayOutPanels();
}

void TStatusBar::SetFormatMenu(QMenu* menu) {
    format_panel_->setMenu(menu);
}

void TStatusBar::SetPanelText(int index, const QString& text) {
    showing_message_[index] = false;
    // Outdates any running timer, so it can't put the older text back over this one.
    ++message_number_[index];
    panels_[index]->setText(text);
}

void TStatusBar::ShowForAWhile(int index, const QString& text) {
    // Only the first of overlapping messages saves the panel's text; a second would otherwise save
    // the first message as the text to restore.
    if (!showing_message_[index]) {
        own_texts_[index] = panels_[index]->text();
        showing_message_[index] = true;
    }
    panels_[index]->setText(text);
    const int number = ++message_number_[index];
    QTimer::singleShot(kMessageMilliseconds, this, [this, index, number] {
        // With messages at 0 s and 4 s, the timer at 6 s holds an old number and does nothing; the
        // one at 10 s restores the text.
        if (number == message_number_[index]) {
            showing_message_[index] = false;
            panels_[index]->setText(own_texts_[index]);
        }
    });
}

int TStatusBar::PanelWidth(int index) const {
    // The last panel takes what the others leave: 600 wide with 100 and 200 gives 300.
    if (index == 2) {
        return width() - widths_[0] - widths_[1];
    }
    return widths_[index];
}

void TStatusBar::SetPanelWidth(int index, int width) {
    widths_[index] = width;
    LayOutPanels();
}

void TStatusBar::resizeEvent(QResizeEvent* event) {
    QStatusBar::resizeEvent(event);
    // Runs before the layout, so widths the handler changes are used in it.
    if (OnResize) {
        OnResize();
    }
    LayOutPanels();
}

void TStatusBar::LayOutPanels() {
    int x = 0;
    const int h = height();
    // The format panel is as wide as its text, and never takes all of the name's panel.
    const int format_width =
        format_panel_->text().isEmpty()
            ? 0
            : std::min(std::max(0, PanelWidth(1) / 2), format_panel_->sizeHint().width() + 8);
    for (int i = 0; i < 3; ++i) {
        int w = std::max(0, PanelWidth(i));
        if (i == 1) {
            // The button's room comes out of panel 1, so panel 2 still starts at the sum of the
            // first two widths: of 200 with a 68 wide button, 132 remain.
            w = std::max(0, w - format_width);
        }
        panels_[i]->setGeometry(x, 1, w, h - 2);
        x += w;
        if (i == 1) {
            format_panel_->setGeometry(x, 1, format_width, h - 2);
            x += format_width;
        }
    }
}
