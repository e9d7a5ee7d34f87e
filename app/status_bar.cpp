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
    setMinimumHeight(panels_[0]->sizeHint().height() + 4);
}

void TStatusBar::SetPanelText(int index, const QString& text) {
    showing_message_[index] = false;
    ++message_number_[index];
    panels_[index]->setText(text);
}

void TStatusBar::ShowForAWhile(int index, const QString& text) {
    if (!showing_message_[index]) {
        own_texts_[index] = panels_[index]->text();
        showing_message_[index] = true;
    }
    panels_[index]->setText(text);
    const int number = ++message_number_[index];
    QTimer::singleShot(kMessageMilliseconds, this, [this, index, number] {
        if (number == message_number_[index]) {
            showing_message_[index] = false;
            panels_[index]->setText(own_texts_[index]);
        }
    });
}

int TStatusBar::PanelWidth(int index) const {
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
    if (OnResize) {
        OnResize();
    }
    LayOutPanels();
}

void TStatusBar::LayOutPanels() {
    int x = 0;
    const int h = height();
    for (int i = 0; i < 3; ++i) {
        const int w = std::max(0, PanelWidth(i));
        // A panel of fixed size takes a new text without laying the bar out again, which the
        // caret read-out does at every keystroke.
        panels_[i]->setFixedSize(w, std::max(0, h - 2));
        panels_[i]->move(x, 1);
        x += w;
    }
}
