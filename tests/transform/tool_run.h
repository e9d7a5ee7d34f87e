#pragma once

#include <string>
#include <string_view>

namespace testing_tools {

// True when `name` is a program on PATH.
bool HaveTool(std::string_view name);

struct ToolResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs a shell command line with `input` on its standard input, in a scratch directory of its own.
ToolResult RunTool(const std::string& command_line, std::string_view input = {});

// A scratch file's path with the given bytes written to it.
std::string ScratchFile(const std::string& name, std::string_view bytes);

std::string ReadFileBytes(const std::string& path);

// Random bytes from a fixed seed, so that a failure repeats.
std::string RandomBytes(std::size_t size, unsigned seed);

}  // namespace testing_tools
