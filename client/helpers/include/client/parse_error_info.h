// The error information of an XML text that did not parse, as the caller of a load reads it.
#pragma once

#include "client/client.h"
#include "platform/xmldom.h"

namespace tabulon_client {

// Sets the thread's error information from the document's parse error ("line L, column C:
// reason", the form the SAX reader reports), fills failure when given, and answers the parser's
// code, E_FAIL without one.
HRESULT ReportParseError(IXMLDOMDocument* document, XmlParseFailure* failure = nullptr);

}  // namespace tabulon_client
