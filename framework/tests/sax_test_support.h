// Test classes of the SAX persistence tests and a writer that records what it is asked.
//
// CSAXTestNode has a member of every serializer's type, a base part with a map of its own (which
// chains to a further part), child objects of its own class and a condition-formula collection
// (CSAXTestFormulas, of CSAXTestFormula objects). RegisterSAXTestClasses() registers the three
// class objects and their ProgIDs ("VireoRuvozov.SAXTestNode", ...) once per process.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "atl/atl.h"
#include "enum_tag_maps.h"
#include "sax_condition_formulas.h"
#include "sax_handler_impl.h"

namespace saxtest {

using namespace ATL;
using namespace _sax_util;

inline constexpr CLSID CLSID_SAXTestNode = make_guid("B83323F2-13E9-42CF-8BEE-D70584956BB0");
inline constexpr CLSID CLSID_SAXTestFormula = make_guid("5F558FE5-8A2C-41BC-BD2D-5BEC158EAC8E");
inline constexpr CLSID CLSID_SAXTestFormulas = make_guid("8063F4E3-F1C7-4244-8A9A-3A08C62D6EB3");

// Declared ahead because Self in the interface below returns a pointer to it.
class CSAXTestNode;

}  // namespace saxtest

PLATFORM_INTERFACE_IID(ISAXTestNode, "35E3B047-476D-4ECC-9F08-24DE5557E59C");
// Self adds no reference, so its result is good only while the caller holds the interface.
struct ISAXTestNode : IUnknown {
    // The C++ object behind, for the tests to look at.
    STDMETHOD_(saxtest::CSAXTestNode*, Self)() PURE;

protected:
    // Protected, so that delete through an interface pointer does not compile; a node is given up
    // with Release.
    ~ISAXTestNode() = default;
};

namespace saxtest {

// A flag set with one bit per tag.
class CTestFlagsTagMap final : public _xml_util::CEnumXmlTag {
public:
    // Built on the first call and shared from then on; the language guarantees that two threads
    // cannot both build it. The private constructor leaves this as the only way to get a map.
    static const CTestFlagsTagMap& Instance() {
        static const CTestFlagsTagMap map;
        return map;
    }

protected:
    void Fill() override {
        // Single bits, so that one number can hold several tags: 5 is 1 + 4, Bold with Underline.
        // A new tag needs a free bit such as 8; 3 would already mean Bold with Italic.
        static constexpr Pair kPairs[] = {{1, L"Bold"}, {2, L"Italic"}, {4, L"Underline"}};
        AddPairs(kPairs);
    }

private:
    CTestFlagsTagMap() {
        SetDefaults(-1, nullptr);
        // Calling a virtual method in a constructor is sound here: this class's own constructor is
        // running and the class is final, so this Fill is the one reached.
        Fill();
    }
};

// IDispatch that answers nothing: the tests call the interfaces directly.
template <class I>
class StubDispatch : public I {
public:
    // A count of 0 is the regular way to say that an object has no type information, so this
    // succeeds where the other three methods refuse.
    STDMETHOD(GetTypeInfoCount)(UINT* count) override {
        if (count) *count = 0;
        return S_OK;
    }
    // The out parameters are left unwritten here and in the methods below, so a caller must look
    // at the HRESULT first.
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHOD(Invoke)(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }
};

// ---------------------------------------------------------------- condition formulas

class CSAXTestFormula : public StubDispatch<ITVOConditionFormula>,
                        public IVOXmlSerializeImpl<CSAXTestFormula>,
                        public IVOSAXEventHandlerImpl<CSAXTestFormula>,
                        public CComObjectRootEx<CComMultiThreadModel>,
                        public CComCoClass<CSAXTestFormula, &CLSID_SAXTestFormula> {
public:
    // RegisterSAXTestClasses must have run before COM can create a formula by class, since nothing
    // is in a registry script. Text is the one property that is kept, and the only one in the
    // element map.
    DECLARE_NO_REGISTRY()
    DECLARE_KO_CLASS_NAME(SAXTestFormula)

    BEGIN_COM_MAP(CSAXTestFormula)
        COM_INTERFACE_ENTRY(ITVOConditionFormula)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
    END_COM_MAP()

    BEGIN_SAX_ELEMENT_MAP(CSAXTestFormula)
        SAX_ELEMENT(L"Text", m_text, g_SAXBSTRSerializer)
    END_SAX_ELEMENT_MAP()

    STDMETHOD(Clone)(VARIANT_BOOL, ITVOConditionFormula**) override { return E_NOTIMPL; }
    STDMETHOD(CopyTo)(ITVOConditionFormula*, VARIANT_BOOL) override { return E_NOTIMPL; }
    // Not available, which is why NodesEqual goes by the formulas' text.
    STDMETHOD(Equals)(ITVOConditionFormula*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHOD(get_ClassName)(BSTR* out) override { return KOGetXmlClassName<CSAXTestFormula>(out); }
    // Syntax and null treatment are not stored; their setters refuse, so a caller that sets them
    // sees a failure instead of losing the value silently.
    STDMETHOD(get_Syntax)(VoFormulaSyntaxEnum*) override { return E_NOTIMPL; }
    STDMETHOD(put_Syntax)(VoFormulaSyntaxEnum) override { return E_NOTIMPL; }
    // The caller gets a string of its own and frees it.
    STDMETHOD(get_Text)(BSTR* out) override { return m_text.CopyTo(out); }
    // Copies the string, so the caller keeps and frees its own.
    STDMETHOD(put_Text)(BSTR text) override { return m_text.AssignBSTR(text); }
    STDMETHOD(get_FormulaNullTreatment)(VoFormulaNullTreatmentEnum*) override { return E_NOTIMPL; }
    STDMETHOD(put_FormulaNullTreatment)(VoFormulaNullTreatmentEnum) override { return E_NOTIMPL; }

    CComBSTR m_text;
};

// Keyed by the border's condition kinds.
class CSAXTestFormulas : public StubDispatch<ITVOConditionFormulas>,
                         public IVOXmlSerializeImpl<CSAXTestFormulas>,
                         public IVOSAXEventHandlerImpl<CSAXTestFormulas>,
                         public CComObjectRootEx<CComMultiThreadModel>,
                         public CComCoClass<CSAXTestFormulas, &CLSID_SAXTestFormulas> {
public:
    // The element map names the same tag map twice, and the ID of an entry is one of its condition
    // kinds.
    DECLARE_NO_REGISTRY()
    DECLARE_KO_CLASS_NAME(SAXTestFormulas)

    BEGIN_COM_MAP(CSAXTestFormulas)
        COM_INTERFACE_ENTRY(ITVOConditionFormulas)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
    END_COM_MAP()

    BEGIN_SAX_ELEMENT_MAP(CSAXTestFormulas)
        SAX_ELEMENT_AUX(L"Formula/[ID,Value]", m_formulas, m_pendingId, g_SAXEnum2ConditionFormulaMapSerializer,
                        &_xml_util::CBorderFormulaTypeEnumTagMap::Instance(),
                        &_xml_util::CBorderFormulaTypeEnumTagMap::Instance())
    END_SAX_ELEMENT_MAP()

    STDMETHOD(Clone)(VARIANT_BOOL, ITVOConditionFormulas**) override { return E_NOTIMPL; }
    STDMETHOD(CopyTo)(ITVOConditionFormulas*, VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHOD(Equals)(ITVOConditionFormulas*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHOD(get_ClassName)(BSTR* out) override { return KOGetXmlClassName<CSAXTestFormulas>(out); }
    STDMETHOD(get_Count)(LONG* out) override {
        if (!out) return E_POINTER;
        *out = LONG(m_formulas.size());
        return S_OK;
    }
    // An id without a formula is no error: the answer is S_OK with NULL, so the pointer has to be
    // tested as well.
    STDMETHOD(get_InternalItem)(LONG id, ITVOConditionFormula** out) override {
        if (!out) return E_POINTER;
        // Looked up with find because the index operator would add an empty entry for an unknown
        // id, and a mere read would then raise get_Count.
        auto found = m_formulas.find(id);
        *out = found == m_formulas.end() ? nullptr : found->second.p;
        // The caller's own reference, which keeps the formula alive even if the entry is removed
        // later.
        if (*out) (*out)->AddRef();
        return S_OK;
    }
    // Adds an entry or replaces the one under the same id. NULL does not remove: after storing a
    // formula and then NULL under id 1, get_Count still gives 1. RemoveInternalItem takes the
    // entry away.
    STDMETHOD(put_InternalItem)(LONG id, ITVOConditionFormula* formula) override {
        m_formulas[id] = formula;
        return S_OK;
    }
    STDMETHOD(RemoveAll)() override {
        m_formulas.clear();
        return S_OK;
    }
    // Removing an id that is not there also succeeds, since erase then drops nothing.
    STDMETHOD(RemoveInternalItem)(LONG id) override {
        m_formulas.erase(id);
        return S_OK;
    }
    // These ten exist so that the class can be instantiated. Their slots in the function table are
    // fixed by the interface, so the order of the lines here does not matter.
    STDMETHOD(reserved9)() override { return E_NOTIMPL; }
    STDMETHOD(reserved8)() override { return E_NOTIMPL; }
    STDMETHOD(reserved7)() override { return E_NOTIMPL; }
    STDMETHOD(reserved6)() override { return E_NOTIMPL; }
    STDMETHOD(reserved5)() override { return E_NOTIMPL; }
    STDMETHOD(reserved4)() override { return E_NOTIMPL; }
    STDMETHOD(reserved3)() override { return E_NOTIMPL; }
    STDMETHOD(reserved2)() override { return E_NOTIMPL; }
    STDMETHOD(reserved1)() override { return E_NOTIMPL; }
    STDMETHOD(reserved0)() override { return E_NOTIMPL; }

    ConditionFormulaMap m_formulas;
    // Needed only while loading: an entry's ID and Value are separate elements, so the ID is held
    // here until it can be stored with its formula. It is no part of the content.
    SAXPendingConditionId m_pendingId;
};

// ---------------------------------------------------------------- node

// The innermost base part.
class CSAXTestRootPart {
public:
    // Virtual, so that deleting through a pointer to this part destroys the whole object.
    virtual ~CSAXTestRootPart() = default;

    BEGIN_SAX_ELEMENT_MAP(CSAXTestRootPart)
        SAX_ELEMENT(L"RootValue", m_rootValue, g_SAXIntSerializer)
        SAX_ELEMENT(L"RootList/Entry", m_rootList, g_SAXIntVectorSerializer)
    END_SAX_ELEMENT_MAP()

    LONG m_rootValue = 0;
    // The path RootList/Entry has two levels: one RootList element around an Entry for each
    // number.
    std::vector<int> m_rootList;
};

// A base part that chains to the root part; its "Shared" hides the node's own.
class CSAXTestBasePart : public CSAXTestRootPart {
public:
    // The chain entry brings in the root part's elements, so a node that chains to this part also
    // knows RootValue and RootList, two levels down.
    BEGIN_SAX_ELEMENT_MAP(CSAXTestBasePart)
        SAX_CHAIN_ELEMENT_MAP(CSAXTestRootPart)
        SAX_ELEMENT(L"BaseName", m_baseName, g_SAXBSTRSerializer)
        SAX_ELEMENT(L"Shared", m_shared, g_SAXIntSerializer)
    END_SAX_ELEMENT_MAP()

    CComBSTR m_baseName;
    // The node maps the same element name to m_ownShared, but its chain entry comes first. A
    // loaded Shared of 7 therefore lands here and m_ownShared stays 0.
    LONG m_shared = 0;
};

// CSAXTestBasePart is plain C++ and no interface: QueryInterface does not know it, and the
// serializers reach its members through the chain entry of the element map. The data is public so
// that tests can set and read it through Self.
class CSAXTestNode : public ISAXTestNode,
                     public IVOXmlSerializeImpl<CSAXTestNode>,
                     public IVOSAXEventHandlerImpl<CSAXTestNode>,
                     public CComObjectRootEx<CComMultiThreadModel>,
                     public CComCoClass<CSAXTestNode, &CLSID_SAXTestNode>,
                     public CSAXTestBasePart {
public:
    DECLARE_NO_REGISTRY()
    DECLARE_KO_CLASS_NAME(SAXTestNode)

    BEGIN_COM_MAP(CSAXTestNode)
        COM_INTERFACE_ENTRY(ISAXTestNode)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
    END_COM_MAP()

    BEGIN_SAX_ELEMENT_MAP(CSAXTestNode)
        SAX_CHAIN_ELEMENT_MAP(CSAXTestBasePart)
        SAX_ELEMENT(L"Int8", m_i8, g_SAXCharSerializer)
        SAX_ELEMENT(L"Int16", m_i16, g_SAXShortSerializer)
        SAX_ELEMENT(L"Int32", m_i32, g_SAXIntSerializer)
        SAX_ELEMENT(L"UInt8", m_u8, g_SAXUCharSerializer)
        SAX_ELEMENT(L"UInt16", m_u16, g_SAXUShortSerializer)
        SAX_ELEMENT(L"UInt32", m_u32, g_SAXUIntSerializer)
        SAX_ELEMENT(L"Ratio", m_ratio, g_SAXDoubleSerializer)
        SAX_ELEMENT(L"Flag", m_flag, g_SAXBoolSerializer)
        SAX_ELEMENT(L"WideFlag", m_wideFlag, g_SAXBoolSerializer)
        SAX_ELEMENT(L"Visible", m_visible, g_SAXVBoolSerializer)
        SAX_ELEMENT(L"Tag", m_tag, g_SAXVariantSerializer)
        SAX_ELEMENT_SKIPPED(L"Skipped")
        SAX_ELEMENT(L"Shared", m_ownShared, g_SAXIntSerializer)
        SAX_ELEMENT(L"Name", m_name, g_SAXBSTRSerializer)
        SAX_ELEMENT(L"Password", m_password, g_SAXEncryptedBSTRSerializer)
        SAX_ELEMENT_OBJECT(L"Child", m_child, g_SAXObjectSerializer<ISAXTestNode>)
        SAX_ELEMENT_OBJECT(L"Link", m_link, g_SAXObjectSerializer<ISAXTestNode>)
        SAX_ELEMENT_OBJECT(L"ConditionFormulas", m_formulas, g_SAXConditionFormulasSerializer<ITVOConditionFormulas>)
        SAX_ELEMENT_ENUM(L"LineStyle", m_lineStyle, _xml_util::CLineStyleEnumTagMap)
        SAX_ELEMENT_ENUM_WITH(L"Flags", m_flags, g_SAXBitwiseEnumSerializer, CTestFlagsTagMap)
        SAX_ELEMENT_ENUM_WITH(L"ReportStyle", m_reportStyle, g_SAXRuvozoVtyleEnumSerializer,
                              _xml_util::CRuvozoVtyleEnumTagMap)
        SAX_ELEMENT_AUX(L"AreaPairType", m_areaKind, m_pendingPair, g_SAXAreaKindEnumSerializer, nullptr, nullptr)
        SAX_ELEMENT_AUX(L"AreaType", m_areaKind, m_pendingPair, g_SAXAreaKindEnumSerializer, nullptr, nullptr)
        SAX_ELEMENT(L"Numbers/Number", m_numbers, g_SAXIntVectorSerializer)
        SAX_ELEMENT(L"Labels/Label", m_labels, g_SAXBSTRVectorSerializer)
        SAX_ELEMENT(L"Values/Value", m_values, g_SAXVariantVectorSerializer)
        SAX_ELEMENT_OBJECT(L"Kids/Kid", m_kids, g_SAXPtrVectorSerializer<ISAXTestNode>)
        SAX_ELEMENT_OBJECT(L"Item", m_items, g_SAXPtrVectorSerializer<ISAXTestNode>)
        SAX_ELEMENT_AUX(L"Objects/Object/[Key,Value]", m_objects, m_objectKey, g_SAXBSTR2ObjectMapSerializer, nullptr,
                        nullptr)
        SAX_ELEMENT_AUX(L"Variants/Entry/[Key,Value]", m_variants, m_variantKey, g_SAXBSTR2VariantMapSerializer,
                        nullptr, nullptr)
        SAX_ELEMENT_AUX(L"Texts/Text/[Key,Value]", m_texts, m_textKey, g_SAXBSTR2BSTRMapSerializer, nullptr, nullptr)
    END_SAX_ELEMENT_MAP()

    STDMETHOD_(CSAXTestNode*, Self)() override { return this; }

    // The kinds of area and section declare the "vos" namespace.
    STDMETHOD(DeclareNamespaces)(NamespaceSink* sink) override {
        // A node declares nothing until a test sets m_declaresNamespace, and that too counts as
        // success.
        return m_declaresNamespace ? DeclareAreaKindNamespace(sink) : S_OK;
    }

    // The sign is spelled out because plain char is unsigned on some platforms, where -5 would
    // read back as 251.
    signed char m_i8 = 0;
    short m_i16 = 0;
    int m_i32 = 0;
    unsigned char m_u8 = 0;
    unsigned short m_u16 = 0;
    // Holds values that an int cannot: 4000000000 taken as a signed 32-bit number would become
    // -294967296.
    unsigned int m_u32 = 0;
    double m_ratio = 0;
    bool m_flag = false;
    // Four bytes wide where m_flag is a one-byte bool, yet both use g_SAXBoolSerializer, so that
    // serializer is exercised with two member sizes.
    BOOL m_wideFlag = FALSE;
    // Has a serializer of its own because true is -1 in this type, not 1.
    VARIANT_BOOL m_visible = VARIANT_FALSE;
    CComVariant m_tag;
    LONG m_ownShared = 0;
    CComBSTR m_name;
    // The same type as m_name; only the serializer in the element map makes it go out as an
    // encrypted string.
    CComBSTR m_password;
    CComPtr<ISAXTestNode> m_child;
    // Holds a reference like m_child does. A link back to a node that owns this one would form a
    // ring that reference counting never frees.
    CComPtr<ISAXTestNode> m_link;
    CComPtr<ITVOConditionFormulas> m_formulas;
    LONG m_lineStyle = 0;
    // Bits of CTestFlagsTagMap, so it may stand for several tags at once, while m_lineStyle stands
    // for one.
    LONG m_flags = 0;
    LONG m_reportStyle = 0;
    // Two element names lead here: AreaPairType and AreaType share this member and m_pendingPair.
    LONG m_areaKind = 0;
    // Carries text from one of the two area elements to the other while loading; it is not a value
    // of the node.
    CComBSTR m_pendingPair;
    std::vector<int> m_numbers;
    std::vector<CComBSTR> m_labels;
    std::vector<CComVariant> m_values;
    std::vector<CComPtr<ISAXTestNode>> m_kids;
    // Mapped to Item alone, with no element around the list, so the items stand directly inside
    // the node, while the kids are wrapped in Kids.
    std::vector<CComPtr<ISAXTestNode>> m_items;
    SAXBstrObjectMap m_objects;
    // Key and Value of an entry are separate elements, so the key waits here until its value is
    // there. Each of the three maps has its own holder, and a node nested as a value brings its
    // own as well.
    CComBSTR m_objectKey;
    SAXBstrVariantMap m_variants;
    CComBSTR m_variantKey;
    SAXBstrBstrMap m_texts;
    CComBSTR m_textKey;
    bool m_declaresNamespace = false;
};

// New objects with one reference.
CComPtr<ISAXTestNode> NewNode();
// The two formula makers return the class instead of the interface, so that m_text and m_formulas
// can be reached without a step like Self.
CComPtr<CSAXTestFormula> NewFormula(const wchar_t* text);
CComPtr<CSAXTestFormulas> NewFormulas();
// NULL for NULL and for an object that is no node. The reference taken by the query is dropped on
// return, so the result lives only as long as the caller's own hold on p.
inline CSAXTestNode* NodeOf(IUnknown* p) {
    CComPtr<ISAXTestNode> node;
    if (!p || FAILED(p->QueryInterface(IID_ISAXTestNode, reinterpret_cast<void**>(&node))) || !node) return nullptr;
    return node->Self();
}

// Registers the class objects and ProgIDs of the test classes (once per process).
void RegisterSAXTestClasses();

// Member by member; child objects compared the same way, formulas by text.
::testing::AssertionResult NodesEqual(CSAXTestNode* a, CSAXTestNode* b);

// ---------------------------------------------------------------- recording writer

// Records every call as text ("Long(Int32=-5)", "Start(Numbers)", "Object(Child=SAXTestNode)"
// or "Object(Child=null)", "String(Name=null)", ...); a call whose number (from 1) is failAt
// answers failure instead.
class RecordingWriter : public XmlWriter {
public:
    std::vector<std::wstring> calls;
    // 0 turns the fault off: a call is counted before the comparison, so the number is at least 1.
    int failAt = 0;
    HRESULT failure = E_FAIL;

    STDMETHOD(QueryInterface)(REFIID, void** ppv) override {
        if (ppv) *ppv = nullptr;
        return E_NOINTERFACE;  // never queried
    }
    // The answers are fixed and nothing is counted: Release never deletes the writer. It belongs
    // to the test and must outlive whatever keeps a pointer to it.
    STDMETHOD_(ULONG, AddRef)() override { return 2; }
    STDMETHOD_(ULONG, Release)() override { return 1; }

    STDMETHOD(StartDocument)(LPCWSTR) override { return Record(L"StartDocument"); }
    STDMETHOD(EndDocument)() override { return Record(L"EndDocument"); }
    STDMETHOD(Flush)() override { return Record(L"Flush"); }
    // Just the kind of call is kept here, as for attributes and namespaces, so two comments with
    // different text leave the same entry.
    STDMETHOD(WriteComment)(LPCWSTR) override { return Record(L"Comment"); }
    STDMETHOD(WriteAttribute)(LPCWSTR, LPCWSTR) override { return Record(L"Attribute"); }
    STDMETHOD(WriteNamespaceDeclaration)(LPCWSTR, LPCWSTR) override { return Record(L"Namespace"); }
    STDMETHOD(StartElement)(LPCWSTR name, PersistenceContext*, LONG) override {
        return Record(L"Start(" + Text(name) + L")");
    }
    STDMETHOD(EndElement)(LPCWSTR name, PersistenceContext*) override { return Record(L"End(" + Text(name) + L")"); }
    // The object is named but not asked to write itself, so its own members leave no entries in
    // calls.
    STDMETHOD(WriteObject)(LPCWSTR name, IVOXmlSerialize* object, PersistenceContext*, LONG) override {
        return Record(L"Object(" + Text(name) + L"=" + ClassOf(object) + L")");
    }
    STDMETHOD(WriteString)(LPCWSTR name, BSTR value, PersistenceContext*, LONG) override {
        return Record(L"String(" + Text(name) + L"=" + Text(value) + L")");
    }
    STDMETHOD(WriteLong)(LPCWSTR name, LONG value, PersistenceContext*, LONG) override {
        return Record(L"Long(" + Text(name) + L"=" + std::to_wstring(value) + L")");
    }
    STDMETHOD(WriteULong)(LPCWSTR name, ULONG value, PersistenceContext*, LONG) override {
        return Record(L"ULong(" + Text(name) + L"=" + std::to_wstring(value) + L")");
    }
    // std::to_wstring gives six decimals: 0.5 is recorded as 0.500000, and 0.0000001 as 0.000000.
    STDMETHOD(WriteDouble)(LPCWSTR name, DOUBLE value, PersistenceContext*, LONG) override {
        return Record(L"Double(" + Text(name) + L"=" + std::to_wstring(value) + L")");
    }
    // Recorded as a number, so VARIANT_TRUE appears as -1, for example "Bool(Visible=-1)".
    STDMETHOD(WriteBool)(LPCWSTR name, VARIANT_BOOL value, PersistenceContext*, LONG) override {
        return Record(L"Bool(" + Text(name) + L"=" + std::to_wstring(value) + L")");
    }
    // Only the type is recorded, not the value: a VT_I4 tag gives "Variant(Tag=3)" whatever number
    // it holds.
    STDMETHOD(WriteVariant)(LPCWSTR name, VARIANT value, PersistenceContext*, LONG) override {
        return Record(L"Variant(" + Text(name) + L"=" + std::to_wstring(value.vt) + L")");
    }
    // The text is recorded as it arrives; this writer encrypts nothing.
    STDMETHOD(WriteEncryptedString)(LPCWSTR name, BSTR value, PersistenceContext*, LONG) override {
        return Record(L"Encrypted(" + Text(name) + L"=" + Text(value) + L")");
    }
    // The item flag follows the value after a comma, as -1 for VARIANT_TRUE and 0 for
    // VARIANT_FALSE.
    STDMETHOD(WriteStringEx)(LPCWSTR name, BSTR value, VARIANT_BOOL item, PersistenceContext*, LONG) override {
        return Record(L"StringEx(" + Text(name) + L"=" + Text(value) + L"," + std::to_wstring(item) + L")");
    }
    STDMETHOD(WriteObjectEx)(LPCWSTR name, IVOXmlSerialize* object, VARIANT_BOOL item, PersistenceContext*,
                             LONG) override {
        return Record(L"ObjectEx(" + Text(name) + L"=" + ClassOf(object) + L"," + std::to_wstring(item) + L")");
    }

private:
    // Keeps NULL apart from an empty string: "String(Name=null)" against "String(Name=)". A string
    // that really reads null looks like NULL.
    static std::wstring Text(const wchar_t* s) { return s ? std::wstring(s) : std::wstring(L"null"); }
    static std::wstring ClassOf(IVOXmlSerialize* object) {
        if (!object) return L"null";
        CComBSTR name;
        object->GetClassName(&name);
        // An object that gives no name is recorded as "?", which keeps it apart from a NULL
        // object.
        std::wstring text = name ? std::wstring(name) : std::wstring(L"?");
        const std::wstring prefix = L"VireoRuvozov.";
        // Cuts the module's prefix so that the entries stay short; a name without it is kept
        // whole. A name shorter than the prefix simply compares as unequal.
        return text.compare(0, prefix.size(), prefix) == 0 ? text.substr(prefix.size()) : text;
    }
    HRESULT Record(std::wstring call) {
        // Stored before the failure is decided, so the failing call is in the list too. With
        // failAt at 3, calls 1 and 2 succeed, call 3 is recorded and fails, and a fourth would
        // succeed again; a list that ends at 3 shows that the caller stopped.
        calls.push_back(std::move(call));
        return int(calls.size()) == failAt ? failure : S_OK;
    }
};

}  // namespace saxtest
