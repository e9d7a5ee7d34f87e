#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace transform {

// A decoder met input it cannot read. `position` is the offset of the offending byte in the whole
// input (for a stream, counted from its first byte).
class DecodeError : public std::runtime_error {
public:
    DecodeError(std::size_t position, std::string reason);

    std::size_t position() const { return position_; }
    const std::string& reason() const { return reason_; }

private:
    std::size_t position_;
    std::string reason_;
};

}  // namespace transform
