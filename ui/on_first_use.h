#pragma once

#include <functional>
#include <utility>

// A part of the window that is made the first time it is asked for and then kept. The small
// dialogs are made so: building them at the start would cost the first screen their widgets
// and the bold face of their captions, for windows many runs never open.
template <typename T>
class OnFirstUse {
public:
    explicit OnFirstUse(std::function<T*()> make) : make_(std::move(make)) {}
    OnFirstUse(const OnFirstUse&) = delete;
    OnFirstUse& operator=(const OnFirstUse&) = delete;

    T* Get() {
        if (made_ == nullptr) {
            made_ = make_();
        }
        return made_;
    }
    T& operator*() { return *Get(); }
    T* operator->() { return Get(); }

private:
    std::function<T*()> make_;
    T* made_ = nullptr;
};
