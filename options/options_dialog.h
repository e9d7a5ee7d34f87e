#pragma once

#include <QList>
#include <functional>

#include "ui/tool_dialog.h"

class QCheckBox;
class QGroupBox;
class QSlider;
class QTabWidget;
class QToolBar;

// The options dialog: transparency of the program's four windows, the bars, the editor's
// background and which file types open with the program. It keeps no settings of its own: it
// shows and changes the live state, and every change takes effect at once. Its check boxes and
// track bar run their handlers whenever their value really changes, by the user or on opening.
class TOPT : public TToolDialog {
    Q_OBJECT

public:
    // Besides the window's parts it shows and hides the tool bar, and sets the transparency of
    // the two other small dialogs, `before` and `after` it in the order they are set; each is
    // asked for only when its transparency changes, so that one not yet made is made with it.
    TOPT(const WindowParts& window, QToolBar& tool_bar, std::function<TToolDialog&()> before,
         std::function<TToolDialog&()> after);

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QCheckBox* AB1 = nullptr;
    QSlider* TB1 = nullptr;
    QCheckBox* Panel1 = nullptr;
    QCheckBox* Status1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QCheckBox* UnKnovN = nullptr;
    QPushButton* Button3 = nullptr;
    // The check box of an extension, by its caption ("txt").
    QCheckBox* ExtensionBox(const QString& ext) const;

    void AB1Click();
    void TB1Change();
    void Panel1Click();
    void Status1Click();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void ReadAssociations();
    void AssociateExtension(const QString& ext);
    void RestoreExtension(const QString& ext);

protected:
    void FormShow() override;

private:
    QWidget* BuildInterfacePage();
    QWidget* BuildAssociationsPage();
    // After "Применить": each box as the desktop now opens its files; a wanted type it refuses
    // is named in a box.
    void ShowWhatTheDesktopOpens(const QStringList& wanted);
    // Sets a box from the live state, running its handler only when its value changes.
    void Load(QCheckBox* box, bool checked, void (TOPT::*handler)());
    void ConnectGuarded(QCheckBox* box, void (TOPT::*handler)());
    // The three dialogs whose transparency follows the main window's, in their order.
    QList<TToolDialog*> OtherWindows();

    QList<QCheckBox*> extension_boxes_;
    QToolBar& tool_bar_;
    std::function<TToolDialog&()> before_;
    std::function<TToolDialog&()> after_;
};
