// The test classes of the DOM persistence tests and the process-wide registration they need.
#include <mutex>

#include "xml_dom_test_support.h"

namespace xmltest {

// The types must match before any value is looked at and nothing is coerced, so a VT_I4 of 5 and a
// VT_R8 of 5.0 differ. A type without a case here, such as an array, compares unequal even to
// itself.
bool SameVariant(const VARIANT& a, const VARIANT& b) {
    if (a.vt != b.vt) return false;
    switch (a.vt) {
    case VT_EMPTY:
    case VT_NULL: return true;
    case VT_BSTR: return SameBstr(a.bstrVal, b.bstrVal);
    case VT_I1: return a.cVal == b.cVal;
    case VT_UI1: return a.bVal == b.bVal;
    case VT_I2: return a.iVal == b.iVal;
    case VT_UI2: return a.uiVal == b.uiVal;
    case VT_I4: return a.lVal == b.lVal;
    case VT_UI4: return a.ulVal == b.ulVal;
    case VT_R4: return a.fltVal == b.fltVal;
    case VT_R8: return a.dblVal == b.dblVal;
    case VT_CY: return a.cyVal.int64 == b.cyVal.int64;
    case VT_DATE: return a.date == b.date;
    case VT_BOOL: return a.boolVal == b.boolVal;
    case VT_DECIMAL: return VarDecCmp(&a.decVal, &b.decVal) == VARCMP_EQ;
    // If either side is a record, both go to SameObject, with NULL standing for the side that is
    // not one. Two objects that are not records match by pointer alone.
    case VT_UNKNOWN:
    case VT_DISPATCH: {
        CComQIPtr<ITestRecord> ra(a.punkVal);
        CComQIPtr<ITestRecord> rb(b.punkVal);
        if (ra || rb) return SameObject<ITestRecord>(ra, rb);
        return a.punkVal == b.punkVal;
    }
    default: return false;
    }
}

// ---------------------------------------------------------------- CTestRecord

CComPtr<ITestRecord> CTestRecord::Make(CComObject<CTestRecord>** p) {
    // CreateInstance hands back an object with a reference count of zero; the smart pointer below
    // takes the first reference. The pointer stored through p is not counted, so it is valid only
    // while some reference to the record lives.
    CComObject<CTestRecord>* object = nullptr;
    EXPECT_EQ(CComObject<CTestRecord>::CreateInstance(&object), S_OK);
    CComPtr<ITestRecord> record(object);
    if (p) *p = object;
    return record;
}

// One body serves both copying and comparing, chosen by mode, so a new member has to be added to
// both halves. A copy that fails midway returns at once and leaves the target partly overwritten.
HRESULT CTestRecord::CopyOrCompare(ITestRecord* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) {
    HRESULT hr = S_OK;
    if (!CopyOrCompareProceed(other, equal, mode, KO_HERE, &hr)) return hr;
    CTestRecord* o = Of(other);
    if (mode == KOCopyMode) {
        // The target is released first because Clone writes through its address, which CComPtr
        // expects to be empty. A NULL source leaves NULL, a shallow copy shares the pointer and a
        // deep one asks the source for a clone. A record held by both m_child and m_other is
        // therefore cloned twice.
        auto child = [&](ITestRecord* from, CComPtr<ITestRecord>& to) -> HRESULT {
            to.Release();
            if (!from) return S_OK;
            if (!deep) {
                to = from;
                return S_OK;
            }
            return from->Clone(deep, &to);
        };
        o->m_name = m_name;
        o->m_note = m_note;
        o->m_count = m_count;
        o->m_small = m_small;
        o->m_ratio = m_ratio;
        o->m_flag = m_flag;
        o->m_enabled = m_enabled;
        o->m_lineStyle = m_lineStyle;
        o->m_reportStyle = m_reportStyle;
        o->m_areaKind = m_areaKind;
        o->m_plain = m_plain;
        o->m_typed = m_typed;
        o->m_when = m_when;
        o->m_password = m_password;
        // The leaf is shared even in a deep copy, so a later put_Value shows in both records.
        o->m_leaf = m_leaf;
        if (FAILED(hr = child(m_child, o->m_child))) return hr;
        if (FAILED(hr = child(m_other, o->m_other))) return hr;
        o->m_items.clear();
        // NULL entries go through child() too and stay in place, which keeps positions and size
        // the same.
        for (const auto& item : m_items) {
            CComPtr<ITestRecord> c;
            if (FAILED(hr = child(item, c))) return hr;
            o->m_items.push_back(c);
        }
        o->m_formulas.clear();
        for (const auto& [key, item] : m_formulas) {
            CComPtr<ITestRecord> c;
            if (FAILED(hr = child(item, c))) return hr;
            o->m_formulas[key] = c;
        }
        return S_OK;
    }
    // The container sizes are part of this test so that the loops further down can walk both sides
    // without running past the shorter one. m_ratio is compared exactly, with no tolerance.
    bool same = SameBstr(m_name, o->m_name) &&
                SameString(m_note, m_note.length(), o->m_note, o->m_note.length()) && m_count == o->m_count &&
                m_small == o->m_small && m_ratio == o->m_ratio && m_flag == o->m_flag && m_enabled == o->m_enabled &&
                m_lineStyle == o->m_lineStyle && m_reportStyle == o->m_reportStyle && m_areaKind == o->m_areaKind &&
                SameVariant(m_plain, o->m_plain) && SameVariant(m_typed, o->m_typed) &&
                SameVariant(m_when, o->m_when) && SameBstr(m_password, o->m_password) &&
                SameObject<ITestRecord>(m_child, o->m_child) && SameObject<ITestRecord>(m_other, o->m_other) &&
                m_items.size() == o->m_items.size() && m_formulas.size() == o->m_formulas.size();
    // A missing leaf counts as -1. The separate presence test is still needed, since a leaf whose
    // value really is -1 would otherwise match no leaf; 17 against none fails on both tests.
    if (same) {
        LONG a = -1, b = -1;
        if (m_leaf) m_leaf->get_Value(&a);
        if (o->m_leaf) o->m_leaf->get_Value(&b);
        same = (!m_leaf) == (!o->m_leaf) && a == b;
    }
    for (size_t i = 0; same && i < m_items.size(); ++i)
        same = SameObject<ITestRecord>(m_items[i], o->m_items[i]);
    // The two maps are walked in step, so a pair matches only if the keys agree at the same
    // position as well as the objects.
    for (auto it = m_formulas.cbegin(), jt = o->m_formulas.cbegin(); same && it != m_formulas.cend(); ++it, ++jt)
        same = it->first == jt->first && SameObject<ITestRecord>(it->second, jt->second);
    *equal = same ? VARIANT_TRUE : VARIANT_FALSE;
    // Unequal records are a success too; the answer travels only in *equal.
    return S_OK;
}

// Element names, tag maps and helper pairs must agree between the load and save halves, or a saved
// member is not found again. Reading follows member order, so a failed read leaves earlier members
// changed and later ones as they were.
void CTestRecord::ExchangeXml(IXMLDOMElement* element, bool load, PersistenceContext* context) {
    const CEnumXmlTag& lineStyles = CLineStyleEnumTagMap::Instance();
    const CEnumXmlTag& reportStyles = CRuvozoVtyleEnumTagMap::Instance();
    // Both adapters are built around the members themselves and serve either direction.
    CXmlSerializableVector<ITestRecord> items(m_items);
    CXmlSerializableMap<LONG, ITestRecord> formulas(m_formulas, CBorderFormulaTypeEnumTagMap::Instance(), L"ID");
    if (load) {
        // Counted before anything is read, so a load that fails still counts.
        ++Loads();
        ReadChild(element, L"Name", &m_name);
        ReadChild(element, L"Note", &m_note);
        ReadChild(element, L"Count", &m_count);
        ReadChild(element, L"Small", &m_small);
        ReadChild(element, L"Ratio", &m_ratio);
        ReadChild(element, L"Flag", &m_flag);
        ReadChild(element, L"Enabled", &m_enabled, AsVariantBool{});
        ReadChild(element, L"LineStyle", &m_lineStyle, AsTag{lineStyles});
        ReadChild(element, L"ReportStyle", &m_reportStyle, AsTagList{reportStyles});
        // This helper works both ways; the flag is true here and false in the save half.
        ExchangeAreaKindXml(&m_areaKind, element, true, context);
        ReadChild(element, L"Plain", &m_plain);
        ReadTypedVariantChild(element, L"Typed", &m_typed, context);
        ReadTypedVariantChild(element, L"When", &m_when, context);
        ReadEncryptedBstrChild(element, L"Password", &m_password);
        ReadObjectMember(element, L"Child", context, m_child);
        ReadObjectMember(element, L"Other", context, m_other);
        ReadObjectMember(element, L"Leaf", context, m_leaf);
        ReadXmlContainer(element, L"Items", L"Item", items, context);
        ReadXmlContainer(element, L"", L"Formula", formulas, context);
        return;
    }
    // Only saving deals with the version here. A context with PersistFlagVersionKnown leaves the
    // attribute off child records, while the root still gets it.
    WriteVersionAttribute(element, context, kCurrentVersion);
    // Strings take the context because it decides whether a NULL one is left out; the plain
    // numbers and booleans below are written without it.
    WriteChild(element, L"Name", m_name, context);
    WriteChild(element, L"Note", m_note, context);
    WriteChild(element, L"Count", m_count);
    WriteChild(element, L"Small", m_small);
    WriteChild(element, L"Ratio", m_ratio);
    WriteChild(element, L"Flag", m_flag);
    WriteChild(element, L"Enabled", m_enabled, AsVariantBool{});
    WriteChild(element, L"LineStyle", m_lineStyle, AsTag{lineStyles}, context);
    WriteChild(element, L"ReportStyle", m_reportStyle, AsTagList{reportStyles}, context);
    ExchangeAreaKindXml(&m_areaKind, element, false, context);
    WriteChild(element, L"Plain", m_plain);
    WriteTypedVariantChild(element, L"Typed", m_typed, context);
    WriteTypedVariantChild(element, L"When", m_when, context);
    WriteEncryptedBstrChild(element, L"Password", m_password, context);
    WriteObjectChild(element, L"Child", m_child, context);
    WriteObjectChild(element, L"Other", m_other, context);
    WriteObjectChild(element, L"Leaf", m_leaf, context);
    WriteXmlContainer(element, L"Items", L"Item", items, context);
    WriteXmlContainer(element, L"", L"Formula", formulas, context);
}

// ---------------------------------------------------------------- registration

namespace {

// The match is exact and case-sensitive. An unknown name returns false and leaves *clsid
// untouched; Outside.TestRecord is such a name, although it is registered below.
bool LookUpTestClass(const wchar_t* typeName, CLSID* clsid) {
    if (std::wcscmp(typeName, L"VireoRuvozov.TestLeaf") == 0) {
        *clsid = CLSID_TestLeaf;
        return true;
    }
    if (std::wcscmp(typeName, L"VireoRuvozov.TestRecord") == 0) {
        *clsid = CLSID_TestRecord;
        return true;
    }
    return false;
}

// Returns void because the ASSERT macros can only be used in such functions.
void SetDefaultValue(const wchar_t* key, const wchar_t* value) {
    HKEY hkey = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hkey, nullptr),
              ERROR_SUCCESS);
    // A null value name addresses the key's default value. The size is in bytes and includes the
    // terminator: two characters give (2 + 1) * 2 = 6.
    ASSERT_EQ(RegSetValueExW(hkey, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                             DWORD((std::wcslen(value) + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    RegCloseKey(hkey);
}

template <class T>
DWORD RegisterClassObject() {
    // COM keeps its own reference to the factory once it is registered, so this local one may go.
    // The registration is visible inside this process only, and COM must already be initialised on
    // the calling thread.
    CComPtr<IUnknown> factory;
    EXPECT_EQ(T::_ClassFactoryCreatorClass::CreateInstance(reinterpret_cast<void*>(T::_CreatorClass::CreateInstance),
                                                           IID_IUnknown, reinterpret_cast<void**>(&factory)),
              S_OK);
    DWORD cookie = 0;
    EXPECT_EQ(CoRegisterClassObject(T::GetObjectCLSID(), factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie),
              S_OK);
    return cookie;
}

// Registration happens on demand through Register, while googletest runs TearDown once the tests
// have finished.
class TestClassesEnvironment : public ::testing::Environment {
public:
    void TearDown() override {
        for (DWORD cookie : cookies_) CoRevokeClassObject(cookie);
        cookies_.clear();
        SetXmlClassLookup(nullptr);
    }
    void Register() {
        // Every test may ask for registration, but only the first call does the work; the cookies
        // are kept for TearDown to revoke.
        std::call_once(once_, [this] {
            cookies_.push_back(RegisterClassObject<CTestRecord>());
            cookies_.push_back(RegisterClassObject<CTestLeaf>());
            // A GUID in braces takes 38 characters plus the terminator, 39 in all, so 40 is
            // enough.
            OLECHAR text[40];
            StringFromGUID2(CLSID_TestRecord, text, 40);
            SetDefaultValue(L"VireoRuvozov.TestRecord\\CLSID", text);
            // A ProgID of another family that names a class of the module all the same.
            SetDefaultValue(L"Outside.TestRecord\\CLSID", text);
            SetXmlClassLookup(&LookUpTestClass);
        });
    }

private:
    std::once_flag once_;
    std::vector<DWORD> cookies_;
};

// googletest owns and deletes the environment; this pointer only gives access to Register. Adding
// it during static initialisation puts it in place before the tests run.
TestClassesEnvironment* g_environment =
    static_cast<TestClassesEnvironment*>(::testing::AddGlobalTestEnvironment(new TestClassesEnvironment));

}  // namespace

void RegisterTestClasses() { g_environment->Register(); }

// ---------------------------------------------------------------- documents

CComPtr<IXMLDOMElement> NewRoot(const wchar_t* name) {
    // The local document pointer may go at return, since an MSXML node keeps its document alive.
    CComPtr<IXMLDOMDocument> document;
    EXPECT_EQ(CreateXmlDocument(&document), S_OK);
    CComPtr<IXMLDOMElement> root;
    EXPECT_EQ(document->createElement(CComBSTR(name), &root), S_OK);
    EXPECT_EQ(document->putref_documentElement(root), S_OK);
    return root;
}

std::wstring XmlOf(IXMLDOMNode* node) {
    CComBSTR xml;
    EXPECT_EQ(node->get_xml(&xml), S_OK);
    return xml ? std::wstring(xml, xml.Length()) : std::wstring();
}

// Malformed text makes loadXML return S_FALSE, which fails the expectation and prints the text.
// The document then has no root and the result is NULL.
CComPtr<IXMLDOMElement> Parse(const wchar_t* xml) {
    CComPtr<IXMLDOMDocument> document;
    EXPECT_EQ(CreateXmlDocument(&document), S_OK);
    VARIANT_BOOL ok = VARIANT_FALSE;
    EXPECT_EQ(document->loadXML(CComBSTR(xml), &ok), S_OK) << xml;
    CComPtr<IXMLDOMElement> root;
    document->get_documentElement(&root);
    return root;
}

// Only the element's own markup crosses over, into a new document, so nothing can depend on the
// original nodes.
CComPtr<IXMLDOMElement> ThroughText(IXMLDOMElement* element) { return Parse(XmlOf(element).c_str()); }

std::wstring AttributeOf(IXMLDOMElement* element, const wchar_t* name) {
    CComVariant value;
    EXPECT_TRUE(SUCCEEDED(element->getAttribute(CComBSTR(name), &value)));
    // A missing attribute comes back as a null variant with a success code, so "(none)" stays
    // distinct from an attribute that is present but empty.
    if (value.vt != VT_BSTR) return L"(none)";
    return value.bstrVal ? std::wstring(value.bstrVal) : std::wstring();
}

std::wstring ChildText(IXMLDOMNode* parent, const wchar_t* name) {
    CComPtr<IXMLDOMElement> child = FindChildElement(parent, name);
    // As with attributes, a missing element is told apart from one with empty text.
    if (!child) return L"(missing)";
    CComBSTR text;
    EXPECT_EQ(child->get_text(&text), S_OK);
    return text ? std::wstring(text, text.Length()) : std::wstring();
}

// Counts direct children only, by exact node name including any prefix; text and comment nodes are
// passed over because their names differ.
int CountChildren(IXMLDOMNode* parent, const wchar_t* name) {
    int n = 0;
    CComPtr<IXMLDOMNode> child;
    parent->get_firstChild(&child);
    while (child) {
        CComBSTR tag;
        child->get_nodeName(&tag);
        if (tag && std::wcscmp(tag, name) == 0) ++n;
        // A fresh pointer receives the sibling, because child still holds the current node while
        // it is asked for the next.
        CComPtr<IXMLDOMNode> next;
        child->get_nextSibling(&next);
        child = next;
    }
    return n;
}

CComPtr<PersistenceContext> NewContext(ULONG flags, PersistObjectFactory* factory) {
    CComPtr<PersistenceContext> context;
    EXPECT_EQ(CreatePersistenceContext(flags, factory, &context), S_OK);
    return context;
}

}  // namespace xmltest
