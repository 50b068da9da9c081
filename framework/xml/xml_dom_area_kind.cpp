#include "xml_dom_area_kind.h"

namespace _xml_util {

using ATL::CComBSTR;

void ExchangeAreaKindXml(LONG* kind, IXMLDOMElement* element, bool load, PersistenceContext* context) {
    if (!kind) _com_issue_error(E_POINTER);
    if (load) {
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
    SetAttribute(element, names.xmlnsVos, names.vosNamespace);
    CComBSTR pairType(texts.pairType);
    CComBSTR areaType(texts.areaType);
    WriteChild(element, kAreaPairTypeElement, pairType, context);
    WriteChild(element, kAreaTypeElement, areaType, context);
}

}  // namespace _xml_util
