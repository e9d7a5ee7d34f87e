#pragma once

#include <QLabel>
#include <QStatusBar>
#include <QToolButton>
#include <array>
#include <functional>
#include <memory>

#include "ui/panel_label.h"
#include "ui/timers.h"

// The status bar with its three panels, laid out by width as the main window sets them; the last
// panel always reaches the right end of the bar and is never narrower than its text. The panel of
// the document's file format stands between the second and the third, in room taken from the
// second, and opens a menu.
class TStatusBar : public QStatusBar {
    Q_OBJECT

public:
    TStatusBar(Timers& timers, QWidget* parent = nullptr);

    QString PanelText(int index) const { return panels_[index]->text(); }
    // Writing a panel ends a message shown in it.
    void SetPanelText(int index, const QString& text);
    // Shows `text` in a panel for a few seconds, then gives the panel its own text back.
    void ShowForAWhile(int index, const QString& text);
    int PanelWidth(int index) const;
    void SetPanelWidth(int index, int width);

    QString FormatText() const { return format_panel_->text(); }
    void SetFormatText(const QString& text, const QString& hint);
    // What a click on the format panel opens.
    void SetFormatMenu(QMenu* menu);
    QToolButton* FormatPanel() const { return format_panel_; }

    std::function<void()> OnResize;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void LayOutPanels();

    std::array<TPanelLabel*, 3> panels_{};
    QToolButton* format_panel_ = nullptr;
    std::array<int, 3> widths_{200, 340, 300};
    // A panel's own text while a message stands in it, and the wait until it comes back.
    std::array<QString, 3> own_texts_;
    std::array<std::unique_ptr<Timer>, 3> message_ends_;
};
