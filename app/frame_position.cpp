#include "app/frame_position.h"

#include <QWidget>

void PlaceFrame(QWidget& window, const QPoint& top_left) {
    // Made now, the native window tells what frame the platform knows before it is shown.
    window.winId();
    QPoint client_top_left = top_left;
    if (window.frameGeometry() == window.geometry()) {
        // No frame known yet (the window manager frames a window once it is shown): Qt will put
        // the client area at the point. Our dialogs are framed as the main window is, so the
        // client goes that much lower.
        const QWidget* main =
            window.parentWidget() != nullptr ? window.parentWidget()->window() : nullptr;
        if (main != nullptr) {
            client_top_left += main->geometry().topLeft() - main->frameGeometry().topLeft();
        }
    }
    window.move(client_top_left);
}
