#pragma once

#include <QString>
#include <string>
#include <string_view>

// Whole files as bytes: no decoding, no byte-order marks, no locale. Failures throw
// std::runtime_error naming the file and the reason.
std::string ReadWholeFile(const QString& path);

// Writes through a temporary file beside the target and a rename over it, so a save that fails
// part-way leaves the previous file intact. The target keeps its permissions, a symbolic link
// is written through to its target, and a read-only file is refused before anything is written.
void WriteWholeFile(const QString& path, std::string_view bytes);
