// libFuzzer target: the input as the DOM form of a report document.
#include "fuzz_load.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return tabulon_fuzz::RunOne(tabulon_fuzz::Path::Dom, data, size);
}
