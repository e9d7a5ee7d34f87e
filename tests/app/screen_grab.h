#pragma once

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

// What the window system shows of `widget` now, taken from its window: a part the widget failed
// to repaint still shows what was there before, where a grab of the widget paints it afresh.
inline QImage ShownOnScreen(const QWidget& widget) {
    const QWidget* window = widget.window();
    const QRect area(widget.mapTo(window, QPoint(0, 0)), widget.size());
    return window->screen()
        ->grabWindow(window->winId(), area.x(), area.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

inline QImage PaintedWhole(QWidget& widget) {
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Whether, once the pending repaints are done, the screen shows what painting all of `widget`
// shows.
inline bool ShowsAFullPaint(QWidget& widget) {
    QApplication::processEvents();
    return ShownOnScreen(widget) == PaintedWhole(widget);
}
