#include "ui/frame_position.h"

#include <QWidget>

void PlaceFrame(QWidget& window, const QPoint& top_left) {
    // What Qt's move() places depends on whether it knows the window's frame at that moment, which
    // it does not before the first showing (and not always while hidden). The client area is
    // placed instead, by as much lower and to the right as the window manager frames the main
    // window: it frames our dialogs alike.
    QPoint frame_offset;
    if (const QWidget* parent = window.parentWidget()) {
        const QWidget* main = parent->window();
        frame_offset = main->geometry().topLeft() - main->frameGeometry().topLeft();
    }
    window.setGeometry(QRect(top_left + frame_offset, window.size()));
}
