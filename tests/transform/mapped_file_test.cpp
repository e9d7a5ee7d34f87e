#include "platform/mapped_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "tests/transform/tool_run.h"

namespace {

using platform::MappedFile;
using testing_tools::RandomBytes;
using testing_tools::ScratchFile;

struct OpenFile {
    explicit OpenFile(const std::string& path) : file(std::fopen(path.c_str(), "rb")) {}
    ~OpenFile() { std::fclose(file); }
    std::FILE* file;
};

// The zero bytes after the file are what lets a scanner read past its end: they must be there
// whatever the file's size, a whole number of pages included.
TEST(MappedFile, GivesTheFileFollowedByZeroBytes) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    for (const std::size_t size : {std::size_t{1}, page - 64, page - 1, page, page + 1, 3 * page,
                                   std::size_t{(3 << 20) + 17}}) {
        const std::string bytes = RandomBytes(size, static_cast<unsigned>(size));
        OpenFile open(ScratchFile("mapped.bin", bytes));
        const auto mapped = MappedFile::Map(open.file, size);
        ASSERT_NE(mapped, nullptr) << size;
        ASSERT_EQ(mapped->bytes(), bytes) << size;
        const char* tail = mapped->bytes().data() + size;
        EXPECT_TRUE(std::all_of(tail, tail + MappedFile::kZeroTail, [](char c) { return c == 0; }))
            << size;
        // Memory given back is read again from the file when it is touched.
        mapped->Release(size);
        EXPECT_EQ(mapped->bytes(), bytes) << size << ", after its memory was given back";
    }
}

TEST(MappedFile, LeavesToReadingWhatItCannotMap) {
    const std::string file = ScratchFile("mapped.txt", "some text");
    const std::string empty = ScratchFile("mapped-empty.txt", "");
    {
        OpenFile open(empty);
        EXPECT_EQ(MappedFile::Map(open.file, 100), nullptr) << "empty file";
    }
    {
        OpenFile open(file);
        EXPECT_EQ(MappedFile::Map(open.file, 8), nullptr) << "larger than asked for";
    }
    {
        OpenFile open(file);
        std::fgetc(open.file);
        EXPECT_EQ(MappedFile::Map(open.file, 100), nullptr) << "partly read";
    }
    std::FILE* pipe = ::popen("printf text", "r");
    ASSERT_NE(pipe, nullptr);
    EXPECT_EQ(MappedFile::Map(pipe, 100), nullptr) << "pipe";
    ::pclose(pipe);
}

}  // namespace
