#pragma once

#include <QString>
#include <QStringList>
#include <variant>

class Dialogs;

// The text of the about box: the product line, the author and the thanked from the credits file
// (its first line, then up to five more), the operating system and the user's name or the error
// number that reading it gave.
QString AboutText(const QStringList& credits, const QString& platform,
                  const std::variant<QString, int>& user);

// "О программе": the about box of the running program.
void AboutClick(Dialogs& dialogs);
