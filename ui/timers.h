#pragma once

#include <functional>
#include <memory>

// A wait the program runs on the event loop: a message that stands for a few seconds, the
// automatic scrolling.
class Timer {
public:
    virtual ~Timer() = default;
    // Starts, or starts again from now: the next tick comes one interval later.
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual bool Running() const = 0;
};

// Where the program's timers come from. Tests give timers whose time moves only when the test
// says so, as the date stamps take a Clock, so that no test waits for seconds.
class Timers {
public:
    virtual ~Timers() = default;
    // A timer that calls `tick` every `interval` milliseconds while it runs; a single-shot one
    // stops before its tick.
    virtual std::unique_ptr<Timer> Make(int interval, bool single_shot,
                                        std::function<void()> tick) = 0;
};

// Qt's timers.
class QtTimers final : public Timers {
public:
    std::unique_ptr<Timer> Make(int interval, bool single_shot,
                                std::function<void()> tick) override;
};
