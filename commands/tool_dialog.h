#pragma once

#include <QDialog>
#include <QSize>
#include <QString>

// The look the program's small dialogs share: a fixed client area, a border with the system
// menu alone, always on top, translucent at level 220.
void SetUpToolDialog(QDialog* dialog, const QString& caption, const QSize& client_size);
