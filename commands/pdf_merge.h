#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Joins PDF files that the print's PDF engine wrote for consecutive page ranges into one file of
// all their pages in order. It reads only the form that engine writes (one cross-reference
// table, objects of generation 0, a catalog of one flat page tree, an information dictionary)
// and refuses anything else, so that a file it cannot join for certain is never written half
// right. Stream data is copied byte for byte; only the object numbers in the objects'
// dictionaries change.
namespace pdf_merge {

// One range's file: its size and a way to read a stretch of it.
struct Part {
    std::size_t size = 0;
    std::function<bool(std::size_t offset, std::size_t size, std::string& out)> read;
};

// Takes the joined file's bytes in order; false when they could not be written.
using Writer = std::function<bool(std::string_view bytes)>;

// Writes the joined file; false when a part is not in the expected form, cannot be read, or the
// writer failed: what was written by then is to be thrown away.
bool Merge(const std::vector<Part>& parts, const Writer& write);

}  // namespace pdf_merge
