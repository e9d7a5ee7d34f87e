#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "transform/chunk_transform.h"

namespace fx {

// One command of orvanel-fx. A command streams when it has `stream`: its transform takes the input
// chunk by chunk in flat memory. Otherwise `whole` gets the input in one piece, for operations
// that must see all of it before they may write anything.
//
// A new command is one row of the table in commands.cpp: Streaming(name, help, factory of a
// ChunkTransform), Keyed(...) for one that needs the cipher's code, or WholeInput(name, help,
// function of the whole text) and WholeInputWriting(...) for one that hands its output on in
// pieces. The runner, --help and the exit statuses follow from the row; a DecodeError thrown by
// the transform or the function exits with status 1.
struct Command {
    using Writer = std::function<void(std::string_view bytes)>;

    std::string_view name;
    std::string_view help;
    // Needs the cipher's code, which the runner asks for and hands to `stream`.
    bool takes_code = false;
    std::function<std::unique_ptr<transform::ChunkTransform>(const std::string& code)> stream;
    std::function<void(std::string_view input, const Writer& write)> whole;
};

// Every command, in the order the help lists them.
std::span<const Command> Commands();

const Command* FindCommand(std::string_view name);

}  // namespace fx
