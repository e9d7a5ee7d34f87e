#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

// The modeless find dialog: a find text of at most 255 characters, match case, whole word, regular
// expression, "Ё = Е" and a direction, and a "Найти далее" button that Enter presses. It stays
// open between searches and keeps what was typed into it.
class TFindDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr int kMaxFindText = 255;

    explicit TFindDialog(QWidget* parent);

    QString FindText() const;
    // A longer text keeps its first 255 characters.
    void SetFindText(const QString& text);
    bool MatchCase() const;
    bool WholeWord() const;
    bool Regex() const;
    bool YoEqualsYe() const;
    bool Down() const;

    // The dialog's top-left corner, on the screen.
    void SetPosition(const QPoint& top_left);
    void HideWordAndDirection();
    // Opens the dialog, or brings it to the front when it is open.
    void Execute();
    void CloseDialog();

    // The "Найти далее" button.
    std::function<void()> OnFind;

    QLineEdit* FindEdit = nullptr;
    QCheckBox* WholeWordBox = nullptr;
    QCheckBox* MatchCaseBox = nullptr;
    QCheckBox* RegexBox = nullptr;
    QCheckBox* YoBox = nullptr;
    QGroupBox* DirectionBox = nullptr;
    QRadioButton* UpButton = nullptr;
    QRadioButton* DownButton = nullptr;
    QPushButton* FindNextButton = nullptr;
    QPushButton* CancelButton = nullptr;

protected:
    TFindDialog(QWidget* parent, const QString& caption);

    // The labelled text fields, and the column of buttons beside them.
    QGridLayout* fields_ = nullptr;
    QVBoxLayout* buttons_ = nullptr;
};
