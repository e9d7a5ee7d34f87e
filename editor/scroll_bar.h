#pragma once

#include <QRect>
#include <QScrollBar>

// A scroll bar that repaints only when what it shows changes. A move of the value or the range
// that leaves the handle on the same pixels, as a step of a few lines in a long document does,
// paints nothing: painting a bar through the style is more work than scrolling the text.
class TScrollBar : public QScrollBar {
    Q_OBJECT

public:
    explicit TScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

    // Holds back the repaints of a bar while it lives; then the bar repaints once if what it
    // shows changed meanwhile, so a range that grows and a value that follows it paint once, or
    // not at all. Holds nest; any other scroll bar is left alone.
    class Hold {
    public:
        explicit Hold(QScrollBar* bar);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        TScrollBar* bar_;
    };

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // What the bar's pixels depend on besides its size, states and palette, which repaint it
    // on their own.
    struct Look {
        QRect handle;
        bool at_minimum = false;
        bool at_maximum = false;
        bool operator==(const Look&) const = default;
    };
    Look CurrentLook() const;

    // Repaints when what the bar shows is not what it painted last.
    void UpdateIfChanged();

    Look painted_;
    bool painted_once_ = false;
    int held_ = 0;
};
