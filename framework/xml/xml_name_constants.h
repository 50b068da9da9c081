// The global XML name constants of the DOM persistence helpers (element and attribute names
// shared by every class's ExchangeXml).
//
// Start-up order: the module frame builds them in its own translation unit after the object map
// and before the enum tag maps, and destroys them after the tag maps, once the module has
// terminated (see kotabulon.cpp). The set itself is xml_names.h's; these two functions are the
// frame's hook for it.
#pragma once

namespace _xml_util {

// Answers false when memory ran out.
bool InitializeXmlNameConstants() noexcept;
void TerminateXmlNameConstants() noexcept;

}  // namespace _xml_util
