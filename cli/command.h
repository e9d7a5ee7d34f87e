#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "transform/chunk_transform.h"
#include "transform/file_format.h"

namespace fx {

// What the command line gives a command besides its input.
struct CommandOptions {
    std::string code;       // the cipher's code
    bool portable = false;  // --portable
    std::size_t cores = 1;  // the processors the process may run on
    // convert: --from, --to, --bom and --breaks (nothing: the breaks stay as they are).
    transform::Encoding from = transform::Encoding::kWindows1251;
    transform::Encoding to = transform::Encoding::kWindows1251;
    bool byte_order_mark = false;
    std::optional<transform::LineBreaks> breaks;
};

// One command of orvanel-fx. Every command streams: its transform takes the input chunk by chunk
// in flat memory.
//
// A new command is one row of the table in commands.cpp: Streaming(name, help, factory of a
// ChunkTransform), Keyed(...) for one that needs the cipher's code. The runner, --help and the
// exit statuses follow from the row; a DecodeError thrown by the transform exits with status 1.
struct Command {
    std::string_view name;
    std::string_view help;
    // Needs the cipher's code, which the runner asks for and hands to `stream`.
    bool takes_code = false;
    // Takes --portable.
    bool takes_portable = false;
    // Takes --from and --to (both needed), --bom and --breaks.
    bool takes_format = false;
    std::function<std::unique_ptr<transform::ChunkTransform>(const CommandOptions& options)> stream;
};

// A transformation that wrote all of its output but lost part of the text on the way (characters
// without a Windows-1251 form): the run ends with status 1 and this message.
class TextLost : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Every command, in the order the help lists them.
std::span<const Command> Commands();

const Command* FindCommand(std::string_view name);

}  // namespace fx
