#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "ui/timers.h"

// Timers whose time stands still until Advance moves it: a test says how long passes and sees
// what the program did by then, without waiting.
class ManualTimers final : public Timers {
public:
    std::unique_ptr<Timer> Make(int interval, bool single_shot,
                                std::function<void()> tick) override {
        auto entry = std::make_shared<Entry>();
        entry->interval = interval;
        entry->single_shot = single_shot;
        entry->tick = std::move(tick);
        entries_.push_back(entry);
        return std::make_unique<Handle>(*this, entry);
    }

    // Moves the time on by `milliseconds`, running every tick that falls due on the way, in the
    // order of their times.
    void Advance(long long milliseconds) {
        const long long until = now_ + milliseconds;
        for (;;) {
            std::shared_ptr<Entry> next;
            for (const auto& entry : entries_) {
                if (entry->running && entry->due <= until && (!next || entry->due < next->due)) {
                    next = entry;
                }
            }
            if (!next) {
                break;
            }
            now_ = next->due;
            if (next->single_shot) {
                next->running = false;
            } else {
                next->due += std::max(1, next->interval);
            }
            next->tick();
        }
        now_ = until;
    }

private:
    struct Entry {
        int interval = 0;
        bool single_shot = false;
        std::function<void()> tick;
        bool running = false;
        long long due = 0;
    };

    class Handle final : public Timer {
    public:
        Handle(ManualTimers& owner, std::shared_ptr<Entry> entry)
            : owner_(owner), entry_(std::move(entry)) {}
        ~Handle() override { std::erase(owner_.entries_, entry_); }

        void Start() override {
            entry_->running = true;
            entry_->due = owner_.now_ + entry_->interval;
        }
        void Stop() override { entry_->running = false; }
        bool Running() const override { return entry_->running; }

    private:
        ManualTimers& owner_;
        std::shared_ptr<Entry> entry_;
    };

    std::vector<std::shared_ptr<Entry>> entries_;
    long long now_ = 0;
};
