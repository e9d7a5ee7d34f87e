#pragma once

class QPoint;
class QWidget;

// Puts a window's frame (the title bar and border the window manager draws) with its top-left
// corner at `top_left`, the first time the window opens as every later time. Qt places a window
// that has not been shown yet by its client area and one shown before by its frame, so that a
// dialog would open a title bar's height higher the first time.
void PlaceFrame(QWidget& window, const QPoint& top_left);
