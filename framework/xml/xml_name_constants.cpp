/*
 * Passes the module frame's start-up and unload calls to the shared name set.
 */
#include "xml_name_constants.h"

#include "xml_names.h"

namespace _xml_util {

bool InitializeXmlNameConstants() noexcept { return SUCCEEDED(InitializeXmlNames()); }

void TerminateXmlNameConstants() noexcept { TerminateXmlNames(); }

}  // namespace _xml_util
