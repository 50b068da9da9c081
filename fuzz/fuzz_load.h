// What both fuzz targets do with one input: load it into a new report document along their
// path, and if it loads, clone, compare, save, reload and compare again; then release it all and
// check that no object of the model is left alive. A broken rule aborts, which the fuzzer
// reports with the input.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tabulon_fuzz {

enum class Path { Dom, Sax };

int RunOne(Path path, const uint8_t* data, size_t size);

}  // namespace tabulon_fuzz
