#include "ui/status_bar.h"

#include <QResizeEvent>
#include <algorithm>

namespace {

constexpr int kMessageMilliseconds = 6000;

}  // namespace

TStatusBar::TStatusBar(Timers& timers, QWidget* parent) : QStatusBar(parent) {
    setSizeGripEnabled(false);
    for (std::size_t i = 0; i < panels_.size(); ++i) {
        auto* panel = new TPanelLabel(this);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        panels_[i] = panel;
        message_ends_[i] = timers.Make(kMessageMilliseconds, true, [this, i] {
            panels_[i]->ShowText(own_texts_[i]);
            LayOutPanels();
        });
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
    // The caret read-out is written at every key, most often with the text it shows already.
    if (!message_ends_[index]->Running() && panels_[index]->text() == text) {
        return;
    }
    message_ends_[index]->Stop();
    panels_[index]->ShowText(text);
    LayOutPanels();
}

void TStatusBar::ShowForAWhile(int index, const QString& text) {
    // A message over a message keeps the panel's own text and shows for the full while again.
    if (!message_ends_[index]->Running()) {
        own_texts_[index] = panels_[index]->text();
    }
    panels_[index]->ShowText(text);
    LayOutPanels();
    message_ends_[index]->Start();
}

int TStatusBar::PanelWidth(int index) const {
    if (index == 2) {
        return width() - widths_[0] - PanelWidth(1);
    }
    if (index == 1) {
        // The caret read-out is never cut ("Строка: 1123545, Столбец…" in a long file): the path
        // panel gives it the room its text needs.
        const int room = width() - widths_[0] - panels_[2]->sizeHint().width();
        return std::max(0, std::min(widths_[1], room));
    }
    return widths_[index];
}

void TStatusBar::SetPanelWidth(int index, int width) {
    widths_[index] = width;
    LayOutPanels();
}

void TStatusBar::resizeEvent(QResizeEvent* event) {
    QStatusBar::resizeEvent(event);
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
            w = std::max(0, w - format_width);
        }
        // A panel of fixed size takes a new text without laying the bar out again, which the
        // caret read-out does at every keystroke.
        panels_[i]->setFixedSize(w, std::max(0, h - 2));
        panels_[i]->move(x, 1);
        x += w;
        if (i == 1) {
            format_panel_->setGeometry(x, 1, format_width, h - 2);
            x += format_width;
        }
    }
}
