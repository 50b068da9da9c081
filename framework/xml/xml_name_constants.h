// The global XML name constants of the DOM persistence helpers (element and attribute names
// shared by every class's ExchangeXml).
//
// Start-up order: the module frame builds them in its own translation unit after the object map
// and before the enum tag maps, and destroys them after the tag maps, once the module has
// terminated (see kotabulon.cpp). Whatever global names the DOM helpers need built at run time
// are built and freed by these two functions; constants that need no building stay out of them.
#pragma once

namespace _xml_util {

// Answers false when memory ran out.
bool InitializeXmlNameConstants() noexcept;
void TerminateXmlNameConstants() noexcept;

}  // namespace _xml_util
