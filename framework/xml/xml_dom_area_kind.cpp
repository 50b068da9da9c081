#include "xml_dom_area_kind.h"

#include <iterator>
#include <string>

#include "platform/internal/xmldom_direct.h"

namespace _xml_util {

using ATL::CComBSTR;

namespace {

// The child's text as ReadChild reads a string, into out when it is short ASCII (empty for a
// missing, empty or NULL one); false when our DOM cannot answer so or the text is another.
template <size_t N>
bool ReadShortAsciiChild(IXMLDOMElement* parent, const wchar_t* name, wchar_t (&out)[N]) {
    XmlDomChildText t;
    const HRESULT hr = XmlDomReadChildText(parent, name, Names().xsiNil, &t);
    if (hr == E_NOINTERFACE) return false;
    CheckDomResult(hr, parent);
    out[0] = 0;
    if (hr != S_OK || !t.text || t.size == 0) return true;
    if (t.size >= N) return false;
    for (size_t i = 0; i < t.size; ++i) {
        if (static_cast<unsigned char>(t.text[i]) >= 0x80) return false;
        out[i] = wchar_t(t.text[i]);
    }
    out[t.size] = 0;
    return true;
}

}  // namespace

void ExchangeAreaKindXml(LONG* kind, IXMLDOMElement* element, bool load, PersistenceContext* context) {
    if (!kind) _com_issue_error(E_POINTER);
    if (load) {
        // Our own DOM answers both texts in place: short ASCII ones (all that name a kind) are
        // matched without a BSTR each.
        if (element) {
            wchar_t pair[32], type[32];
            if (ReadShortAsciiChild(element, kAreaPairTypeElement, pair) &&
                ReadShortAsciiChild(element, kAreaTypeElement, type)) {
                *kind = pair[0] && type[0] ? ParseAreaKind(pair, type) : 0;
                return;
            }
        }
        CComBSTR pairType;
        CComBSTR areaType;
        ReadChild(element, kAreaPairTypeElement, &pairType);
        ReadChild(element, kAreaTypeElement, &areaType);
        *kind = pairType.Length() > 0 && areaType.Length() > 0 ? ParseAreaKind(pairType, areaType) : 0;
        return;
    }
    AreaKindTexts texts = AreaKindToTexts(*kind);
    if (!texts.pairType[0]) return;
    const XmlNames& names = Names();
    static const std::string vosAscii(std::begin(kAreaKindNamespaceUri), std::end(kAreaKindNamespaceUri) - 1);
    SetAttribute(element, names.xmlnsVos, static_cast<const wchar_t*>(names.vosNamespace.bstrVal), vosAscii);
    WriteFixedTextChild(element, kAreaPairTypeElement, texts.pairType, context);
    WriteFixedTextChild(element, kAreaTypeElement, texts.areaType, context);
}

}  // namespace _xml_util
