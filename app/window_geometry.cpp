/*
 * Unites the available areas of the screens into one bounding rectangle, then clamps the size
 * before the position, since the left limit depends on the clamped width.
 */
#include "app/window_geometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace {

// What must stay on the screens of a window placed partly off them.
constexpr int kGrip = 100;

}  // namespace

QRect ClampToScreens(int left, int top, int width, int height, const QSize& designed) {
    QRect screens;
    for (const QScreen* screen : QGuiApplication::screens()) {
        screens = screens.united(screen->availableGeometry());
    }
    if (screens.isEmpty()) {
        return {QPoint(0, 0), designed};
    }
    const int w = std::clamp(width, 1, std::max(screens.width(), designed.width()));
    const int h = std::clamp(height, 1, std::max(screens.height(), designed.height()));
    // On a screen from 0 to 1919 with w 800, x stays within -700 to 1819.
    const int x = std::clamp(left, screens.left() - w + kGrip, screens.right() - kGrip);
    const int y = std::clamp(top, screens.top(), screens.bottom() - kGrip);
    return {x, y, w, h};
}
