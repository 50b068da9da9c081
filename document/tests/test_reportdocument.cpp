// The report document: its interfaces, members and their accessors, the children that its
// getters create, copy and compare of the three parts (with the re-binding of a deep copy's
// data definition), and both persistence paths.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "persist/persistcontext.h"
#include "persist/saxpersist.h"
#include "reportdocument_test_support.h"
#include "xml_test_helpers.h"

namespace {

using namespace report_document_test;
using namespace xml_test;

using D = ITVOReportDocument;

// A call that fails records a non-fatal failure and the test goes on. Because equal starts as
// VARIANT_FALSE, a compare that never writes its answer counts as unequal, and only the exact
// value VARIANT_TRUE counts as equal.
bool Equal(ITVOReportDocument* a, ITVOReportDocument* b) {
    VARIANT_BOOL equal = VARIANT_FALSE;
    EXPECT_EQ(a->Equals(b, &equal), S_OK);
    return equal == VARIANT_TRUE;
}

// A child object of the document, reached through its getter and setter as IUnknown.
struct ChildCase {
    // The property name, which the macro makes from its prop argument. The loops over all children
    // put it into traces and messages, so that a failure tells which child it belongs to.
    const char* name;
    // The tests withdraw this class to make creation fail, and create it directly when they need a
    // child that the document did not make.
    const CLSID* clsid;
    const IID* iid;
    const wchar_t* text;  // the text, file and line of a failed creation
    const wchar_t* file;
    LONG line;
    // A null out pointer is passed on to the typed getter as null, so its own pointer test is what
    // answers. Otherwise the value already in *out goes in with the call, and a test can seed
    // garbage there to see whether the getter overwrites it.
    std::function<HRESULT(D*, IUnknown**)> get;
    // The value is queried for the typed interface first. A null value stays null through that
    // query, so putting null reaches the setter as a real null and clears the child.
    std::function<HRESULT(D*, IUnknown*)> put;
};

#define DOCUMENT_CHILD(prop, I, clsid, text, file, line)                                \
    ChildCase {                                                                         \
        #prop, &clsid, &::uuidof<I>(), text, file, line,                                \
            [](D* d, IUnknown** out) -> HRESULT {                                       \
                if (!out) return d->get_##prop(nullptr);                                \
                I* p = reinterpret_cast<I*>(*out);                                      \
                HRESULT hr = d->get_##prop(&p);                                         \
                *out = p;                                                               \
                return hr;                                                              \
            },                                                                          \
            [](D* d, IUnknown* value) -> HRESULT {                                      \
                CComQIPtr<I> p(value);                                                  \
                return d->put_##prop(p);                                                \
            }                                                                           \
    }

// In the order of the DOM path.
const std::vector<ChildCase>& DocumentChildren() {
    // Built once, on first use, and shared by all tests through a const reference. The text, file
    // and line of each row are compared exactly with the error report of a failed creation, so a
    // row has to change whenever the place that reports the failure moves.
    static const std::vector<ChildCase> cases = {
        DOCUMENT_CHILD(UID, ITVOPropertyBag, CLSID_PropertyBag, L"PropertyBag",
                       L"itvodocumentimpl", 92),
        DOCUMENT_CHILD(Database, ITVODatabase, CLSID_Database, L"Database",
                       L"itvodatadocumentimpl", 72),
        DOCUMENT_CHILD(DataDefinition, ITVODataDefinition, CLSID_DataDefinition, L"DataDefinition",
                       L"itvodatadocumentimpl", 100),
        DOCUMENT_CHILD(SummaryInfo, ITVOSummaryInfo, CLSID_SummaryInfo, L"SummaryInfo",
                       L"koreportdocument", 126),
        DOCUMENT_CHILD(HistoryInfos, ITVOHistoryInfos, CLSID_HistoryInfos, L"HistoryInfos",
                       L"koreportdocument", 154),
        DOCUMENT_CHILD(ReportDefinition, ITVOReportDefinition, CLSID_ReportDefinition, L"ReportDefinition",
                       L"koreportdocument", 98),
        DOCUMENT_CHILD(PrintOptions, ITVOPrintOptions, CLSID_PrintOptions, L"PrintOptions",
                       L"koreportdocument", 238),
        DOCUMENT_CHILD(ReportOptions, ITVOReportOptions, CLSID_ReportOptions, L"ReportOptions",
                       L"koreportdocument", 182),
        DOCUMENT_CHILD(XMLExportFormats, ITVOXMLExportFormats, CLSID_XMLExportFormats, L"XMLExportFormats",
                       L"koreportdocument", 210),
        DOCUMENT_CHILD(CubeViewDocument, ITVOCubeViewDocument, CLSID_CubeViewDocument, L"CubeViewDocument",
                       L"koreportdocument", 266),
        DOCUMENT_CHILD(ExcelViewDocument, ITVOExcelViewDocument, CLSID_ExcelViewDocument, L"ExcelViewDocument",
                       L"koreportdocument", 294),
    };
    return cases;
}

// Getting a child also creates it when the document has none, so several tests call this and drop
// the result just to make sure that the child exists.
CComPtr<IUnknown> ChildOf(D* d, const ChildCase& c) {
    CComPtr<IUnknown> child;
    EXPECT_EQ(c.get(d, &child), S_OK) << c.name;
    return child;
}

// The argument must not be null, since it is used without a test. The returned pointer holds its
// own reference, and as a temporary it lives to the end of the full expression, long enough to be
// passed straight into a call such as CopyTo.
CComPtr<ITVODocument> AsDocument(IUnknown* p) {
    CComPtr<ITVODocument> d;
    EXPECT_EQ(p->QueryInterface(IID_ITVODocument, reinterpret_cast<void**>(&d)), S_OK);
    return d;
}

// Null in gives null out without a recorded failure, so a clone that was never made reaches the
// caller as a null pointer that it can assert on.
CComPtr<D> AsReportDocument(IUnknown* p) {
    CComPtr<D> d;
    if (p) {
        EXPECT_EQ(p->QueryInterface(IID_ITVOReportDocument, reinterpret_cast<void**>(&d)), S_OK);
    }
    return d;
}

// The clone arrives as an ITVODocument and is queried for the report interface. When Clone fails,
// the failure is recorded here and the result is null, which is why callers assert on it before
// using it.
CComPtr<D> CloneOf(D* d, VARIANT_BOOL deep) {
    CComPtr<ITVODocument> clone;
    EXPECT_EQ(d->Clone(deep, &clone), S_OK);
    return AsReportDocument(clone);
}

// A document that is only an ITVODocument.
class ForeignDocument final : public ITVODocument {
public:
    STDMETHOD(QueryInterface)(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        // IID_ITVOReportDocument is not among the answers. This refusal is what the copy and
        // compare test depends on: CopyTo reports it as an error and Equals turns it into
        // "unequal".
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_ITVODocument) {
            *out = static_cast<ITVODocument*>(this);
            // A pointer handed out by QueryInterface carries a reference that the receiver must
            // release.
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        // The out pointer has been nulled before this refusal, as COM requires, so a smart pointer
        // filled through it does not release garbage.
        return E_NOINTERFACE;
    }
    // The count is a plain integer without interlocked operations, so an object has to stay on one
    // thread.
    STDMETHOD_(ULONG, AddRef)() override { return ++m_refs; }
    STDMETHOD_(ULONG, Release)() override {
        // The new count is kept in a local because m_refs is gone once the object has deleted
        // itself.
        ULONG n = --m_refs;
        if (n == 0) delete this;
        return n;
    }
    STDMETHOD(GetTypeInfoCount)(UINT*) override { return E_NOTIMPL; }
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHOD(Invoke)(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }
    // From here on every operation answers E_NOTIMPL. A document that tried to read this one's
    // members, instead of settling the matter by its type, would meet these failures.
    STDMETHOD(Clone)(VARIANT_BOOL, ITVODocument**) override { return E_NOTIMPL; }
    STDMETHOD(CopyTo)(ITVODocument*, VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHOD(Equals)(ITVODocument*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHOD(get_ClassName)(BSTR*) override { return E_NOTIMPL; }
    STDMETHOD(get_Name)(BSTR*) override { return E_NOTIMPL; }
    STDMETHOD(put_Name)(BSTR) override { return E_NOTIMPL; }
    STDMETHOD(get_UID)(ITVOPropertyBag**) override { return E_NOTIMPL; }
    STDMETHOD(put_UID)(ITVOPropertyBag*) override { return E_NOTIMPL; }
    STDMETHOD(get_Options)(LONG*) override { return E_NOTIMPL; }
    STDMETHOD(put_Options)(LONG) override { return E_NOTIMPL; }
    STDMETHOD(get_RemoteID)(BSTR*) override { return E_NOTIMPL; }
    STDMETHOD(put_RemoteID)(BSTR) override { return E_NOTIMPL; }
    STDMETHOD(get_Timestamp)(VARIANT*) override { return E_NOTIMPL; }
    STDMETHOD(put_Timestamp)(VARIANT) override { return E_NOTIMPL; }
    STDMETHOD(reservedDocument2)() override { return E_NOTIMPL; }
    STDMETHOD(reservedDocument1)() override { return E_NOTIMPL; }
    STDMETHOD(reservedDocument0)() override { return E_NOTIMPL; }

private:
    // Starts at 0, not 1: the CComPtr that first takes the raw pointer adds the first reference,
    // and its release brings the count back to 0 and deletes the object.
    ULONG m_refs = 0;
};

class ReportDocument : public ReportDocumentTest {
protected:
    // A database with one table "Orders" of two fields, and a data definition whose sort, summary
    // field and record filter refer to its field "Amount".
    void GiveData(D* d, const wchar_t* table = L"Orders") {
        CComPtr<ITVODatabase> database;
        ASSERT_EQ(d->get_Database(&database), S_OK);
        CComPtr<ITVOTables> tables;
        ASSERT_EQ(database->get_Tables(&tables), S_OK);
        CComPtr<ITVOTable> orders = Create<ITVOTable>(CLSID_Table);
        ASSERT_EQ(orders->put_Name(CComBSTR(L"Orders")), S_OK);
        ASSERT_EQ(tables->Add(orders), S_OK);
        CComPtr<ITVOFields> fields;
        ASSERT_EQ(orders->get_Fields(&fields), S_OK);
        // The order of the names fixes the indexes: "Id" becomes item 0 and "Amount" item 1, the
        // index that the tests pass to TableField.
        for (const wchar_t* name : {L"Id", L"Amount"}) {
            CComPtr<ITVOField> f = Create<ITVOField>(CLSID_DatabaseField);
            ASSERT_EQ(f->put_Name(CComBSTR(name)), S_OK);
            // The table name is set through the database field interface, which is queried from
            // the general field. The temporary smart pointer keeps that interface alive until the
            // statement ends.
            ASSERT_EQ(CComQIPtr<ITVODatabaseField>(f)->put_TableName(CComBSTR(table)), S_OK);
            ASSERT_EQ(fields->Add(f), S_OK);
        }
        CComPtr<ITVOField> amount;
        // The field is fetched from the collection so that the sort and the summary below are
        // given the table's own object. The re-binding tests compare object identity, and an equal
        // but separate field would not satisfy them.
        ASSERT_EQ(fields->get_Item(1, &amount), S_OK);

        CComPtr<ITVODataDefinition> definition;
        ASSERT_EQ(d->get_DataDefinition(&definition), S_OK);
        CComPtr<ITVOSorts> sorts;
        ASSERT_EQ(definition->get_Sorts(&sorts), S_OK);
        CComPtr<ITVOSort> sort = Create<ITVOSort>(CLSID_Sort);
        ASSERT_EQ(sort->put_Field(amount), S_OK);
        ASSERT_EQ(sorts->Add(sort), S_OK);
        CComPtr<ITVOFields> summaries;
        ASSERT_EQ(definition->get_SummaryFields(&summaries), S_OK);
        CComPtr<ITVOField> sum = Create<ITVOField>(CLSID_SummaryField);
        ASSERT_EQ(sum->put_Name(CComBSTR(L"SumOfAmount")), S_OK);
        // The summary refers to the same field object as the sort, so a deep copy has two
        // references that must both end at one field of the copied database.
        ASSERT_EQ(CComQIPtr<ITVOSummaryField>(sum)->put_SummarizedField(amount), S_OK);
        ASSERT_EQ(summaries->Add(sum), S_OK);
    }

    // Reads from the first table only, with a zero-based field index, so 1 means "Amount". These
    // readers return a value and therefore use EXPECT, because ASSERT works only in functions that
    // return void.
    static CComPtr<ITVOField> TableField(D* d, LONG index) {
        CComPtr<ITVODatabase> database;
        EXPECT_EQ(d->get_Database(&database), S_OK);
        CComPtr<ITVOTables> tables;
        EXPECT_EQ(database->get_Tables(&tables), S_OK);
        CComPtr<ITVOTable> table;
        EXPECT_EQ(tables->get_Item(0, &table), S_OK);
        CComPtr<ITVOFields> fields;
        EXPECT_EQ(table->get_Fields(&fields), S_OK);
        CComPtr<ITVOField> field;
        EXPECT_EQ(fields->get_Item(index, &field), S_OK);
        return field;
    }
    static CComPtr<ITVOField> SortField(D* d) {
        CComPtr<ITVODataDefinition> definition;
        EXPECT_EQ(d->get_DataDefinition(&definition), S_OK);
        CComPtr<ITVOSorts> sorts;
        EXPECT_EQ(definition->get_Sorts(&sorts), S_OK);
        CComPtr<ITVOSort> sort;
        EXPECT_EQ(sorts->get_Item(0, &sort), S_OK);
        CComPtr<ITVOField> field;
        // Without a sort there is no field to ask for. The null result then fails the caller's
        // identity check instead of the test ending in a null dereference. SummarizedField guards
        // its summary in the same way.
        if (sort) {
            EXPECT_EQ(sort->get_Field(&field), S_OK);
        }
        return field;
    }
    static CComPtr<ITVOField> SummarizedField(D* d) {
        CComPtr<ITVODataDefinition> definition;
        EXPECT_EQ(d->get_DataDefinition(&definition), S_OK);
        CComPtr<ITVOFields> summaries;
        EXPECT_EQ(definition->get_SummaryFields(&summaries), S_OK);
        CComPtr<ITVOField> sum;
        EXPECT_EQ(summaries->get_Item(0, &sum), S_OK);
        CComPtr<ITVOField> field;
        if (sum) {
            EXPECT_EQ(CComQIPtr<ITVOSummaryField>(sum)->get_SummarizedField(&field), S_OK);
        }
        return field;
    }

    // A document with every scalar member set, data, and children that differ from new ones.
    CComPtr<D> FilledDocument() {
        CComPtr<D> d = NewDocument();
        EXPECT_EQ(d->put_Name(CComBSTR(L"Sales by region")), S_OK);
        EXPECT_EQ(d->put_RemoteID(CComBSTR(L"remote-17")), S_OK);
        EXPECT_EQ(d->put_Options(0x30), S_OK);
        EXPECT_EQ(d->put_Timestamp(CComVariant(LONG(20240305))), S_OK);
        EXPECT_EQ(d->put_MajorVersion(13), S_OK);
        EXPECT_EQ(d->put_MinorVersion(2), S_OK);
        // GiveData and GiveLayout return early when an ASSERT in them fails, but this function
        // continues and still returns the document. Several tests therefore check HasFailure right
        // after calling it.
        GiveData(d);
        CComPtr<ITVOReportOptions> options;
        EXPECT_EQ(d->get_ReportOptions(&options), S_OK);
        // EXPECT does not stop the function, so a getter that failed has to be caught here before
        // its null result is used.
        if (options) {
            EXPECT_EQ(options->put_MaxNumOfRecords(500), S_OK);
        }
        CComPtr<ITVOPrintOptions> print;
        EXPECT_EQ(d->get_PrintOptions(&print), S_OK);
        if (print) {
            EXPECT_EQ(print->put_PrinterName(CComBSTR(L"Front desk")), S_OK);
        }
        GiveLayout(d);
        return d;
    }

    // A report definition with a detail area holding the section "DetailSection".
    static void GiveLayout(D* d) {
        CComPtr<ITVOReportDefinition> definition;
        ASSERT_EQ(d->get_ReportDefinition(&definition), S_OK);
        CComPtr<ITVOAreas> areas;
        ASSERT_EQ(definition->get_Areas(&areas), S_OK);
        CComPtr<ITVOArea> area = Create<ITVOArea>(CLSID_Area);
        ASSERT_EQ(area->put_Name(CComBSTR(L"Details")), S_OK);
        ASSERT_EQ(area->put_Kind(voAreaSectionKindDetail), S_OK);
        CComPtr<ITVOSections> sections;
        ASSERT_EQ(area->get_Sections(&sections), S_OK);
        CComPtr<ITVOSection> section = Create<ITVOSection>(CLSID_Section);
        ASSERT_EQ(section->put_Name(CComBSTR(L"DetailSection")), S_OK);
        ASSERT_EQ(section->put_Kind(voAreaSectionKindDetail), S_OK);
        ASSERT_EQ(sections->Add(section), S_OK);
        ASSERT_EQ(areas->Add(area), S_OK);
    }
    // The section that the document's report definition finds by that name (any case).
    static CComPtr<ITVOSection> DetailSection(D* d) {
        CComPtr<ITVOReportDefinition> definition;
        EXPECT_EQ(d->get_ReportDefinition(&definition), S_OK);
        CComPtr<ITVOSection> section;
        if (definition) {
            // The stored name is "DetailSection" and the lookup asks for "detailsection", so a
            // section comes back only if the search ignores case.
            EXPECT_EQ(definition->FindSectionByName(CComBSTR(L"detailsection"), &section), S_OK);
        }
        return section;
    }

    // Each call starts from a new root element, so one pointer can be reused for several saves
    // without the children of an earlier save piling up. The flags go through unchanged;
    // PersistFlagOmitEmpty, for example, leaves out null strings and missing objects.
    HRESULT Save(IUnknown* object, CComPtr<IXMLDOMElement>& root, ULONG flags = 0) {
        root = NewRoot();
        return SaveInto(object, root, flags);
    }
};

// ---------------------------------------------------------------- identity

TEST_F(ReportDocument, AnswersItsInterfacesInMapOrder) {
    CComPtr<D> d = NewDocument();
    ASSERT_TRUE(d);
    // The order matters as well as the content, because the list is compared position by position
    // with the supported interfaces further down. A new interface has to be entered here at its
    // place in the map.
    const std::vector<IID> expected = {IID_ITVOReportDocument, IID_ITVODataDocument, IID_ITVODocument,
                                       IID_IDispatch,          IID_IVOSAXEventHandler, IID_IVOXmlSerialize,
                                       IID_ISPersistXml,       IID_IMarshal,          IID_ITVOObject};
    for (const IID& iid : expected) {
        CComPtr<IUnknown> p;
        EXPECT_EQ(d->QueryInterface(iid, reinterpret_cast<void**>(&p)), S_OK);
    }
    // These two must be refused; a caller that asks for them is told E_NOINTERFACE.
    for (const IID* iid : {&IID_ISupportErrorInfo, &IID_ISPersistXmlContentReference}) {
        CComPtr<IUnknown> p;
        EXPECT_EQ(d->QueryInterface(*iid, reinterpret_cast<void**>(&p)), E_NOINTERFACE);
    }
    const std::vector<IID> supported = xml_test::SupportedIIDs(d);
    // The sizes are asserted first because the loop below indexes both lists with one counter and
    // would run past the end of a shorter one.
    ASSERT_EQ(supported.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_TRUE(supported[i] == expected[i]) << i;
}

TEST_F(ReportDocument, NamesItsClassOnEveryFace) {
    CComPtr<D> d = NewDocument();
    const std::wstring kName = L"VireoRuvozov.ReportDocument";
    // An invalid non-null start value shows that the getter writes its result without reading or
    // freeing what was there before.
    BSTR name = reinterpret_cast<BSTR>(1);
    EXPECT_EQ(d->get_ClassName(nullptr), E_POINTER);
    ASSERT_EQ(d->get_ClassName(&name), S_OK);
    EXPECT_EQ(std::wstring(TakeBstr(name)), kName);
    name = nullptr;
    // The persistence interface and the SAX interface each have their own GetClassName. All three
    // faces must give the same name, since the name is also what the saved type information
    // carries.
    ASSERT_EQ(PersistOf(d)->GetClassName(&name), S_OK);
    EXPECT_EQ(std::wstring(TakeBstr(name)), kName);
    CComQIPtr<IVOXmlSerialize> sax(d);
    name = nullptr;
    ASSERT_EQ(sax->GetClassName(&name), S_OK);
    EXPECT_EQ(std::wstring(TakeBstr(name)), kName);
    BSTR version = nullptr;
    ASSERT_EQ(sax->GetVersion(&version), S_OK);
    EXPECT_EQ(std::wstring(TakeBstr(version)), L"2");
    EXPECT_EQ(sax->DeclareNamespaces(nullptr), S_OK);
    // Unlike DeclareNamespaces, which accepts null, Serialize answers a null argument with
    // E_INVALIDARG.
    EXPECT_EQ(sax->Serialize(nullptr, nullptr), E_INVALIDARG);
    ULONG options = 0;
    EXPECT_EQ(PersistOf(d)->GetOptions(&options), S_OK);
    EXPECT_EQ(options, 1u);
}

// Through IDispatch, Clone's deep flag defaults to true; a new document clones so, and the
// members of both base interfaces are reached by name.
TEST_F(ReportDocument, DispatchReachesEveryLevelAndClonesDeepByDefault) {
    CComPtr<D> d = NewDocument();
    ASSERT_EQ(d->put_Name(CComBSTR(L"by dispatch")), S_OK);
    ASSERT_EQ(d->put_MinorVersion(6), S_OK);
    CComPtr<IDispatch> dispatch;
    ASSERT_EQ(d->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)), S_OK);
    // An argument list with nothing in it. Clone is invoked with it, so the deep flag is missing
    // from the call and has to come from the declared default; the same list serves the property
    // read below.
    DISPPARAMS none{nullptr, nullptr, 0, 0};

    CComVariant clone;
    ASSERT_EQ(dispatch->Invoke(1001, IID_NULL, 0, DISPATCH_METHOD, &none, &clone, nullptr, nullptr), S_OK);
    // Asserted because the next line reads pdispVal, which is meaningful only for this variant
    // type.
    ASSERT_EQ(clone.vt, VT_DISPATCH);
    CComPtr<D> copy = AsReportDocument(clone.pdispVal);
    ASSERT_TRUE(copy);
    CComBSTR name;
    ASSERT_EQ(copy->get_Name(&name), S_OK);
    EXPECT_STREQ(name, L"by dispatch");

    // The members are spread over the interface levels: Name and Timestamp also belong to
    // ITVODocument, while others are added by the interfaces derived from it. One dispatch pointer
    // has to resolve them all.
    const struct {
        const wchar_t* name;
        DISPID id;
    } kMembers[] = {{L"Name", 1}, {L"Timestamp", 5}, {L"DataDefinition", 21}, {L"MinorVersion", 45},
                    {L"HistoryInfos", 49}};
    for (const auto& m : kMembers) {
        // GetIDsOfNames takes non-const string pointers although it only reads the names, hence
        // the cast.
        LPOLESTR names[] = {const_cast<LPOLESTR>(m.name)};
        DISPID id = 0;
        EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK) << Narrow(m.name);
        EXPECT_EQ(id, m.id) << Narrow(m.name);
    }
    CComVariant minor;
    // The value 6 was set through the vtable and is read back here by the number that the name
    // MinorVersion resolved to. A LONG property arrives as VT_I4.
    ASSERT_EQ(dispatch->Invoke(45, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &minor, nullptr, nullptr), S_OK);
    EXPECT_EQ(minor.vt, VT_I4);
    EXPECT_EQ(minor.lVal, 6);
}

// ---------------------------------------------------------------- plain members

TEST_F(ReportDocument, NewDocumentHoldsNothing) {
    CComPtr<D> d = NewDocument();
    for (auto get : {&D::get_Name, &D::get_RemoteID}) {
        BSTR s = reinterpret_cast<BSTR>(1);
        EXPECT_EQ((d->*get)(&s), S_OK);
        EXPECT_EQ(s, nullptr);
    }
    using LongGetter = HRESULT (D::*)(LONG*);
    // get_Options is inherited from ITVODocument, so the type of its member pointer names that
    // base and not D. Casting each entry to one alias gives the braced list a single element type,
    // without which the loop would not compile. The reserved operations below are cast for the
    // same reason.
    for (LongGetter get :
         {LongGetter(&D::get_Options), LongGetter(&D::get_MajorVersion), LongGetter(&D::get_MinorVersion)}) {
        // Starts at -1 so that a getter which returns S_OK without writing anything cannot pass
        // for one that answers 0.
        LONG n = -1;
        EXPECT_EQ((d->*get)(&n), S_OK);
        EXPECT_EQ(n, 0);
    }
    VARIANT stamp;
    VariantInit(&stamp);
    EXPECT_EQ(d->get_Timestamp(&stamp), S_OK);
    EXPECT_EQ(stamp.vt, VT_EMPTY);
    // The operations that the two base interfaces reserve do nothing.
    using Reserved = HRESULT (D::*)();
    for (Reserved op : {Reserved(&D::reservedDocument2), Reserved(&D::reservedDocument1),
                        Reserved(&D::reservedDocument0), Reserved(&D::reservedDataDocument4),
                        Reserved(&D::reservedDataDocument3), Reserved(&D::reservedDataDocument2),
                        Reserved(&D::reservedDataDocument1), Reserved(&D::reservedDataDocument0)})
        EXPECT_EQ((d->*op)(), S_OK);
}

TEST_F(ReportDocument, PlainGettersRefuseNullOut) {
    CComPtr<D> d = NewDocument();
    EXPECT_EQ(d->get_Name(nullptr), E_POINTER);
    EXPECT_EQ(d->get_RemoteID(nullptr), E_POINTER);
    EXPECT_EQ(d->get_Options(nullptr), E_POINTER);
    EXPECT_EQ(d->get_MajorVersion(nullptr), E_POINTER);
    EXPECT_EQ(d->get_MinorVersion(nullptr), E_POINTER);
    EXPECT_EQ(d->get_Timestamp(nullptr), E_POINTER);
}

TEST_F(ReportDocument, StringsAnswerCopiesAndEmptyAsNull) {
    CComPtr<D> d = NewDocument();
    // Both string members run through the same steps by way of member pointers, so they are held
    // to the same rules.
    const struct {
        HRESULT (D::*get)(BSTR*);
        HRESULT (D::*put)(BSTR);
    } kStrings[] = {{&D::get_Name, &D::put_Name}, {&D::get_RemoteID, &D::put_RemoteID}};
    for (const auto& s : kStrings) {
        CComBSTR stored(L"Quarterly");
        ASSERT_EQ((d->*s.put)(stored), S_OK);
        BSTR got = nullptr;
        ASSERT_EQ((d->*s.get)(&got), S_OK);
        // A different address shows that the getter allocated a new string. The caller owns that
        // copy and frees it below, while the stored variable still frees its own.
        EXPECT_NE(got, stored.m_str);
        EXPECT_STREQ(got, L"Quarterly");
        SysFreeString(got);

        // An empty string goes in and null comes out, so the two are the same to a caller. The
        // invalid start value proves that the null was written by the getter.
        ASSERT_EQ((d->*s.put)(CComBSTR(L"")), S_OK);
        got = reinterpret_cast<BSTR>(1);
        ASSERT_EQ((d->*s.get)(&got), S_OK);
        EXPECT_EQ(got, nullptr);
        // A non-empty value is stored first, so the null read at the end can only come from the
        // put of null that follows.
        ASSERT_EQ((d->*s.put)(CComBSTR(L"x")), S_OK);
        ASSERT_EQ((d->*s.put)(nullptr), S_OK);
        got = reinterpret_cast<BSTR>(1);
        ASSERT_EQ((d->*s.get)(&got), S_OK);
        EXPECT_EQ(got, nullptr);
    }
    LONG n = 0;
    EXPECT_EQ(d->put_Options(-5), S_OK);
    EXPECT_EQ(d->get_Options(&n), S_OK);
    EXPECT_EQ(n, -5);
}

// The caller's VARIANT is not cleared before the copy: what it held is the caller's.
TEST_F(ReportDocument, TimestampGetterOverwritesAnUninitialisedVariant) {
    CComPtr<D> d = NewDocument();
    ASSERT_EQ(d->put_Timestamp(CComVariant(L"2024-03-05")), S_OK);
    VARIANT out;
    std::memset(&out, 0, sizeof out);
    out.vt = VT_BSTR;
    out.bstrVal = reinterpret_cast<BSTR>(static_cast<uintptr_t>(0x10));  // garbage, never freed
    // If the getter cleared the variant first, it would try to free the bogus string pointer. The
    // vt check alone would not show an overwrite, since the type was VT_BSTR before the call; the
    // text comparison does.
    ASSERT_EQ(d->get_Timestamp(&out), S_OK);
    ASSERT_EQ(out.vt, VT_BSTR);
    EXPECT_STREQ(out.bstrVal, L"2024-03-05");
    VARIANT second;
    VariantInit(&second);
    ASSERT_EQ(d->get_Timestamp(&second), S_OK);
    EXPECT_NE(second.bstrVal, out.bstrVal);  // each get is a copy
    // Both variants own their copies by now, so both have to be cleared by the test.
    VariantClear(&second);
    VariantClear(&out);
}

TEST_F(ReportDocument, TimestampThatCannotBeCopiedLeavesTheOldOne) {
    CComPtr<D> d = NewDocument();
    ASSERT_EQ(d->put_Timestamp(CComVariant(LONG(7))), S_OK);
    VARIANT bad;
    VariantInit(&bad);
    // Not a valid variant type, so copying it fails with DISP_E_BADVARTYPE. The variant holds no
    // resource and needs no clearing.
    bad.vt = 0x7FFF;
    const HRESULT hr = d->put_Timestamp(bad);
    EXPECT_EQ(hr, DISP_E_BADVARTYPE);
    VARIANT out;
    VariantInit(&out);
    ASSERT_EQ(d->get_Timestamp(&out), S_OK);
    // The value 7 from the first put is still there: the setter must not discard the stored stamp
    // before the new one has been copied successfully.
    EXPECT_EQ(out.vt, VT_I4);
    EXPECT_EQ(out.lVal, 7);
}

// ---------------------------------------------------------------- children

// A NULL out pointer still leaves the child created: with its class gone, the next get answers
// that child.
TEST_F(ReportDocument, GettersCreateTheirChildBeforeTestingTheOutPointer) {
    for (const ChildCase& c : DocumentChildren()) {
        SCOPED_TRACE(c.name);
        // A new document for each child, so that the child under test cannot already exist through
        // an earlier round.
        CComPtr<D> d = NewDocument();
        EXPECT_EQ(c.get(d, nullptr), E_POINTER);
        // With the class withdrawn a new creation would fail. A successful get after this point
        // therefore proves that the child was made by the call with the null pointer.
        Withdraw(*c.clsid);
        CComPtr<IUnknown> child = ChildOf(d, c);
        ASSERT_TRUE(child);
        CComPtr<IUnknown> typed;
        EXPECT_EQ(child->QueryInterface(*c.iid, reinterpret_cast<void**>(&typed)), S_OK);
        // A second get must answer the same object, which shows that the document keeps its child
        // and does not make one for each call.
        EXPECT_TRUE(SameObject(ChildOf(d, c), child));
    }
}

TEST_F(ReportDocument, FailedCreationNamesTheChildAndHoldsNothing) {
    for (const ChildCase& c : DocumentChildren()) {
        SCOPED_TRACE(c.name);
        CComPtr<D> d = NewDocument();
        Withdraw(*c.clsid);
        // Clears the thread's error object, so that the report taken after the call cannot stem
        // from an earlier failure.
        SetErrorInfo(0, nullptr);
        // Garbage goes in and the getter must replace it with null, otherwise a caller that
        // releases its pointer after a failure would crash.
        IUnknown* child = reinterpret_cast<IUnknown*>(1);
        const HRESULT hr = c.get(d, &child);
        EXPECT_TRUE(FAILED(hr));
        EXPECT_EQ(child, nullptr);
        const ErrorReport error = TakeErrorReport();
        // Only the end of the description is compared, for example " - Database". What stands
        // before it is left open, because it is not tied to the child.
        EXPECT_TRUE(EndsWith(error.description, std::wstring(L" - ") + c.text)) << Narrow(error.description);
        EXPECT_EQ(error.fileTitle, c.file);
        EXPECT_EQ(error.line, c.line);
        // Nothing was kept: the same failure again.
        EXPECT_EQ(c.get(d, nullptr), hr);
    }
}

TEST_F(ReportDocument, SettersHoldWhatTheyAreGiven) {
    for (const ChildCase& c : DocumentChildren()) {
        SCOPED_TRACE(c.name);
        CComPtr<D> d = NewDocument();
        CComPtr<IUnknown> own;
        // The child is created outside the document, so that identity can tell it apart from any
        // child the getter would make by itself.
        ASSERT_EQ(CoCreateInstance(*c.clsid, nullptr, CLSCTX_INPROC_SERVER, *c.iid, reinterpret_cast<void**>(&own)),
                  S_OK);
        ASSERT_EQ(c.put(d, own), S_OK);
        EXPECT_TRUE(SameObject(ChildOf(d, c), own));
        ASSERT_EQ(c.put(d, ChildOf(d, c)), S_OK);  // the same pointer again
        EXPECT_TRUE(SameObject(ChildOf(d, c), own));
        // NULL clears: the next get makes a new child.
        ASSERT_EQ(c.put(d, nullptr), S_OK);
        CComPtr<IUnknown> fresh = ChildOf(d, c);
        EXPECT_TRUE(fresh);
        // The test still holds its reference to the old child, so that object is alive and the new
        // one cannot have been given its address. Only this makes the identity check meaningful.
        EXPECT_FALSE(SameObject(fresh, own));
    }
}

// The export formats are their own collection; getting them leaves the report options alone.
TEST_F(ReportDocument, XmlExportFormatsGetterTouchesNothingElse) {
    CComPtr<D> d = NewDocument();
    CComPtr<ITVOXMLExportFormats> formats;
    ASSERT_EQ(d->get_XMLExportFormats(&formats), S_OK);
    ASSERT_TRUE(formats);
    LONG count = -1;
    EXPECT_EQ(formats->get_Count(&count), S_OK);
    EXPECT_EQ(count, 0);
    CComPtr<IXMLDOMElement> root;
    // Saving shows which children exist without creating them. ReportOptions is written as an
    // empty element because nothing has asked for it, while XMLExportFormats carries its xsi:type
    // because the getter above made it.
    ASSERT_EQ(Save(d, root), S_OK);
    ASSERT_EQ(Children(root, L"ReportOptions").size(), 1u);
    EXPECT_TRUE(ChildNames(Children(root, L"ReportOptions")[0]).empty());
    CComVariant type;
    Children(root, L"XMLExportFormats")[0]->getAttribute(CComBSTR(L"xsi:type"), &type);
    ASSERT_EQ(type.vt, VT_BSTR);
    EXPECT_STREQ(type.bstrVal, L"VireoRuvozov.XMLExportFormats");
}

// ---------------------------------------------------------------- copy and compare

TEST_F(ReportDocument, CopyAndCompareRefuseBadArguments) {
    CComPtr<D> d = NewDocument();
    CComPtr<D> other = NewDocument();
    // The start value is the opposite of the answer expected later, and it is set again before
    // each following compare, so that every answer has to be written by the call itself.
    VARIANT_BOOL equal = VARIANT_TRUE;
    EXPECT_EQ(d->CopyTo(nullptr, VARIANT_TRUE), E_POINTER);
    EXPECT_EQ(d->Equals(nullptr, &equal), E_POINTER);
    EXPECT_EQ(d->Equals(other, nullptr), E_POINTER);
    EXPECT_EQ(d->Clone(VARIANT_TRUE, nullptr), E_POINTER);

    // A document of another kind cannot be copied onto and is unequal.
    CComPtr<ITVODocument> foreign(new ForeignDocument);
    // The same mismatch has two outcomes: copying cannot go ahead and fails, whereas comparing has
    // a valid answer, so Equals returns S_OK with VARIANT_FALSE.
    EXPECT_EQ(d->CopyTo(foreign, VARIANT_TRUE), E_NOINTERFACE);
    equal = VARIANT_TRUE;
    EXPECT_EQ(d->Equals(foreign, &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_FALSE);

    // Itself: nothing copied, equal without looking.
    EXPECT_EQ(d->CopyTo(AsDocument(d), VARIANT_TRUE), S_OK);
    equal = VARIANT_FALSE;
    EXPECT_EQ(d->Equals(AsDocument(d), &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_TRUE);

    // ITVOObject asks its argument for ITVODocument.
    CComQIPtr<ITVOObject> core(d);
    CComQIPtr<ITVOObject> otherCore(other);
    EXPECT_EQ(core->CopyTo(nullptr, VARIANT_TRUE), E_POINTER);
    // The target is passed as an ITVOObject and must be queried for ITVODocument before it can be
    // copied onto. The clone from this interface must likewise turn out to be a full report
    // document.
    EXPECT_EQ(core->CopyTo(otherCore, VARIANT_FALSE), S_OK);
    CComPtr<ITVOObject> cloned;
    ASSERT_EQ(core->Clone(VARIANT_FALSE, &cloned), S_OK);
    EXPECT_TRUE(AsReportDocument(cloned));
}

// A new document has nothing to re-bind: a deep clone or copy leaves the target without a data
// definition of its own, clearing the one it held.
TEST_F(ReportDocument, DeepCopyOfDocumentWithoutDataDefinitionSucceeds) {
    CComPtr<D> source = NewDocument();
    ASSERT_EQ(source->put_Name(CComBSTR(L"fresh")), S_OK);
    CComPtr<ITVODocument> clone;
    ASSERT_EQ(source->Clone(VARIANT_TRUE, &clone), S_OK);
    CComPtr<D> copy = AsReportDocument(clone);
    CComBSTR name;
    ASSERT_EQ(copy->get_Name(&name), S_OK);
    EXPECT_STREQ(name, L"fresh");

    CComPtr<D> target = NewDocument();
    // The target is given a data definition first, so that the copy has something to clear. The
    // clone covers the other case, a target that never had one.
    CComPtr<ITVODataDefinition> held;
    ASSERT_EQ(target->get_DataDefinition(&held), S_OK);
    ASSERT_EQ(source->CopyTo(AsDocument(target), VARIANT_TRUE), S_OK);
    for (D* d : {copy.p, target.p}) {
        CComPtr<IXMLDOMElement> root;
        // The check goes through a save because get_DataDefinition would create a new definition
        // and hide that none was held. A missing object is written as one element without
        // children.
        ASSERT_EQ(Save(d, root), S_OK);
        ASSERT_EQ(Children(root, L"DataDefinition").size(), 1u);
        EXPECT_TRUE(ChildNames(Children(root, L"DataDefinition")[0]).empty()) << Narrow(XmlOf(root));
    }
}

// A deep copy rebuilds the data definition against the copy's own database; a shallow one
// shares everything.
TEST_F(ReportDocument, DeepCopyRebindsFieldsIntoTheCopy) {
    CComPtr<D> source = FilledDocument();
    ASSERT_FALSE(HasFailure());
    // Without this, a child missing from the source would be created separately on each side
    // during the checks. The deep comparison would then pass without any copy having been made,
    // and the shallow one would fail although nothing was wrong.
    for (const ChildCase& c : DocumentChildren()) ChildOf(source, c);  // every child present

    CComPtr<D> deep = CloneOf(source, VARIANT_TRUE);
    ASSERT_TRUE(deep);
    for (const ChildCase& c : DocumentChildren()) {
        EXPECT_FALSE(SameObject(ChildOf(deep, c), ChildOf(source, c))) << c.name;
    }
    CComPtr<ITVOField> amount = TableField(deep, 1);
    EXPECT_TRUE(amount);
    EXPECT_FALSE(SameObject(amount, TableField(source, 1)));
    // The sort and the summary must both end at the field inside the copied database. A field
    // cloned on its own would have the same values but fail here, as would a reference that still
    // led into the source.
    EXPECT_TRUE(SameObject(SortField(deep), amount));
    EXPECT_TRUE(SameObject(SummarizedField(deep), amount));
    // The source keeps its own bindings; re-binding the copy must not redirect them.
    EXPECT_TRUE(SameObject(SortField(source), TableField(source, 1)));
    CComPtr<ITVOSection> copiedSection = DetailSection(deep);
    EXPECT_TRUE(copiedSection);
    EXPECT_FALSE(SameObject(copiedSection, DetailSection(source)));
    // Although no child object is shared, the documents compare equal, so Equals looks at values
    // and not at identity.
    EXPECT_TRUE(Equal(deep, source));

    CComPtr<D> shallow = CloneOf(source, VARIANT_FALSE);
    ASSERT_TRUE(shallow);
    for (const ChildCase& c : DocumentChildren()) {
        EXPECT_TRUE(SameObject(ChildOf(shallow, c), ChildOf(source, c))) << c.name;
    }
    EXPECT_TRUE(SameObject(DetailSection(shallow), DetailSection(source)));
    EXPECT_TRUE(Equal(shallow, source));
}

// The copy runs document part, database, data definition, then the children, and stops at the
// first failure: a field whose table the database lacks cannot be re-bound.
TEST_F(ReportDocument, FailedRebindingStopsTheCopyWhereItOccurs) {
    CComPtr<D> source = NewDocument();
    ASSERT_EQ(source->put_Name(CComBSTR(L"broken")), S_OK);
    // The fields now claim to belong to "Elsewhere" while the database holds only "Orders". The
    // source itself can be built this way; the mismatch first matters when a deep copy looks up
    // the table of the sort's field.
    GiveData(source, L"Elsewhere");
    CComPtr<ITVOReportOptions> options;
    ASSERT_EQ(source->get_ReportOptions(&options), S_OK);

    CComPtr<D> target = NewDocument();
    // The target's own children are kept so that identity can later tell which of them were
    // replaced before the failure and which were never reached.
    CComPtr<ITVODataDefinition> oldDefinition;
    CComPtr<ITVOReportOptions> oldOptions;
    ASSERT_EQ(target->get_DataDefinition(&oldDefinition), S_OK);
    ASSERT_EQ(target->get_ReportOptions(&oldOptions), S_OK);

    SetErrorInfo(0, nullptr);
    EXPECT_EQ(source->CopyTo(AsDocument(target), VARIANT_TRUE), TYPE_E_ELEMENTNOTFOUND);
    const ErrorReport error = TakeErrorReport();
    EXPECT_FALSE(error.description.empty());
    // The report must carry a position, but the exact line is not fixed, since the error arises
    // below the document in the re-binding.
    EXPECT_GT(error.line, 0) << Narrow(error.fileTitle);
    CComBSTR name;
    ASSERT_EQ(target->get_Name(&name), S_OK);
    // The name was copied before the failure and is not taken back. A failed CopyTo therefore
    // leaves a mixed target: name and database from the source, data definition and later children
    // still its own.
    EXPECT_STREQ(name, L"broken");
    CComPtr<ITVODatabase> database, sourceDatabase;
    ASSERT_EQ(target->get_Database(&database), S_OK);
    ASSERT_EQ(source->get_Database(&sourceDatabase), S_OK);
    EXPECT_FALSE(SameObject(database, sourceDatabase));
    CComPtr<ITVOTables> tables;
    ASSERT_EQ(database->get_Tables(&tables), S_OK);
    LONG count = 0;
    // A new document's database would have no tables, so a count of 1 shows that this is the clone
    // of the source's database and not one that the getter has just created.
    EXPECT_EQ(tables->get_Count(&count), S_OK);
    EXPECT_EQ(count, 1);  // the cloned database arrived
    CComPtr<ITVODataDefinition> definition;
    CComPtr<ITVOReportOptions> nowOptions;
    ASSERT_EQ(target->get_DataDefinition(&definition), S_OK);
    ASSERT_EQ(target->get_ReportOptions(&nowOptions), S_OK);
    EXPECT_TRUE(SameObject(definition, oldDefinition));
    EXPECT_TRUE(SameObject(nowOptions, oldOptions));

    // Clone abandons its new document and answers the failure.
    CComPtr<ITVODocument> clone;
    // The out pointer stays null on failure, so the caller gets no half-filled document to use or
    // release.
    EXPECT_EQ(source->Clone(VARIANT_TRUE, &clone), TYPE_E_ELEMENTNOTFOUND);
    EXPECT_FALSE(clone);
}

TEST_F(ReportDocument, CompareCreatesEveryChildOnBothSides) {
    CComPtr<D> a = NewDocument();
    CComPtr<D> b = NewDocument();
    // The compare itself has to create the children. Two new documents are equal, since children
    // that are made on both sides have the same initial values.
    EXPECT_TRUE(Equal(a, b));
    // Withdrawn after the compare, so that the gets below can succeed only for children that
    // already exist.
    WithdrawAll();
    for (const ChildCase& c : DocumentChildren()) {
        EXPECT_TRUE(ChildOf(a, c)) << c.name;
        EXPECT_TRUE(ChildOf(b, c)) << c.name;
    }
}

// One member changed at a time; the others as in a copy.
TEST_F(ReportDocument, CompareFindsEachDifference) {
    // Each row names a change, applies it to a deep clone and states whether the clone still
    // equals the source. The last row changes nothing and must stay equal; without it, a compare
    // that always answered "different" would pass.
    const struct {
        const char* name;
        std::function<void(D*)> change;
        bool equal;
    } kCases[] = {
        {"Name", [](D* d) { d->put_Name(CComBSTR(L"Other")); }, false},
        {"Name case", [](D* d) { d->put_Name(CComBSTR(L"sales by region")); }, false},
        {"RemoteID", [](D* d) { d->put_RemoteID(CComBSTR(L"remote-18")); }, false},
        {"Options", [](D* d) { d->put_Options(0x31); }, false},
        {"Timestamp", [](D* d) { d->put_Timestamp(CComVariant(LONG(20240306))); }, false},
        {"Timestamp empty", [](D* d) { d->put_Timestamp(CComVariant()); }, false},
        {"MajorVersion", [](D* d) { d->put_MajorVersion(14); }, false},
        {"MinorVersion", [](D* d) { d->put_MinorVersion(3); }, false},
        {"ReportOptions",
         [](D* d) {
             CComPtr<ITVOReportOptions> o;
             d->get_ReportOptions(&o);
             // One above the 500 of the filled document.
             o->put_MaxNumOfRecords(501);
         },
         false},
        {"PrintOptions",
         [](D* d) {
             CComPtr<ITVOPrintOptions> o;
             d->get_PrintOptions(&o);
             o->put_PrinterName(CComBSTR(L"Back office"));
         },
         false},
        {"Database",
         [](D* d) {
             CComPtr<ITVODatabase> db;
             d->get_Database(&db);
             CComPtr<ITVOTables> tables;
             db->get_Tables(&tables);
             // The filled database has a single table, so removing it leaves an empty collection
             // to compare with a collection of one.
             tables->RemoveAll();
         },
         false},
        {"DataDefinition",
         [](D* d) {
             CComPtr<ITVODataDefinition> definition;
             d->get_DataDefinition(&definition);
             CComPtr<ITVOSorts> sorts;
             definition->get_Sorts(&sorts);
             sorts->RemoveAll();
         },
         false},
        {"ReportDefinition",
         [](D* d) {
             CComPtr<ITVOReportDefinition> definition;
             d->get_ReportDefinition(&definition);
             CComPtr<ITVOAreas> areas;
             definition->get_Areas(&areas);
             areas->RemoveAll();
         },
         false},
        {"nothing", [](D*) {}, true},
    };
    CComPtr<D> source = FilledDocument();
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // The clone has to be deep. In a shallow one, a change to the report options, the tables
        // or another child would also reach the source, and the two would still compare equal. A
        // deep clone also leaves the source unchanged, so one source serves all rows.
        CComPtr<D> changed = CloneOf(source, VARIANT_TRUE);
        ASSERT_TRUE(changed);
        c.change(changed);
        EXPECT_EQ(Equal(source, changed), c.equal);
        // Compared in both directions, so that a difference is found no matter which document
        // holds the changed value.
        EXPECT_EQ(Equal(changed, source), c.equal);
    }
    // A NULL string equals an empty one.
    CComPtr<D> a = NewDocument(), b = NewDocument();
    ASSERT_EQ(b->put_RemoteID(CComBSTR(L"")), S_OK);
    EXPECT_TRUE(Equal(a, b));
}

// ---------------------------------------------------------------- DOM path

TEST_F(ReportDocument, NewDocumentSavesScalarsAndMissingObjects) {
    CComPtr<D> d = NewDocument();
    CComPtr<IXMLDOMElement> root;
    ASSERT_EQ(Save(d, root), S_OK);
    EXPECT_EQ(VersionOf(root), L"2");
    // The two version numbers stand between CubeViewDocument and ExcelViewDocument, not with the
    // other scalars. The full list is compared, so a missing, extra or moved element fails.
    const std::vector<std::wstring> order = {
        L"Name",           L"RemoteID",     L"UID",           L"Options",          L"Timestamp",
        L"Database",       L"DataDefinition", L"SummaryInfo", L"HistoryInfos",     L"ReportDefinition",
        L"PrintOptions",   L"ReportOptions", L"XMLExportFormats", L"CubeViewDocument", L"MajorVersion",
        L"MinorVersion",   L"ExcelViewDocument"};
    EXPECT_EQ(ChildNames(root), order) << Narrow(XmlOf(root));
    EXPECT_EQ(ChildText(root, L"Name"), L"(nil)");
    EXPECT_EQ(ChildText(root, L"Options"), L"0");
    EXPECT_EQ(ChildText(root, L"MajorVersion"), L"0");
    EXPECT_EQ(ChildText(root, L"MinorVersion"), L"0");
    CComVariant type;
    // An empty variant still writes its element: the type is given as "Nothing" and the text is
    // empty, which keeps it distinct from a stored value.
    Children(root, L"Timestamp")[0]->getAttribute(CComBSTR(L"VariantType"), &type);
    ASSERT_EQ(type.vt, VT_BSTR);
    EXPECT_STREQ(type.bstrVal, L"Nothing");
    EXPECT_EQ(ChildText(root, L"Timestamp"), L"");
    for (const wchar_t* object : {L"UID", L"Database", L"DataDefinition", L"SummaryInfo", L"HistoryInfos",
                                  L"ReportDefinition", L"PrintOptions", L"ReportOptions", L"XMLExportFormats",
                                  L"CubeViewDocument", L"ExcelViewDocument"}) {
        auto element = Children(root, object);
        ASSERT_EQ(element.size(), 1u);
        CComVariant xsiType;
        element[0]->getAttribute(CComBSTR(L"xsi:type"), &xsiType);
        // getAttribute answers VT_NULL for an attribute that is not there. A missing object is
        // thus recognised by its lack of a type, and this also shows that saving does not create
        // children as the getters do.
        EXPECT_EQ(xsiType.vt, VT_NULL) << Narrow(object);
        EXPECT_TRUE(ChildNames(element[0]).empty());
    }

    CComPtr<IXMLDOMElement> omitted;
    ASSERT_EQ(Save(d, omitted, PersistFlagOmitEmpty), S_OK);
    // Omitting applies to null strings and missing objects only. Numbers are kept even at 0, and
    // so is the empty timestamp.
    const std::vector<std::wstring> kept = {L"Options", L"Timestamp", L"MajorVersion", L"MinorVersion"};
    EXPECT_EQ(ChildNames(omitted), kept) << Narrow(XmlOf(omitted));
}

TEST_F(ReportDocument, DomRoundTripKeepsEveryMember) {
    CComPtr<D> source = FilledDocument();
    ASSERT_FALSE(HasFailure());
    CComPtr<IXMLDOMElement> root;
    ASSERT_EQ(Save(source, root), S_OK);
    const std::vector<std::wstring> order = {
        L"Name",           L"RemoteID",     L"UID",           L"Options",          L"Timestamp",
        L"Database",       L"DataDefinition", L"SummaryInfo", L"HistoryInfos",     L"ReportDefinition",
        L"PrintOptions",   L"ReportOptions", L"XMLExportFormats", L"CubeViewDocument", L"MajorVersion",
        L"MinorVersion",   L"ExcelViewDocument"};
    EXPECT_EQ(ChildNames(root), order);
    EXPECT_EQ(ChildText(root, L"Name"), L"Sales by region");
    EXPECT_EQ(ChildText(root, L"MajorVersion"), L"13");

    CComPtr<D> loaded = NewDocument();
    // The tree is turned into text and parsed again, so the load works on what would really be
    // stored and not on the nodes that the save has just built.
    ASSERT_EQ(LoadFrom(loaded, Parse(XmlOf(root))), S_OK);
    EXPECT_TRUE(Equal(loaded, source)) << Narrow(XmlOf(root));
    // The loaded data definition refers to the loaded database's field; the layout came along.
    EXPECT_TRUE(SameObject(SortField(loaded), TableField(loaded, 1)));
    EXPECT_TRUE(DetailSection(loaded));
}

// Loading sets every member: what the element lacks is released or reset.
TEST_F(ReportDocument, LoadingAnEmptyDocumentReleasesEveryChild) {
    CComPtr<D> empty = NewDocument();
    // The saved form of a new document serves both as the input of the load and as the expected
    // result at the end.
    CComPtr<IXMLDOMElement> emptyRoot;
    ASSERT_EQ(Save(empty, emptyRoot), S_OK);

    CComPtr<D> d = FilledDocument();
    ASSERT_FALSE(HasFailure());
    // Every child is created first, so that the load has something to release for each of them.
    for (const ChildCase& c : DocumentChildren()) ChildOf(d, c);
    ASSERT_EQ(LoadFrom(d, Parse(XmlOf(emptyRoot))), S_OK);
    CComPtr<IXMLDOMElement> root;
    ASSERT_EQ(Save(d, root), S_OK);
    // Comparing the whole text covers all members at once: a child left behind would add its type
    // or content, and a scalar that was not reset would change its element.
    EXPECT_EQ(XmlOf(root), XmlOf(emptyRoot));

    // Missing elements altogether: strings empty, numbers 0, timestamp empty.
    CComPtr<D> bare = FilledDocument();
    // Here the elements are absent and not just empty, which must have the same effect of
    // resetting members and releasing children.
    ASSERT_EQ(LoadFrom(bare, Parse(L"<Root version=\"2\"/>")), S_OK);
    BSTR name = reinterpret_cast<BSTR>(1);
    EXPECT_EQ(bare->get_Name(&name), S_OK);
    EXPECT_EQ(name, nullptr);
    LONG major = -1;
    EXPECT_EQ(bare->get_MajorVersion(&major), S_OK);
    EXPECT_EQ(major, 0);
    VARIANT stamp;
    VariantInit(&stamp);
    EXPECT_EQ(bare->get_Timestamp(&stamp), S_OK);
    EXPECT_EQ(stamp.vt, VT_EMPTY);
    CComPtr<IXMLDOMElement> bareRoot;
    ASSERT_EQ(Save(bare, bareRoot), S_OK);
    for (const wchar_t* object : {L"Database", L"ReportOptions", L"PrintOptions"})
        EXPECT_TRUE(ChildNames(Children(bareRoot, object)[0]).empty()) << Narrow(object);
}

// ---------------------------------------------------------------- SAX path

TEST_F(ReportDocument, SaxWritesThePartsInChainOrder) {
    CComPtr<D> d = NewDocument();
    // A value other than 0 makes the element recognisable in the text at the end of the test.
    ASSERT_EQ(d->put_MajorVersion(4), S_OK);
    const std::wstring xml = SaxSave(d);
    // This order differs from the DOM path in one place: HistoryInfos comes last here, while the
    // DOM path writes it right after SummaryInfo. The tags are left open because attributes may
    // follow the name.
    const std::vector<std::wstring> order = {
        L"<Name",           L"<RemoteID",      L"<UID",          L"<Options",          L"<Timestamp",
        L"<Database",       L"<DataDefinition", L"<SummaryInfo", L"<ReportDefinition", L"<PrintOptions",
        L"<ReportOptions",  L"<XMLExportFormats", L"<CubeViewDocument", L"<MajorVersion", L"<MinorVersion",
        L"<ExcelViewDocument", L"<HistoryInfos"};
    size_t at = 0;
    for (const std::wstring& tag : order) {
        const size_t found = xml.find(tag, at);
        // The search for each tag starts just behind the previous match, so finding them all
        // proves the order. A miss has to end the test: npos plus 1 wraps to 0, and the next
        // search would start again from the beginning.
        ASSERT_NE(found, std::wstring::npos) << Narrow(tag) << " in " << Narrow(xml);
        at = found + 1;
    }
    EXPECT_NE(xml.find(L"<MajorVersion>4</MajorVersion>"), std::wstring::npos) << Narrow(xml);
}

TEST_F(ReportDocument, SaxRoundTripKeepsEveryMember) {
    CComPtr<D> source = FilledDocument();
    ASSERT_FALSE(HasFailure());
    // Creates the children that the filled document does not have yet, so that each of them goes
    // through the writer and the reader.
    for (const ChildCase& c : DocumentChildren()) ChildOf(source, c);
    const std::wstring xml = SaxSave(source);
    CComPtr<D> loaded = NewDocument();
    ASSERT_EQ(SaxLoad(xml, loaded), S_OK) << Narrow(xml);
    EXPECT_TRUE(Equal(loaded, source)) << Narrow(xml);
    EXPECT_TRUE(SameObject(SortField(loaded), TableField(loaded, 1)));
    EXPECT_TRUE(DetailSection(loaded));

    // Only the elements that arrive are set.
    CComPtr<D> partial = FilledDocument();
    // MinorVersion stands before Name here, the reverse of the written order, so the reader must
    // go by element name and not by position.
    ASSERT_EQ(SaxLoad(L"<Object type=\"VireoRuvozov.ReportDocument\" version=\"2\">"
                      L"<MinorVersion>9</MinorVersion><Name>renamed</Name></Object>",
                      partial),
              S_OK);
    LONG minor = 0, major = 0;
    EXPECT_EQ(partial->get_MinorVersion(&minor), S_OK);
    EXPECT_EQ(partial->get_MajorVersion(&major), S_OK);
    EXPECT_EQ(minor, 9);
    // MajorVersion keeps its 13 because no element for it arrived. The DOM path behaves
    // differently: there a missing element resets the member to 0.
    EXPECT_EQ(major, 13);
    CComBSTR name, remote;
    EXPECT_EQ(partial->get_Name(&name), S_OK);
    EXPECT_EQ(partial->get_RemoteID(&remote), S_OK);
    EXPECT_STREQ(name, L"renamed");
    EXPECT_STREQ(remote, L"remote-17");
}

}  // namespace
