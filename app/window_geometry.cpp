#include "app/window_geometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace {

// What must stay on the screens of a window placed partly off them.
constexpr int kGrip = 100;

}  // namespace

QRect ClampToScreens(const QRect& wanted, const QSize& designed) {
    QRect screens;
    for (const QScreen* screen : QGuiApplication::screens()) {
        screens = screens.united(screen->availableGeometry());
    }
    if (screens.isEmpty()) {
        return wanted;
    }
    const int width = std::clamp(wanted.width(), 1, std::max(screens.width(), designed.width()));
    const int height =
        std::clamp(wanted.height(), 1, std::max(screens.height(), designed.height()));
    const int left =
        std::clamp(wanted.left(), screens.left() - width + kGrip, screens.right() - kGrip);
    const int top = std::clamp(wanted.top(), screens.top(), screens.bottom() - kGrip);
    return {left, top, width, height};
}
