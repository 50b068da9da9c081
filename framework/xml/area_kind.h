// The XML form of an area's or section's kind: not a number or a tag but two qualified names in
// the report schema's namespace, the pair ("vos:Report", "vos:Page", "vos:Group", "vos:Details")
// and the type within the pair ("vos:Header", "vos:Footer", "vos:Details").
//
// These are the pure parts, shared by both paths. The DOM exchange (ExchangeAreaKindXml: on save
// the "xmlns:vos" attribute on the owner's own element, then the children "AreaPairType" and
// "AreaType"; on load the kind parsed from both children, 0 unless both are non-empty) and the
// SAX namespace declaration (DeclareAreaKindNamespace) are built on AreaKindToTexts,
// ParseAreaKind and the constants below.
#pragma once

#include "platform/types.h"

namespace _xml_util {

inline constexpr wchar_t kAreaKindNamespacePrefix[] = L"vos";
inline constexpr wchar_t kAreaKindNamespaceUri[] = L"urn:vireo-reports:schemas";
inline constexpr wchar_t kAreaKindNamespaceAttribute[] = L"xmlns:vos";
inline constexpr wchar_t kAreaPairTypeElement[] = L"AreaPairType";
inline constexpr wchar_t kAreaTypeElement[] = L"AreaType";

struct AreaKindTexts {
    const wchar_t* pairType;  // never NULL; empty for a kind that is not written
    const wchar_t* areaType;  // never NULL; empty for a kind that is not written
};

// The two texts of a kind; both empty for 0, 6, 255 and every value that names no band.
AreaKindTexts AreaKindToTexts(LONG kind) noexcept;

// Whether a kind has texts, that is whether saving writes it at all.
bool IsWrittenAreaKind(LONG kind) noexcept;

// The kind that a pair text and a type text name, compared without regard to case (the prefix
// is part of the text); 0 for any other combination and for a NULL text on either side.
LONG ParseAreaKind(const wchar_t* pairType, const wchar_t* areaType) noexcept;

}  // namespace _xml_util
