// What the registry tells the rest of the platform library (not exported).
#pragma once

#include <cstdint>

namespace platform::internal {

// Grows with every change of the registry's contents (keys created or deleted, values set or
// deleted, the file loaded again), so that what was read from it can be kept until it changes.
uint64_t registry_generation() noexcept;

}  // namespace platform::internal
