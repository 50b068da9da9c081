// A handler that is not the framework's, behind the face of known names that the reader calls.
// Apart from the reader, so that the reader's calls through the face are not taken for calls of
// this class, which only tests' handlers and other callers' reach.
#pragma once

#include "persist/sax_known_names.h"

namespace sax {

// A new face of known names over handler (holding a reference to it) whose calls go to the
// public calls they stand for; NULL when there is no memory for it.
SaxKnownNameHandler* NewForeignHandler(IVOSAXEventHandler* handler) noexcept;

}  // namespace sax
