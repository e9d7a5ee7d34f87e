/*
 * Runs one command from command line to exit status. Parse only sorts the arguments into an
 * Invocation; Execute checks them against the command's flags, obtains the code, opens the input
 * and calls Stream, which moves the data through the transform to standard output. Failures travel
 * as exceptions: Execute turns DecodeError and TextLost into one status, and Run turns usage, file
 * and memory errors into another.
 */
#include "cli/run.h"

#include <cstdio>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include "cli/byte_io.h"
#include "cli/code_source.h"
#include "cli/command.h"
#include "platform/processor_count.h"
#include "transform/decode_error.h"
#include "transform/file_format.h"

namespace fx {
namespace {

constexpr std::string_view kVersion = "orvanel-fx (Orvanel v1.0, build 1.06.2)\n";

// Input is read, transformed and written a pipe's worth at a time: the buffers stay in the
// cache, and a reader at the other end of a pipe takes one piece while the next is made.
constexpr std::size_t kChunk = 64 << 10;
// Nothing is written before this much input has been transformed (or the input has ended), so
// that an input that fails early leaves nothing on standard output.
constexpr std::size_t kHeldInput = 1 << 20;

// The options as given, not yet checked against a command. An empty optional means the option was
// absent, which differs from one given with an empty value.
struct Invocation {
    bool help = false;
    bool version = false;
    bool portable = false;
    std::optional<std::string> from;
    std::optional<std::string> to;
    bool byte_order_mark = false;
    std::optional<std::string> breaks;
    std::optional<std::string> code_file;
    std::vector<std::string> positional;
};

// --from, --to and --breaks, as "--from ENC" or "--from=ENC".
struct FormatValue {
    std::optional<std::string>* target = nullptr;
    std::string text;
    explicit operator bool() const { return target != nullptr; }
};

// On a match returns the field to fill and its text; otherwise the result is false in a condition
// and Parse tries the next option. For "--from ENC" it also moves `i` onto the value, so that the
// caller's loop goes on after it.
FormatValue FormatOption(std::span<const std::string> arguments, std::size_t& i,
                         Invocation& invocation) {
    const std::string& argument = arguments[i];
    for (auto [name, target] : {std::pair{std::string_view("--from"), &invocation.from},
                                std::pair{std::string_view("--to"), &invocation.to},
                                std::pair{std::string_view("--breaks"), &invocation.breaks}}) {
        if (argument == name) {
            if (i + 1 == arguments.size()) {
                throw UsageError(std::string(name) + " needs a value");
            }
            return {target, arguments[++i]};
        }
        if (argument.starts_with(std::string(name) + "=")) {
            return {target, argument.substr(name.size() + 1)};
        }
    }
    return {};
}

transform::Encoding EncodingOption(const std::optional<std::string>& name, const char* option) {
    if (!name) {
        throw UsageError(std::string("convert needs ") + option + " ENC");
    }
    const auto encoding = transform::EncodingByName(*name);
    if (!encoding) {
        throw UsageError("unknown encoding " + *name +
                         " (windows-1251, utf-8, utf-16le, utf-16be, koi8-r, dos-866, iso-8859-5)");
    }
    return *encoding;
}

std::optional<transform::LineBreaks> BreaksOption(const std::optional<std::string>& name) {
    if (!name) {
        return std::nullopt;
    }
    for (const transform::LineBreaks breaks : transform::AllLineBreaks()) {
        std::string key;
        // Turns a display name into the option's spelling: "CR LF" would give "crlf". Adding 32
        // suits capital ASCII letters only, so the names must hold nothing but those and blanks.
        for (const char c : transform::LineBreaksName(breaks)) {
            if (c != ' ') {
                key.push_back(static_cast<char>(c + ('a' - 'A')));
            }
        }
        if (key == *name) {
            return breaks;
        }
    }
    throw UsageError("--breaks takes crlf, lf or cr");
}

// A repeated option keeps its last value. Options may stand before or after the command and the
// file, since the other arguments are gathered in order.
Invocation Parse(std::span<const std::string> arguments) {
    Invocation invocation;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            invocation.help = true;
        } else if (argument == "--version") {
            invocation.version = true;
        } else if (argument == "--portable") {
            invocation.portable = true;
        } else if (argument == "--code-file") {
            if (i + 1 == arguments.size()) {
                throw UsageError("--code-file needs the name of a file");
            }
            invocation.code_file = arguments[++i];
        } else if (argument.starts_with("--code-file=")) {
            invocation.code_file = argument.substr(std::string_view("--code-file=").size());
        } else if (const auto value = FormatOption(arguments, i, invocation)) {
            *value.target = value.text;
        } else if (argument == "--bom") {
            invocation.byte_order_mark = true;
        } else if (argument.size() > 1 && argument[0] == '-') {
            // A lone "-" is not caught here and stays a positional argument, meaning standard
            // input; a file whose name starts with a dash is given as "./-name".
            throw UsageError("unknown option " + argument);
        } else {
            invocation.positional.push_back(argument);
        }
    }
    return invocation;
}

std::string Help() {
    std::string help =
        "Usage: orvanel-fx [--code-file CODE] [--portable] COMMAND [FILE]\n"
        "       orvanel-fx convert --from ENC --to ENC [--bom] [--breaks crlf|lf|cr] [FILE]\n"
        "Transforms FILE, or standard input when FILE is absent or \"-\", and writes the result\n"
        "to standard output byte for byte. Texts are Windows-1251.\n\nCommands:\n";
    for (const Command& command : Commands()) {
        help += "  " + std::string(command.name);
        // Help texts start at column 17: two blanks and a name padded to 15, so "hex" gets 12
        // blanks. A name of 15 or more still gets one. The second line of the html-to-rtf help is
        // indented by hand to match.
        help.append(command.name.size() < 15 ? 15 - command.name.size() : 1, ' ');
        help += std::string(command.help) + "\n";
    }
    help +=
        "\nencrypt and decrypt read the code from the file given with --code-file (without a\n"
        "final line break), or ask for it on the terminal without echo. A code file that is\n"
        "valid UTF-8 is read as text and turned into Windows-1251, as a typed code is; any\n"
        "other code file is taken as Windows-1251 bytes.\n\n"
        "  --portable   html-to-rtf: RTF for any reader, not the editor's own\n"
        "  --from ENC, --to ENC   convert: windows-1251, utf-8, utf-16le, utf-16be, koi8-r,\n"
        "               dos-866 or iso-8859-5 (a byte-order mark of ENC at the start is skipped)\n"
        "  --bom        convert: start the output with the byte-order mark of utf-8 or utf-16\n"
        "  --breaks crlf|lf|cr    convert: the output's line breaks; without it they stay\n"
        "  --help       this text\n"
        "  --version    the version\n\n"
        "Exit status: 0 done, 1 the input cannot be transformed, 2 usage or file error.\n";
    return help;
}

std::string ObtainCode(const Command& command, const Invocation& invocation) {
    // With a code file the terminal is not asked. An empty code, such as a file holding just a
    // line break gives, is refused below, before the input is opened.
    std::string code = invocation.code_file ? ReadCodeFile(*invocation.code_file)
                                            : AskCodeOnTerminal(command.name == "encrypt"
                                                                    ? "Code to encrypt with: "
                                                                    : "Code to decrypt with: ");
    if (code.empty()) {
        throw RunError("the code is empty");
    }
    return code;
}

// What a chunk yields is written once the next one has been taken in, and for a transform that
// may refuse its input nothing at all before the first kHeldInput bytes, so that an input that
// fails within them, or within its last chunk, leaves no part of that on standard output.
void Stream(const Command& command, const CommandOptions& options, Input& input) {
    const auto transform = command.stream(options);
    // A transform that gives a nonzero limit can work on an input held whole. When the input
    // cannot be mapped or is larger, Map gives null and the chunk loop below does the work.
    if (const std::size_t most = transform->MostWhole(); most > 0) {
        static_assert(platform::MappedFile::kZeroTail >= transform::ChunkTransform::kWholePadding);
        if (platform::MappedFile* mapped = input.Map(most)) {
            // A file in memory whole needs no copy into chunks; the output still goes out a
            // piece at a time, and the input's memory is given back behind it.
            struct Out final : transform::WholeOutput {
                explicit Out(platform::MappedFile& file) : file(file) {}
                void Put(std::string_view output, std::size_t input_done) override {
                    WriteOut(output);
                    file.Release(input_done);
                }
                platform::MappedFile& file;
            };
            Out out(*mapped);
            // Takes the place of the Feed calls and of Finish, so nothing is left to do after it.
            transform->TransformWhole(mapped->bytes(), out);
            return;
        }
    }
    std::string chunk(kChunk, '\0');
    std::string output;
    // Room for what the held input yields, reserved at once: a string that grows by copying
    // would touch twice the memory, and fresh memory is much of the time of a small input.
    std::string held;
    const bool may_refuse = transform->MayRefuse();
    if (may_refuse) {
        held.reserve(4 * kHeldInput);
    }
    std::size_t taken = 0;
    while (const std::size_t got = input.Read(chunk.data(), chunk.size())) {
        // Judged before `taken` grows: with full reads of 64 KiB the first 16 chunks gather in
        // `held`, and the 17th is the first to be fed into `output`.
        const bool holding = may_refuse && taken < kHeldInput;
        taken += got;
        if (holding) {
            transform->Feed(std::string_view(chunk.data(), got), held);
            continue;
        }
        output.clear();
        transform->Feed(std::string_view(chunk.data(), got), output);
        // Written only now that Feed has accepted the next chunk; the swap then makes this chunk's
        // output the one that waits. For a transform that does not refuse input, the first write
        // is empty.
        WriteOut(held);
        held.swap(output);
    }
    // After a swap `output` holds bytes that were already written, and Finish appends to it;
    // without this they would go out twice.
    output.clear();
    // A text that lost characters is still written whole, with "?" in their places; the loss is
    // reported after it.
    std::optional<TextLost> lost;
    try {
        // Only TextLost is held back; a DecodeError leaves from here, before the two writes, so
        // the waiting output is not written.
        transform->Finish(output);
    } catch (const TextLost& error) {
        lost = error;
    }
    WriteOut(held);
    WriteOut(output);
    if (lost) {
        throw *lost;
    }
}

int Execute(const Invocation& invocation) {
    // Help and version come before any check of the command, and help wins if both are given; an
    // unknown option has already been refused by Parse.
    if (invocation.help) {
        WriteOut(Help());
        FinishOut();
        return kExitOk;
    }
    if (invocation.version) {
        WriteOut(kVersion);
        FinishOut();
        return kExitOk;
    }
    if (invocation.positional.empty()) {
        throw UsageError("no command given");
    }
    if (invocation.positional.size() > 2) {
        throw UsageError("one command and at most one file, please");
    }
    const Command* command = FindCommand(invocation.positional[0]);
    if (command == nullptr) {
        throw UsageError("unknown command " + invocation.positional[0]);
    }
    // Misplaced options are refused before ObtainCode, so nobody types a code for a command line
    // that cannot run.
    if (invocation.code_file && !command->takes_code) {
        throw UsageError("--code-file is only for encrypt and decrypt");
    }
    if (invocation.portable && !command->takes_portable) {
        throw UsageError("--portable is only for html-to-rtf");
    }
    const bool format_given =
        invocation.from || invocation.to || invocation.breaks || invocation.byte_order_mark;
    if (format_given && !command->takes_format) {
        throw UsageError("--from, --to, --bom and --breaks are only for convert");
    }
    CommandOptions options;
    options.code = command->takes_code ? ObtainCode(*command, invocation) : "";
    options.portable = invocation.portable;
    options.cores = platform::UsableProcessors();
    if (command->takes_format) {
        options.from = EncodingOption(invocation.from, "--from");
        options.to = EncodingOption(invocation.to, "--to");
        options.breaks = BreaksOption(invocation.breaks);
        options.byte_order_mark = invocation.byte_order_mark;
        if (options.byte_order_mark && !transform::TakesByteOrderMark(options.to)) {
            throw UsageError("--bom is only for utf-8 and utf-16");
        }
    }
    // Made outside the try, so that the handlers can still name it; a failure to open goes on to
    // Run as a RunError.
    Input input(invocation.positional.size() > 1 ? invocation.positional[1] : "-");
    try {
        Stream(*command, options, input);
    } catch (const transform::DecodeError& error) {
        std::fprintf(stderr, "orvanel-fx: %s: cannot decode %s %s\n",
                     std::string(command->name).c_str(), input.name().c_str(), error.what());
        return kExitCannotTransform;
    } catch (const TextLost& lost) {
        // Flushed before the message: if the flush fails, its RunError goes to Run, which then
        // reports the write error instead of the lost characters.
        FinishOut();
        std::fprintf(stderr, "orvanel-fx: %s: %s: %s\n", std::string(command->name).c_str(),
                     input.name().c_str(), lost.what());
        return kExitCannotTransform;
    }
    // The transform is done, but bytes may still wait in stdout's buffer; a write that fails now
    // must still change the exit status.
    FinishOut();
    return kExitOk;
}

}  // namespace

int Run(std::span<const std::string> arguments) {
    // UsageError is a RunError, so its handler has to stand first, or the hint to --help would
    // never be printed. Parse runs inside the try as well, since it throws UsageError too.
    try {
        return Execute(Parse(arguments));
    } catch (const UsageError& error) {
        std::fprintf(stderr, "orvanel-fx: %s\nTry 'orvanel-fx --help'.\n", error.what());
        return kExitUsage;
    } catch (const RunError& error) {
        std::fprintf(stderr, "orvanel-fx: %s\n", error.what());
        return kExitUsage;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "orvanel-fx: not enough memory to hold the input\n");
        return kExitUsage;
    }
}

}  // namespace fx
