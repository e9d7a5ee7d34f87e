#pragma once

class QWidget;

// A window's transparency: a switch and a level 0-255 that take effect on the window at once.
class TTransparency {
public:
    TTransparency(QWidget& window, int level) : window_(window), level_(level) {}

    bool On() const { return on_; }
    int Level() const { return level_; }
    void SetOn(bool on);
    // Only the low byte counts, as the level's own property kept it.
    void SetLevel(int level);

private:
    QWidget& window_;
    bool on_ = false;
    int level_;
};
