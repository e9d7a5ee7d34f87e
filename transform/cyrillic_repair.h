#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "transform/chunk_transform.h"

namespace transform {

// The ways Russian text reaches the editor's code page damaged, and the reading that undoes each.
enum class Reading {
    kWindows1251,        // already right
    kDos866,             // DOS-866 bytes
    kKoi8r,              // KOI8-R bytes
    kIso88595,           // ISO-8859-5 bytes
    kUtf8,               // UTF-8 bytes
    kUtf8Twice,          // UTF-8 shown as Windows-1251 and saved again as UTF-8
    kKoi8rInUtf8,        // KOI8-R shown as Windows-1251 and saved as UTF-8
    kWindows1251AsKoi8r  // Windows-1251 shown as KOI8-R and saved as Windows-1251
};

// A short English name of the damage: "KOI8-R", "UTF-8 twice", ...
std::string_view ReadingName(Reading reading);

struct Detection {
    Reading reading = Reading::kWindows1251;
    // How sure the detector is that `reading` is the right one, from 0 to 1.
    double confidence = 0;
    // False when no reading is clearly better than taking the bytes as they are: then `reading`
    // is kWindows1251 and nothing should change.
    bool found = false;
};

// How much of a text the detector looks at: the first bytes, which decide for all of it.
inline constexpr std::size_t kDetectionSample = 256 * 1024;

// Finds the reading that turns the first kDetectionSample bytes of `text` into the most likely
// Russian text, scored by the pairs of letters it holds. Text without Cyrillic bytes, binary data
// and text that is already good Windows-1251 come back with `found` false.
Detection DetectReading(std::string_view text);

// The text read the given way, in Windows-1251. Throws DecodeError when a UTF-8 reading meets
// bytes that are not UTF-8.
std::string Repair(std::string_view text, Reading reading);
std::unique_ptr<ChunkTransform> RepairTransform(Reading reading);

// A stream whose transformation is chosen by its first bytes: `choose` gets the first
// kDetectionSample bytes (or all of a shorter input) and returns the transformation that the
// whole stream then goes through.
class DecidingTransform : public ChunkTransform {
public:
    using Chooser = std::unique_ptr<ChunkTransform> (*)(std::string_view sample);

    explicit DecidingTransform(Chooser choose) : choose_(choose) {}

    void Feed(std::string_view input, std::string& output) override;
    void Finish(std::string& output) override;

private:
    void Decide(std::string& output);

    Chooser choose_;
    std::string sample_;
    std::unique_ptr<ChunkTransform> chosen_;
};

}  // namespace transform
