/*
 * Runs the built command-line tool as a separate process and compares its output, exit status and
 * messages with what the library functions give for the whole input in memory. Inputs of several
 * MiB make the tool's chunk-by-chunk work cross boundaries, and runs under an address-space limit
 * show that it does not hold its input. Most tests go through Fx, which detaches the tool from any
 * terminal; the prompt test instead gives it a pseudo-terminal, and the memory tests build shell
 * pipelines of their own.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>

#include "html/html_to_rtf.h"
#include "tests/transform/tool_run.h"
#include "transform/base64.h"
#include "transform/blanks.h"
#include "transform/cipher.h"
#include "transform/code_pages.h"
#include "transform/counted_codec.h"
#include "transform/dos866.h"
#include "transform/group_codec.h"
#include "transform/hex_dump.h"
#include "transform/letter_case.h"
#include "transform/line_breaks.h"

namespace {

using namespace transform;
using testing_tools::RandomBytes;
using testing_tools::RunTool;
using testing_tools::ScratchFile;

// The build passes the tool's path in as a macro.
const std::string kFx = ORVANEL_FX;

#if defined(__SANITIZE_ADDRESS__)
// GCC defines a macro for AddressSanitizer, while Clang is asked through __has_feature. That name
// is tested for in a branch of its own because a compiler without it could not parse the call.
// Tests that limit address space are skipped when this is true.
constexpr bool kSanitized = true;
#elif defined(__has_feature)
constexpr bool kSanitized = __has_feature(address_sanitizer);
#else
constexpr bool kSanitized = false;
#endif

// The option -w makes setsid wait for the tool and pass on its exit status; without it the status
// could be that of setsid alone. The arguments go to the shell as they are, so callers quote file
// names themselves.
testing_tools::ToolResult Fx(const std::string& arguments, std::string_view input = {}) {
    // Without a controlling terminal, so that a command that would ask for the code fails at once.
    return RunTool("setsid -w '" + kFx + "' " + arguments, input);
}

std::string Repeated(std::string_view piece, std::size_t times) {
    std::string all;
    for (std::size_t i = 0; i < times; ++i) {
        all += piece;
    }
    return all;
}

// Beyond the first MiB that the tool holds back, and many of its pieces, so that every carried
// state crosses a boundary.
const std::string& BigInput() {
    // Static, so the 3158073 bytes are made once and shared. The odd 12345 on top of 3 MiB leaves
    // a last chunk that is only partly filled.
    static const std::string bytes = RandomBytes((3 << 20) + 12345, 99);
    return bytes;
}

TEST(OrvanelFx, StreamingCommandsGiveTheCoresBytesAcrossChunks) {
    struct Case {
        const char* command;
        // A std::function holds plain library functions as well as lambdas that fix the tables or
        // alphabet a command stands for. It is run on the very input the tool gets, so its result
        // is the expected output.
        std::function<std::string(std::string_view)> core;
        std::string input;
    };
    const std::string& bytes = BigInput();
    // The base64 tool breaks its lines, so base64-decode has to step over breaks wherever a chunk
    // ends. The mime-decode case gets unbroken text from Base64Encode instead.
    const std::string wrapped_base64 = RunTool("base64", bytes).out;
    const Case cases[] = {
        {"win-to-dos", WinToDos, bytes},
        {"dos-to-win", DosToWin, bytes},
        {"win-to-koi", [](auto t) { return TranslateByTable(t, WinTable, KoiTable); }, bytes},
        {"koi-to-win", [](auto t) { return TranslateByTable(t, KoiTable, WinTable); }, bytes},
        {"win-to-iso", [](auto t) { return TranslateByTable(t, WinTable, IsoTable); }, bytes},
        {"iso-to-win", [](auto t) { return TranslateByTable(t, IsoTable, WinTable); }, bytes},
        {"base64-encode", Base64Encode, bytes},
        {"base64-decode", Base64Decode, wrapped_base64},
        {"mime-encode", [](auto t) { return GroupEncode(t, Base64Alphabet(), '='); }, bytes},
        {"mime-decode", [](auto t) { return GroupDecode(t, Base64Alphabet(), '='); },
         Base64Encode(bytes)},
        {"uue-encode", [](auto t) { return CountedEncode(t, UuencodeAlphabet()); }, bytes},
        {"uue-decode", [](auto t) { return CountedDecode(t, UuencodeAlphabet(), true); },
         CountedEncode(bytes, UuencodeAlphabet())},
        {"xxe-encode", [](auto t) { return CountedEncode(t, XxencodeAlphabet()); }, bytes},
        {"xxe-decode", [](auto t) { return CountedDecode(t, XxencodeAlphabet(), false); },
         CountedEncode(bytes, XxencodeAlphabet())},
        {"hex", HexDump, bytes},
        {"lower", ToLowerCase, bytes},
        {"upper", ToUpperCase, bytes},
        {"delete-blanks", DeleteBlanks, bytes},
        {"xor", XorText, bytes},
    };
    for (const Case& c : cases) {
        const auto result = Fx(c.command, c.input);
        EXPECT_EQ(result.status, 0) << c.command << ": " << result.err;
        // Compared inside EXPECT_TRUE so that a difference does not print megabytes of binary
        // data.
        EXPECT_TRUE(result.out == c.core(c.input)) << c.command << " differs from the core";
    }
}

TEST(OrvanelFx, CipherReadsTheCodeFromAFileWithoutItsLineBreak) {
    const std::string text = "\xCF\xF0\xE8\xE2\xE5\xF2, world\r\n";
    // The break after "Kl1" is not part of the key, as the comparison with KeyedCipher shows.
    const std::string code_file = ScratchFile("code.txt", "Kl1\n");
    const auto encrypted = Fx("encrypt --code-file '" + code_file + "'", text);
    EXPECT_EQ(encrypted.status, 0) << encrypted.err;
    EXPECT_EQ(encrypted.out, KeyedCipher(text, "Kl1", CipherDirection::kEncrypt));
    // Also covers the other ways to write a command line: the option before the command, its value
    // after "=", and "-" for standard input.
    const auto decrypted = Fx("--code-file='" + code_file + "' decrypt -", encrypted.out);
    EXPECT_EQ(decrypted.out, text);
}

TEST(OrvanelFx, ACodeFileGivesTheKeyOfTheSameCodeTyped) {
    // The code "Код" as the editor takes it when it is typed: its Windows-1251 bytes.
    const std::string typed = "\xCA\xEE\xE4";
    const std::string text = "\xCF\xF0\xE8\xE2\xE5\xF2, world";
    // The key expected for each file is in Windows-1251. A file that is valid UTF-8 is converted:
    // D0 9A D0 BE D0 B4 becomes CA EE E4. Anything else is taken byte for byte, so 80 BF stays 80
    // BF. Changing this choice would give existing code files another key, and text encrypted with
    // them could no longer be read.
    struct Case {
        const char* name;
        std::string file;
        std::string code;
    };
    const Case cases[] = {
        {"UTF-8, as an editor here writes it", "\xD0\x9A\xD0\xBE\xD0\xB4\n", typed},
        {"Windows-1251 bytes, not UTF-8", typed + "\r\n", typed},
        {"ASCII, the same in both", "Kl1", "Kl1"},
        {"UTF-8 with No and a euro sign", "\xE2\x84\x96\xE2\x82\xAC", "\xB9\x88"},
        {"a lone continuation byte is not UTF-8", "\x80\xBF", "\x80\xBF"},
    };
    for (const Case& c : cases) {
        const std::string code_file = ScratchFile("code-table.txt", c.file);
        const auto encrypted = Fx("encrypt --code-file '" + code_file + "'", text);
        EXPECT_EQ(encrypted.status, 0) << c.name << ": " << encrypted.err;
        EXPECT_TRUE(encrypted.out == KeyedCipher(text, c.code, CipherDirection::kEncrypt))
            << c.name;
    }
    // Valid UTF-8, but a character that Windows-1251 lacks. It has to be refused: with a "?" in
    // its place, different codes would end up as the same key.
    const std::string foreign = ScratchFile("code-cjk.txt", "\xE6\x97\xA5");
    const auto refused = Fx("encrypt --code-file '" + foreign + "'", text);
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("Windows-1251 lacks"), std::string::npos) << refused.err;
    // A code file without end, or one larger than any code, is read no further than 64 KiB.
    for (const std::string& endless :
         {std::string("/dev/zero"), ScratchFile("code-big.txt", std::string(65537, 'k'))}) {
        // Input from /dev/zero never ends, so this returns only if the tool stops at its limit.
        // The other file is one byte over it.
        const auto too_long = Fx("encrypt --code-file '" + endless + "'", text);
        EXPECT_EQ(too_long.status, 2) << endless;
        EXPECT_NE(too_long.err.find("larger than 65536 bytes"), std::string::npos) << too_long.err;
    }
    // Exactly 65536 bytes is still accepted, which fixes the limit from the other side.
    EXPECT_EQ(
        Fx("encrypt --code-file '" + ScratchFile("code-64k.txt", std::string(65536, 'k')) + "'",
           text)
            .status,
        0);
    EXPECT_NE(Fx("--help").out.find("valid UTF-8"), std::string::npos);
}

TEST(OrvanelFx, EveryCommandTakesAFileOrStandardInputAndKeepsZeroBytes) {
    // The explicit 7 keeps the zero byte and what follows it. The string also holds a CR LF, a
    // lone CR and 0xC0, a capital letter in Windows-1251.
    const std::string text("a\0B\r\n\r\xC0", 7);
    const std::string file = ScratchFile("text.bin", text);
    // Only "B" and 0xC0 change, to "b" and 0xE0. The breaks stay as they are, since this command
    // does not unify them.
    EXPECT_EQ(Fx("lower '" + file + "'").out, std::string("a\0b\r\n\r\xE0", 7));
    EXPECT_EQ(Fx("lower -", text).out, std::string("a\0b\r\n\r\xE0", 7));
    const std::string code_file = ScratchFile("code2.txt", "x");
    for (const char* command :
         {"win-to-dos", "dos-to-win",    "win-to-koi",    "koi-to-win",  "win-to-iso",
          "iso-to-win", "base64-encode", "base64-decode", "mime-encode", "mime-decode",
          "uue-encode", "uue-decode",    "xxe-encode",    "xxe-decode",  "hex",
          "lower",      "upper",         "delete-blanks", "encrypt",     "decrypt",
          "xor"}) {
        // Only encrypt and decrypt end in "crypt", and only they may be given the code file: the
        // other commands refuse the option.
        const bool keyed = std::string(command).ends_with("crypt");
        const auto result =
            Fx(std::string(command) + (keyed ? " --code-file '" + code_file + "'" : ""));
        EXPECT_EQ(result.status, 0) << command << " on empty input: " << result.err;
        // The two blanks before the name and the one after it match a command's own entry in the
        // help and not a longer name that contains it.
        EXPECT_NE(Fx("--help").out.find(std::string("  ") + command + " "), std::string::npos)
            << command << " is missing from --help";
    }
}

// Status 1 means the input itself is faulty, status 2 that the command line, the file or the code
// cannot be used. Scripts may rely on the difference, so a new failure belongs in one of the two
// groups.
TEST(OrvanelFx, FailuresExitWithTheirStatusAndAClearMessage) {
    struct Case {
        const char* name;
        std::string arguments;
        std::string input;
        int status;
        std::string message;
    };
    // Once its break is dropped, this file holds an empty code.
    const std::string empty_code = ScratchFile("empty-code.txt", "\n");
    const std::string scratch_dir = std::filesystem::path(empty_code).parent_path().string();
    // mime-decode counts line breaks too: "YWJj\r\n" is 6 characters and so not a multiple of
    // four. In the long case 60000 good groups come first, 240000 characters, and the fault shows
    // only at the very end.
    const Case cases[] = {
        {"MIME length not a multiple of four", "mime-decode", "YWJj\r\n", 1,
         "not a multiple of four"},
        {"uuencode length sign outside the alphabet", "uue-decode", "abc", 1, "not a length sign"},
        // Several of the pieces the tool reads and writes at a time, all held back.
        {"MIME fault after 240 KB of good groups", "mime-decode",
         Repeated("QUFB", 60000) + "YWJj\r\n", 1, "not a multiple of four"},
        {"no command", "", "", 2, "no command"},
        {"unknown command", "rot13", "", 2, "rot13"},
        {"missing file", "hex /nonexistent/text.txt", "", 2,
         "/nonexistent/text.txt: No such file or directory"},
        {"directory", "hex /", "", 2, "cannot read /: Is a directory"},
        // A whole-input command once tried to hold the directory's "size" and ran out of memory.
        {"directory for a whole-input command", "html-to-rtf '" + scratch_dir + "'", "", 2,
         "cannot read " + scratch_dir + ": Is a directory"},
        {"two files", "hex a b", "", 2, "at most one file"},
        {"code file for a command without a code", "hex --code-file x", "", 2, "--code-file"},
        {"unknown option", "hex --fast", "", 2, "--fast"},
        {"empty code", "encrypt --code-file '" + empty_code + "'", "text", 2, "code is empty"},
        {"no code file and no terminal", "decrypt", "text", 2, "--code-file"},
    };
    for (const Case& c : cases) {
        const auto result = Fx(c.arguments, c.input);
        EXPECT_EQ(result.status, c.status) << c.name;
        // Holds even when good data precedes the fault, so the tool must keep its first output
        // back until it knows more.
        EXPECT_EQ(result.out, "") << c.name << ": nothing may reach standard output";
        EXPECT_NE(result.err.find(c.message), std::string::npos) << c.name << ": " << result.err;
    }
}

TEST(OrvanelFx, HtmlToRtfWritesWhatTheEditorLoadsForTheFile) {
    // The editor holds this file as "<p>\r\nab\r\n<b>" up to its zero byte.
    const std::string file("<p>\nab\r<b>\0rest", 15);
    const auto result = Fx("html-to-rtf", file);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, HtmlToRtf("<p>\r\nab\r\n<b>"));
}

// A file is mapped, not read: the page must end where the file ends wherever that falls in its
// last page of memory, and a long page, written in pieces on several cores, must be the
// editor's document all the same. Given as an argument and as standard input.
TEST(OrvanelFx, HtmlToRtfOfAMappedFileIsTheEditorsDocument) {
    // Asked of the system, because the sizes below depend on it and it differs between machines.
    const auto memory_page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    std::string line_run;
    // Each line has its own number, so a piece that is lost, repeated or out of order changes the
    // result. An entity, a comment with a CR LF inside and a <% %> section give a cut many
    // constructs to fall into, and every seventh line ends in a lone CR.
    for (int i = 0; line_run.size() < (5u << 20); ++i) {
        line_run +=
            "<p class=\"c" + std::to_string(i) + "\">\xCF\xF0\xE8 &amp; <!-- x\r\n--> <% y %>";
        line_run += i % 7 == 0 ? "\r" : "\n";
    }
    // A mapping is filled with zero bytes up to the end of its last memory page. The first two
    // sizes leave 64 and 1 of them, an exact page leaves none, so that reading on would leave the
    // mapping, and the fourth puts a single byte in a fifth page. The last is the 5 MiB page.
    for (const std::size_t size :
         {memory_page - 64, memory_page - 1, memory_page, 4 * memory_page + 1, line_run.size()}) {
        const std::string page = line_run.substr(0, size);
        const std::string file = ScratchFile("mapped-page.html", page);
        // The editor's form of the page goes through the library in one call, and both ways of
        // giving the input must match it.
        const std::string editor = HtmlToRtf(AsEditorText(page));
        EXPECT_TRUE(Fx("html-to-rtf '" + file + "'").out == editor) << size;
        EXPECT_TRUE(Fx("html-to-rtf", page).out == editor) << size << " on standard input";
        // Made anew for each size, so nothing carries over from the page before. Unlike HtmlToRtf,
        // it is given the page as it stands in the file.
        HtmlRtfStream portable(HtmlRtfStream::Form::kPortable);
        EXPECT_TRUE(Fx("html-to-rtf --portable '" + file + "'").out == RunWhole(portable, page))
            << size;
    }
}

// 64 MiB through a pipe into a process allowed 48 MiB of address space: a command that held its
// input, as mime-decode and html-to-rtf once did, runs out of memory.
TEST(OrvanelFx, DecodersAndHtmlToRtfStreamInFlatMemory) {
    if (kSanitized) {
        GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space: a limit on it "
                        "cannot measure the tool's memory";
    }
    struct Case {
        const char* name;
        std::string producer;
        std::string command;
        std::string size;
    };
    // The -w0 keeps the base64 text on one line, as mime-decode does not allow for line breaks in
    // its length. Decoded, it must be the 64 MiB again: 67108864 bytes. An empty size means that
    // only a lower bound is checked.
    const Case cases[] = {
        {"mime-decode", "head -c 64M /dev/zero | base64 -w0", "mime-decode", "67108864"},
        {"html-to-rtf", "yes '<p class=\"x\">text &amp; more</p>' | head -c 64M", "html-to-rtf",
         "221662968"},
        {"html-to-rtf --portable",
         "yes '<p class=\"x\">\xCF\xF0\xE8\xE2\xE5\xF2 &amp; more</p>' | head -c 64M",
         "html-to-rtf --portable", ""},
    };
    for (const Case& c : cases) {
        // The limit is in KiB, so 49152 is 48 MiB. It is set in the shell and inherited by every
        // process of the pipeline, the producers included.
        const auto result = RunTool("ulimit -v 49152; " + c.producer + " | '" + kFx + "' " +
                                    c.command + " | wc -c");
        EXPECT_EQ(result.status, 0) << c.name;
        // A shell pipeline normally ends with the status of its last command, here wc, so a tool
        // that failed would show up in this message or in the byte count instead.
        EXPECT_EQ(result.err, "") << c.name;
        if (!c.size.empty()) {
            EXPECT_EQ(result.out, c.size + "\n") << c.name;
        } else {
            // The document adds markup to the text, so it must come out longer than the 64 MiB
            // that went in.
            EXPECT_GT(std::stoll(result.out), 64ll << 20) << c.name;
        }
    }
}

// A long file is mapped and written on several cores, which takes address space: where there is
// too little of it for the helpers, the page is written on one thread, all of it.
TEST(OrvanelFx, HtmlToRtfOfALongFileNeedsNoMoreAddressSpaceThanItself) {
    if (kSanitized) {
        GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space: a limit on it "
                        "cannot measure the tool's memory";
    }
    const std::string page = "yes '<p class=\"x\">text &amp; more</p>' | head -c 30M";
    // The piped run has no limit and sets the length that the limited run must reach.
    const auto piped = RunTool(page + " | '" + kFx + "' html-to-rtf | wc -c");
    // The page is written before the limit is set. Mapping its 30 MiB leaves 18 MiB of the 48 for
    // the program itself and whatever else it needs, and "&&" stops the chain if the file could
    // not be made.
    const auto limited = RunTool(page + " > long.html && ulimit -v 49152 && '" + kFx +
                                 "' html-to-rtf long.html | wc -c");
    EXPECT_EQ(limited.status, 0);
    EXPECT_EQ(limited.err, "");
    // Only lengths are compared: a page cut short because a helper could not start would give a
    // smaller number.
    EXPECT_EQ(limited.out, piped.out);
    EXPECT_GT(std::stoll(piped.out), 30ll << 20);
}

TEST(OrvanelFx, HtmlToRtfGivesTheEditorsDocumentAcrossChunks) {
    std::string page;
    // The page ends beyond 3 MiB, and its lines grow with the number in them, so chunk boundaries
    // fall at varying places within the markup.
    for (int i = 0; page.size() < (3u << 20) + 777; ++i) {
        page += "<p class=\"c" + std::to_string(i) + "\">\xCF\xF0\xE8 &amp; <!-- x\r\n--> <% y %>";
        page += i % 7 == 0 ? "\r" : "\n";
    }
    const auto result = Fx("html-to-rtf", page);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(result.out == HtmlToRtf(AsEditorText(page)));
    HtmlRtfStream portable(HtmlRtfStream::Form::kPortable);
    // The option is accepted before the command as well as after it.
    EXPECT_TRUE(Fx("--portable html-to-rtf", page).out == RunWhole(portable, page));
    const auto refused = Fx("hex --portable", "x");
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("--portable is only for html-to-rtf"), std::string::npos);
}

// Ctrl+C at the code prompt once left the terminal without echo.
TEST(OrvanelFx, InterruptAtTheCodePromptLeavesTheTerminalEchoing) {
    int terminal = -1;
    // Unlike Fx, this gives the tool a controlling terminal, which it needs to ask for the code.
    // The test keeps the master side in "terminal" and plays the user.
    const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_NE(child, -1);
    if (child == 0) {
        execl(kFx.c_str(), kFx.c_str(), "encrypt", static_cast<char*>(nullptr));
        // Reached only if the tool could not be started. Without it the child would run on as a
        // second copy of the test program.
        _exit(127);
    }
    const std::string prompt = "Code to encrypt with: ";
    std::string shown;
    pollfd wait_for{terminal, POLLIN, 0};
    // Output may arrive in fragments, so it is collected until the whole prompt is there. Ten
    // seconds without anything new, or a closed terminal, ends the wait, and the assertion below
    // then shows what had come.
    while (shown.find(prompt) == std::string::npos && poll(&wait_for, 1, 10000) > 0) {
        char buffer[256];
        const ssize_t got = read(terminal, buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        shown.append(buffer, static_cast<std::size_t>(got));
    }
    ASSERT_NE(shown.find(prompt), std::string::npos) << shown;
    termios during{};
    // The settings are read as soon as the prompt is seen, so the tool must switch echo off before
    // it prints the prompt, not after.
    ASSERT_EQ(tcgetattr(terminal, &during), 0);
    EXPECT_EQ(during.c_lflag & ECHO, 0u) << "the code must not be echoed";
    // Written to the master side, the terminal's own interrupt character raises SIGINT in the
    // foreground process, just as Ctrl+C does.
    const char interrupt = static_cast<char>(during.c_cc[VINTR]);
    ASSERT_EQ(write(terminal, &interrupt, 1), 1);
    int status = 0;
    // The child must have ended before the settings are read again, or the check could run ahead
    // of the tool restoring them.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The tool has to die of the signal, not exit normally, so that its caller can see that it was
    // interrupted.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
    termios after{};
    // The master side is still open, so the terminal keeps its settings after the child is gone;
    // closing it comes last for that reason.
    ASSERT_EQ(tcgetattr(terminal, &after), 0);
    EXPECT_NE(after.c_lflag & ECHO, 0u);
    close(terminal);
}

// utf8-to-win once threw its output away when a character had no Windows-1251 form (all of it under
// 1 MiB, the last chunk above), and a leading byte-order mark counted as such a character.
TEST(OrvanelFx, Utf8ToWinWritesTheWholeTextWithQuestionMarksAndThenReportsTheLoss) {
    // A character without a form gives status 1 with the full output, while bytes that are not
    // UTF-8 give status 1 with none.
    struct Case {
        const char* name;
        std::string input;
        std::string out;
        int status;
        std::string message;
    };
    const std::string emoji = "\xF0\x9F\x98\x80";
    const std::string mark = "\xEF\xBB\xBF";
    std::string long_input;
    std::string long_out;
    // A line is 12 bytes in UTF-8 and 6 in Windows-1251, so 3.6 million bytes go in and 1.8
    // million come out. The count in the message has to add up over all the chunks.
    for (int i = 0; i < 300000; ++i) {
        long_input += "\xD0\x9F\xD1\x80\xD0\xB8 " + emoji + "\n";  // "При 😀"
        long_out += "\xCF\xF0\xE8 ?\n";
    }
    // A mark is dropped only at the very start and only when whole: "\xEF\xBB" alone is a fault at
    // byte 0, and inside the text the same character becomes "?". Its 3 bytes still count for
    // positions, so the fault after "ab" is at byte 5.
    const Case cases[] = {
        {"an emoji and a euro sign", "emoji " + emoji + " and \xE2\x82\xAC\n", "emoji ? and \x88\n",
         1, "1 character has no Windows-1251 form"},
        {"more than three chunks", long_input, long_out, 1,
         "300000 characters have no Windows-1251 form"},
        {"a byte-order mark", mark + "\xD0\x81\xD0\xB6\n", "\xA8\xE6\n", 0, ""},
        {"a byte-order mark and an emoji", mark + emoji, "?", 1, "1 character has"},
        {"only a byte-order mark", mark, "", 0, ""},
        {"the start of a mark only", "\xEF\xBB", "", 1, "at byte 0"},
        {"a mark is counted in the position of a fault", mark + "ab\xFF", "", 1, "at byte 5"},
        {"a mark inside the text is a character", "a" + mark, "a?", 1, "1 character has"},
    };
    for (const Case& c : cases) {
        const auto result = Fx("utf8-to-win", c.input);
        EXPECT_EQ(result.status, c.status) << c.name << ": " << result.err;
        // The sizes come first because they print as two numbers, which is more use than a bare
        // false for the long case.
        EXPECT_EQ(result.out.size(), c.out.size()) << c.name;
        EXPECT_TRUE(result.out == c.out) << c.name;
        // An empty message is found in any text, so those cases rest on the status and the output.
        EXPECT_NE(result.err.find(c.message), std::string::npos) << c.name << ": " << result.err;
    }
}

// The whole line is compared, its break included, so a change of version or build number has to be
// made here as well.
TEST(OrvanelFx, Version) {
    EXPECT_EQ(Fx("--version").out, "orvanel-fx (Orvanel v1.0, build 1.06.2)\n");
}

}  // namespace

// convert goes between any two file encodings as iconv does, with a mark and breaks on request;
// what cannot be written is counted, and the rest is written all the same.
TEST(OrvanelFx, ConvertGoesBetweenFileEncodingsAsIconvDoes) {
    if (!testing_tools::HaveTool("iconv")) {
        GTEST_SKIP() << "iconv is not installed";
    }
    // Has a form in all seven encodings, so none of the pairs may report a loss.
    const std::string utf8 = "Вчера вечером шёл дождь.\nЁлка и щи: 3 штуки!\n";
    const struct {
        const char* ours;
        const char* iconv;
    } encodings[] = {{"windows-1251", "CP1251"},  {"utf-8", "UTF-8"},   {"utf-16le", "UTF-16LE"},
                     {"utf-16be", "UTF-16BE"},    {"koi8-r", "KOI8-R"}, {"dos-866", "CP866"},
                     {"iso-8859-5", "ISO-8859-5"}};
    // Makes both the tool's input and the expected output from the same UTF-8 text, so the tool is
    // compared with iconv and not with its own reverse direction.
    const auto iconv = [&](const char* to, const std::string& text) {
        return RunTool(std::string("iconv -f UTF-8 -t ") + to, text).out;
    };
    // All 49 pairs are run, an encoding to itself included. Without --breaks the LF breaks must
    // come through unchanged.
    for (const auto& from : encodings) {
        for (const auto& to : encodings) {
            SCOPED_TRACE(std::string(from.ours) + " to " + to.ours);
            const auto result = Fx(std::string("convert --from ") + from.ours + " --to " + to.ours,
                                   iconv(from.iconv, utf8));
            EXPECT_EQ(result.status, 0) << result.err;
            EXPECT_EQ(result.out, iconv(to.iconv, utf8));
        }
    }
    std::string crlf;
    for (const char c : utf8) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    EXPECT_EQ(Fx("convert --from koi8-r --to utf-8 --bom --breaks crlf", iconv("KOI8-R", utf8)).out,
              "\xEF\xBB\xBF" + crlf);
    // The reverse direction: the mark at the start is dropped, CR LF becomes LF, and the values
    // are given after "=". The name "cp866" works as well as "dos-866".
    EXPECT_EQ(Fx("convert --from=utf-8 --to=cp866 --breaks=lf", "\xEF\xBB\xBF" + crlf).out,
              iconv("CP866", utf8));

    // The emoji is lost on the way into Windows-1251, and «, » and № on the way to KOI8-R, and the
    // message gives their sum, 4. The three letters arrive as DE C1 CA.
    const auto lossy = Fx("convert --from utf-8 --to koi8-r", "«чай» \xF0\x9F\x98\x80 №1\n");
    EXPECT_EQ(lossy.status, 1);
    EXPECT_EQ(lossy.out, "?\xDE\xC1\xCA? ? ?1\n");
    EXPECT_NE(lossy.err.find("4 characters have no form in KOI8-R"), std::string::npos)
        << lossy.err;
    // A byte that is not UTF-8 is a fault of the input, hence 1; the wrong command lines below
    // give 2.
    EXPECT_EQ(Fx("convert --from utf-8 --to koi8-r", "ok\xFF").status, 1);
    // One side missing, an unknown name, a mark for an encoding that takes none, an unknown kind
    // of break, and --from on a command other than convert.
    for (const char* usage :
         {"convert --to utf-8", "convert --from utf-8", "convert --from latin1 --to utf-8",
          "convert --from utf-8 --to koi8-r --bom", "convert --from utf-8 --to koi8-r --breaks x",
          "lower --from utf-8"}) {
        EXPECT_EQ(Fx(usage).status, 2) << usage;
    }
}
