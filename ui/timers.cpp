/*
 * Puts QTimer behind the Timer interface, so callers own a wait through a unique_ptr and need no
 * Qt types.
 */
#include "ui/timers.h"

#include <QTimer>

namespace {

class QtTimer final : public Timer {
public:
    QtTimer(int interval, bool single_shot, std::function<void()> tick) {
        timer_.setInterval(interval);
        timer_.setSingleShot(single_shot);
        // With timer_ as sender and context, the connection ends with it, so destroying the Timer
        // prevents further ticks.
        QObject::connect(&timer_, &QTimer::timeout, &timer_, std::move(tick));
    }

    void Start() override { timer_.start(); }
    void Stop() override { timer_.stop(); }
    bool Running() const override { return timer_.isActive(); }

private:
    QTimer timer_;
};

}  // namespace

std::unique_ptr<Timer> QtTimers::Make(int interval, bool single_shot, std::function<void()> tick) {
    return std::make_unique<QtTimer>(interval, single_shot, std::move(tick));
}
