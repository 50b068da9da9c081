// DOM persistence of an area's or section's kind: two string children, "AreaPairType" and
// "AreaType", holding qualified names in the report schema's namespace, which the owner's
// element declares ("xmlns:vos"). Kinds that name no band write nothing and load as 0.
#pragma once

#include "area_kind.h"
#include "xml_dom_values.h"

namespace _xml_util {

// Saving (load false) writes the declaration on element and the two children; loading sets
// *kind from the two children (0 when either is missing or empty, or the pair names no kind).
void ExchangeAreaKindXml(LONG* kind, IXMLDOMElement* element, bool load, PersistenceContext* context);

}  // namespace _xml_util
