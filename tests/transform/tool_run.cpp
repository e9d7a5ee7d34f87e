/*
 * Runs shell commands for tests and hands back their exit status, output and error text. Files go
 * to one temporary folder, made on first use and shared by the whole process, so each RunTool
 * overwrites the input, output and error files of the one before. RunTool reads its results into
 * strings before it returns, so they outlive those files.
 */
#include "tests/transform/tool_run.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace testing_tools {
namespace {

// A folder of this test process's own, removed when the process ends.
class Scratch {
public:
    Scratch() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "orvanel-transform-XXXXXX").string();
        // mkdtemp fills in the X's in place, so it needs a writable buffer.
        path_ = mkdtemp(pattern.data());
    }
    ~Scratch() {
        // With an error_code, a failed removal does not throw a filesystem_error out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

const std::filesystem::path& ScratchDir() {
    static const Scratch scratch;
    return scratch.Path();
}

}  // namespace

bool HaveTool(std::string_view name) {
    return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

std::string ScratchFile(const std::string& name, std::string_view bytes) {
    const std::string path = (ScratchDir() / name).string();
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<long>(bytes.size()));
    return path;
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

ToolResult RunTool(const std::string& command_line, std::string_view input) {
    const std::string in = ScratchFile("tool.in", input);
    const std::string out = (ScratchDir() / "tool.out").string();
    const std::string err = (ScratchDir() / "tool.err").string();
    // The parentheses make the redirections cover the whole command line, pipes and lists
    // included.
    const std::string full = "cd '" + ScratchDir().string() + "' && (" + command_line + ") <'" +
                             in + "' >'" + out + "' 2>'" + err + "'";
    const int raw = std::system(full.c_str());
    ToolResult result;
    // The exit code has to be unpacked from a wait status; -1 is a value no exit code can take.
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = ReadFileBytes(out);
    result.err = ReadFileBytes(err);
    return result;
}

std::string RandomBytes(std::size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    // The standard distribution is not defined for char types, so it draws an int.
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(byte(generator));
    }
    return bytes;
}

}  // namespace testing_tools
