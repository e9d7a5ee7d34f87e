#pragma once

#include <QRect>

// The window's place from the settings, brought onto the screens there are: no larger than they
// are together (a window of the designed size is always allowed), and with enough of it on them
// to take hold of.
QRect ClampToScreens(const QRect& wanted, const QSize& designed);
