#pragma once

#include <QRect>

// The window's place from the settings, brought onto the screens there are: no larger than they
// are together (a window of the designed size is always allowed), and with enough of it on them
// to take hold of. The numbers are taken as they are read, any int: a rectangle made of them
// could overflow before it is clamped.
QRect ClampToScreens(int left, int top, int width, int height, const QSize& designed);
