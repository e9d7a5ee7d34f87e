#pragma once

#include <QElapsedTimer>
#include <algorithm>
#include <vector>

// The middle of a set of timings: steadier than the mean on a machine doing other work.
inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

inline double Milliseconds(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}
