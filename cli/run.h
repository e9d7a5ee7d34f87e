#pragma once

#include <span>
#include <string>

namespace fx {

inline constexpr int kExitOk = 0;
inline constexpr int kExitCannotTransform = 1;
inline constexpr int kExitUsage = 2;

// Runs orvanel-fx on its arguments (without the program name); returns the exit status.
int Run(std::span<const std::string> arguments);

}  // namespace fx
