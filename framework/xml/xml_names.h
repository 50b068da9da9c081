// The names and fixed texts of XML persistence, held as BSTRs because the DOM calls take them.
//
// One set, built once per module and shared by all threads: either by InitializeXmlNames, which
// the module frame calls at start-up after its object map and before the enum tag maps are
// built, or, failing that, on first use. TerminateXmlNames releases it at unload, after the
// module has terminated; a later use builds a fresh set.
#pragma once

#include "platform/oleauto.h"
#include "platform/types.h"

namespace _xml_util {

// The type-name prefix of every class of the model.
inline constexpr wchar_t kClassNamePrefix[] = L"VireoRuvozov.";
// The version that every class writes, and the one assumed for an element without.
inline constexpr wchar_t kCurrentVersion[] = L"2";
inline constexpr wchar_t kDefaultVersion[] = L"1";

struct XmlNames {
    // Attribute names and values of the DOM path.
    BSTR xsiType;         // "xsi:type"
    BSTR xsiNil;          // "xsi:nil"
    BSTR id;              // "id"
    BSTR contentId;       // "content-id"
    BSTR version;         // "version"
    BSTR defaultVersion;  // "1"
    BSTR variantType;     // "VariantType"
    BSTR dateTime;        // "dateTime"
    BSTR dateFormat;      // "%d-%u-%uT%u:%u:%u.%u"
    BSTR encrAlgo;        // "EncrAlgo"
    BSTR encrAlgoValue;   // "DV8-EncryptPasswordDB"
    BSTR xmlnsVos;        // "xmlns:vos"
    VARIANT vosNamespace; // VT_BSTR "urn:vireo-reports:schemas"
    VARIANT nilTrue;      // VT_BSTR "true", the value of "xsi:nil"

    // Area and section kinds: pair texts "vos:Report", "vos:Page", "vos:Group", "vos:Details", "";
    // type texts "vos:Header", "vos:Footer", "vos:Details", "".
    BSTR areaPairTexts[5];
    BSTR areaTypeTexts[4];
    // The namespace declaration of the SAX path.
    BSTR namespaceDeclarationName;   // "xmlns:vos"
    BSTR namespaceDeclarationValue;  // "urn:vireo-reports:schemas"
};

// The set, built on first use; throws std::bad_alloc when it cannot be built.
const XmlNames& Names();

// Builds the set unless it exists: S_OK, or E_OUTOFMEMORY (the module's start-up then fails).
HRESULT InitializeXmlNames() noexcept;

// Releases the set. No persistence may run during the call; the BSTRs handed out dangle.
void TerminateXmlNames() noexcept;

}  // namespace _xml_util
