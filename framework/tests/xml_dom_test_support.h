// Test classes and DOM helpers of the DOM persistence tests.
//
// CTestRecord holds a member of every kind that the helpers carry and exchanges them all; it is
// built on the object core (Cloneable, ITVOObject) over a plain class interface;
// CTestLeaf is a small class that registers no ProgID, so that it can only be created through
// the module's class lookup or a factory. RegisterTestClasses() registers both class objects, the
// ProgIDs "VireoRuvozov.TestRecord" and "Outside.TestRecord" (of the record's class) and the class
// lookup, once per process.
#pragma once

#include <gtest/gtest.h>

#include <cwchar>
#include <map>
#include <string>
#include <vector>

#include "atl/atl.h"
#include "cloneable.h"
#include "enum_tag_maps.h"
#include "isxmlserializableimpl.h"
#include "persist/persistcontext.h"
#include "platform/com.h"
#include "platform/registry.h"
#include "xml_dom_area_kind.h"
#include "xml_dom_containers.h"
#include "xml_dom_encrypted.h"
#include "xml_dom_typed_variant.h"

namespace xmltest {

using namespace ATL;
using namespace _xml_util;

inline constexpr CLSID CLSID_TestRecord = make_guid("2034AEC8-854D-4C6F-B081-C98FCE93C163");
inline constexpr CLSID CLSID_TestLeaf = make_guid("E060CE85-8746-4EFB-93DA-7CCEBEA635FE");

}  // namespace xmltest

PLATFORM_INTERFACE_IID(ITestRecord, "808863BD-2269-4697-952F-F1F561D492AC");
struct ITestRecord : IUnknown {
    STDMETHOD(Clone)(VARIANT_BOOL deep, ITestRecord** clone) PURE;
    STDMETHOD(CopyTo)(ITestRecord* target, VARIANT_BOOL deep) PURE;
    STDMETHOD(Equals)(ITestRecord* other, VARIANT_BOOL* equal) PURE;
    STDMETHOD(get_ClassName)(BSTR* name) PURE;

protected:
    ~ITestRecord() = default;
};

PLATFORM_INTERFACE_IID(ITestLeaf, "D97BA3E3-59DE-4503-B1B2-17E733DC7CFE");
struct ITestLeaf : IUnknown {
    STDMETHOD(get_Value)(LONG* value) PURE;
    STDMETHOD(put_Value)(LONG value) PURE;

protected:
    ~ITestLeaf() = default;
};

namespace xmltest {

// ---------------------------------------------------------------- comparisons

inline bool SameString(const wchar_t* a, UINT na, const wchar_t* b, UINT nb) {
    if (!a || !b) return !a && !b;  // NULL and "" differ here: the tests look for exactly that
    return na == nb && std::wmemcmp(a, b, na) == 0;
}
inline bool SameBstr(BSTR a, BSTR b) { return SameString(a, SysStringLen(a), b, SysStringLen(b)); }

template <class I>
bool SameObject(I* a, I* b) {
    if (!a || !b) return !a && !b;
    if (a == b) return true;
    VARIANT_BOOL equal = VARIANT_FALSE;
    return SUCCEEDED(a->Equals(b, &equal)) && equal;
}

// The same type and value; objects by their content.
bool SameVariant(const VARIANT& a, const VARIANT& b);

// ---------------------------------------------------------------- test classes

class CTestLeaf : public ITestLeaf,
                  public ISXmlSerializableImpl<CTestLeaf>,
                  public CComObjectRootEx<CComMultiThreadModel>,
                  public CComCoClass<CTestLeaf, &CLSID_TestLeaf> {
public:
    DECLARE_NO_REGISTRY()
    DECLARE_KO_CLASS_NAME(TestLeaf)
    BEGIN_COM_MAP(CTestLeaf)
        COM_INTERFACE_ENTRY(ITestLeaf)
        COM_INTERFACE_ENTRY(ISPersistXml)
    END_COM_MAP()

    STDMETHOD(get_Value)(LONG* value) override {
        if (!value) return E_POINTER;
        *value = m_value;
        return S_OK;
    }
    STDMETHOD(put_Value)(LONG value) override {
        m_value = value;
        return S_OK;
    }

    void ExchangeXml(IXMLDOMElement* element, bool load, PersistenceContext* context) {
        if (load) {
            ReadChild(element, L"Value", &m_value);
        } else {
            WriteVersionAttribute(element, context, kCurrentVersion);
            WriteChild(element, L"Value", m_value);
        }
    }

    LONG m_value = 0;
};

class CTestRecord : public Cloneable<CTestRecord, ITestRecord, ITestRecord>,
                    public ISXmlSerializableImpl<CTestRecord>,
                    public ISPersistXmlContentReferenceImpl<CTestRecord, ITestRecord>,
                    public CComObjectRootEx<CComMultiThreadModel>,
                    public CComCoClass<CTestRecord, &CLSID_TestRecord> {
public:
    DECLARE_NO_REGISTRY()
    DECLARE_KO_CLASS_NAME(TestRecord)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    BEGIN_COM_MAP(CTestRecord)
        COM_INTERFACE_ENTRY(ITestRecord)
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY(ISPersistXmlContentReference)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    // Loads of any record, for the tests that count how often a shared object is read.
    static int& Loads() {
        static int loads = 0;
        return loads;
    }
    // A new record; p holds the C++ object for direct access to the members.
    static CComPtr<ITestRecord> Make(CComObject<CTestRecord>** p = nullptr);
    static CTestRecord* Of(ITestRecord* record) { return static_cast<CTestRecord*>(record); }

    // The test's shortcut: the other record's members are reached directly, not through
    // accessors that the plain class interface does not have.
    HRESULT CopyOrCompare(ITestRecord* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override;

    void ExchangeXml(IXMLDOMElement* element, bool load, PersistenceContext* context);

    CComBSTR m_name;
    _bstr_t m_note;
    LONG m_count = 0;
    SHORT m_small = 0;
    double m_ratio = 0;
    bool m_flag = false;
    VARIANT_BOOL m_enabled = VARIANT_FALSE;
    LONG m_lineStyle = 0;    // CLineStyleEnumTagMap
    LONG m_reportStyle = 0;  // CRuvozoVtyleEnumTagMap, a flag set
    LONG m_areaKind = 0;
    CComVariant m_plain;
    CComVariant m_typed;
    CComVariant m_when;
    CComBSTR m_password;
    CComPtr<ITestRecord> m_child;
    CComPtr<ITestRecord> m_other;
    CComPtr<ITestLeaf> m_leaf;
    std::vector<CComPtr<ITestRecord>> m_items;
    std::map<LONG, CComPtr<ITestRecord>> m_formulas;  // CBorderFormulaTypeEnumTagMap keys
};

// Registers the test classes for the process (once).
void RegisterTestClasses();

// ---------------------------------------------------------------- documents

// A new document whose element is <Root/>.
CComPtr<IXMLDOMElement> NewRoot(const wchar_t* name = L"Root");
// The element serialised and parsed again into a new document: the trip through text.
CComPtr<IXMLDOMElement> ThroughText(IXMLDOMElement* element);
// An element parsed from text (the document element).
CComPtr<IXMLDOMElement> Parse(const wchar_t* xml);
std::wstring XmlOf(IXMLDOMNode* node);
// The value of an attribute, or "(none)".
std::wstring AttributeOf(IXMLDOMElement* element, const wchar_t* name);
// The text of child name, "(missing)" without it.
std::wstring ChildText(IXMLDOMNode* parent, const wchar_t* name);
int CountChildren(IXMLDOMNode* parent, const wchar_t* name);

CComPtr<PersistenceContext> NewContext(ULONG flags = 0, PersistObjectFactory* factory = nullptr);

// Runs body and answers the HRESULT it raised (S_OK when it raised nothing).
template <class Body>
HRESULT Raised(Body&& body) {
    try {
        body();
        return S_OK;
    } catch (const _com_error& e) {
        return e.Error();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

inline CComVariant MakeVariant(VARTYPE vt) {
    CComVariant v;
    v.vt = vt;
    return v;
}

}  // namespace xmltest
