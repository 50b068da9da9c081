// Child objects on the DOM path: their elements, ids and content ids, how their classes are
// created, and what bad documents do.
#include "xml_dom_test_support.h"

using namespace xmltest;

namespace {

// Each test starts with the test classes registered and the load counter at zero. The helpers save
// a record into an element and load it back, or load one from a literal document, and hand the
// result to the test for inspection.
class XmlDomObjects : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTestClasses();
        // The counter is reached through a static accessor and so outlives a single test. Without
        // the reset, a test that expects an exact number of loads would also count those of the
        // tests before it.
        CTestRecord::Loads() = 0;
    }

    // A record saved into <Root> and loaded again into a fresh record, with the given contexts.
    static CComPtr<ITestRecord> SaveAndLoad(ITestRecord* record, PersistenceContext* saveContext,
                                            PersistenceContext* loadContext, bool throughText) {
        // For callers that have no use for the written element: a local takes it, and the overload
        // below does the work.
        CComPtr<IXMLDOMElement> saved;
        return SaveAndLoad(record, saveContext, loadContext, throughText, saved);
    }
    static CComPtr<ITestRecord> SaveAndLoad(ITestRecord* record, PersistenceContext* saveContext,
                                            PersistenceContext* loadContext, bool throughText,
                                            CComPtr<IXMLDOMElement>& saved) {
        // Only EXPECT is used in this helper because it returns a value, and the ASSERT macros
        // need a function that returns void. A failed save or load is therefore reported and the
        // caller still gets a record, possibly an incomplete one.
        CComPtr<IXMLDOMElement> root = NewRoot();
        CComQIPtr<ISPersistXml> persist(record);
        EXPECT_EQ(persist->Save(root, TRUE, saveContext), S_OK);
        // Handed out before the load, so the caller inspects exactly the element that was written.
        // Loading through text works on a reparsed copy instead.
        saved = root;
        CComPtr<ITestRecord> loaded = CTestRecord::Make();
        CComQIPtr<ISPersistXml> target(loaded);
        // With throughText the element is turned into text and parsed again, which also tests that
        // the markup survives serialisation. Without it, Load reads the same nodes that Save has
        // just built.
        EXPECT_EQ(target->Load(throughText ? ThroughText(root) : root, loadContext), S_OK) << XmlOf(root);
        return loaded;
    }

    // Loads a record from a document's element; answers Load's HRESULT.
    static HRESULT LoadFrom(const wchar_t* xml, PersistenceContext* context, CComPtr<ITestRecord>& record) {
        // The record is made before the load and handed out whatever the load answers, so a test
        // can look at its members after a failed load too.
        record = CTestRecord::Make();
        CComQIPtr<ISPersistXml> persist(record);
        CComPtr<IXMLDOMElement> root = Parse(xml);
        EXPECT_TRUE(root) << xml;
        // If the text did not parse, root is NULL and the expectation above has already reported
        // it. Load then answers E_INVALIDARG for the missing element, as LoadAndSaveNeedAnElement
        // checks.
        return persist->Load(root, context);
    }
};

CComPtr<ITestRecord> NamedRecord(const wchar_t* name, LONG count = 0) {
    // p points at the implementation behind the interface and holds no reference. It is good only
    // as long as record keeps the object alive, which covers this function.
    CComObject<CTestRecord>* p = nullptr;
    CComPtr<ITestRecord> record = CTestRecord::Make(&p);
    p->m_name = name;
    p->m_count = count;
    return record;
}

// Follows one child object from member to element and back: the class name goes into xsi:type, the
// version into its own attribute and the members into child elements.
TEST_F(XmlDomObjects, ObjectElementNamesItsClassAndCarriesItsMembers) {
    CComObject<CTestRecord>* root = nullptr;
    CComPtr<ITestRecord> record = CTestRecord::Make(&root);
    root->m_child = NamedRecord(L"child", 5);
    CComPtr<IXMLDOMElement> saved;
    CComPtr<ITestRecord> loaded = SaveAndLoad(record, nullptr, nullptr, true, saved);
    CComPtr<IXMLDOMElement> child = FindChildElement(saved, L"Child");
    ASSERT_TRUE(child);
    // The class name written here is what the loader later uses to create the object, so the two
    // sides must agree on it.
    EXPECT_EQ(AttributeOf(child, L"xsi:type"), L"VireoRuvozov.TestRecord");
    EXPECT_EQ(AttributeOf(child, L"version"), L"2");
    EXPECT_EQ(AttributeOf(child, L"id"), L"(none)");  // no context, no ids
    EXPECT_EQ(ChildText(child, L"Name"), L"child");
    ASSERT_TRUE(CTestRecord::Of(loaded)->m_child);
    // SameObject compares content, not identity: the loaded child is a new object made from the
    // text, so its pointer differs from the original's.
    EXPECT_TRUE(SameObject<ITestRecord>(CTestRecord::Of(loaded)->m_child, root->m_child));
    // The other object members were NULL: empty elements that read back as NULL.
    CComPtr<IXMLDOMElement> other = FindChildElement(saved, L"Other");
    ASSERT_TRUE(other);
    EXPECT_EQ(AttributeOf(other, L"xsi:type"), L"(none)");
    EXPECT_FALSE(CTestRecord::Of(loaded)->m_other);
}

TEST_F(XmlDomObjects, NullObjectsAreLeftOutWhenEmptyValuesAre) {
    CComPtr<ITestRecord> record = CTestRecord::Make();
    // The flag matters only when saving. The load below runs without a context, and the elements
    // left out simply read back as NULL members.
    CComPtr<PersistenceContext> context = NewContext(PersistFlagOmitEmpty);
    CComPtr<IXMLDOMElement> saved;
    CComPtr<ITestRecord> loaded = SaveAndLoad(record, context, nullptr, true, saved);
    EXPECT_FALSE(FindChildElement(saved, L"Child"));
    EXPECT_FALSE(FindChildElement(saved, L"Name"));      // NULL string
    EXPECT_FALSE(FindChildElement(saved, L"Password"));  // NULL scrambled string
    EXPECT_TRUE(FindChildElement(saved, L"Count"));      // numbers always
    EXPECT_TRUE(FindChildElement(saved, L"Items"));      // containers always
    EXPECT_TRUE(FindChildElement(saved, L"Typed"));      // typed VARIANTs always
    EXPECT_FALSE(CTestRecord::Of(loaded)->m_child);
}

// Puts one object into three places: Child, Other and the first item. The ids recorded by the
// contexts are what lets the loader restore a single object instead of three copies.
TEST_F(XmlDomObjects, SharedObjectIsWrittenWithOneIdAndLoadedOnce) {
    CComObject<CTestRecord>* root = nullptr;
    CComPtr<ITestRecord> record = CTestRecord::Make(&root);
    CComPtr<ITestRecord> shared = NamedRecord(L"shared", 3);
    root->m_child = shared;
    root->m_other = shared;
    root->m_items = {shared, NamedRecord(L"item")};
    CComPtr<PersistenceContext> saving = NewContext();
    CComPtr<IXMLDOMElement> saved;
    // The two passes differ only in where the load reads from. Both must give the same sharing, so
    // ids may not depend on node identity in memory.
    for (bool throughText : {false, true}) {
        SCOPED_TRACE(throughText ? "through text" : "in memory");
        // The counter adds up across loads, so without this reset the second pass would see 6
        // instead of 3.
        CTestRecord::Loads() = 0;
        // The saving context is used for both passes. Resetting it drops the objects recorded in
        // the first pass, so the second save starts afresh.
        saving->Reset();
        CComPtr<ITestRecord> loaded = SaveAndLoad(record, saving, NewContext(), throughText, saved);
        CComPtr<IXMLDOMElement> child = FindChildElement(saved, L"Child");
        CComPtr<IXMLDOMElement> other = FindChildElement(saved, L"Other");
        EXPECT_NE(AttributeOf(child, L"id"), L"(none)");
        EXPECT_EQ(AttributeOf(child, L"id"), AttributeOf(other, L"id"));
        EXPECT_EQ(ChildText(other, L"Name"), L"shared");  // the content is written both times
        CTestRecord* l = CTestRecord::Of(loaded);
        ASSERT_TRUE(l->m_child);
        // Compares raw pointers on purpose: two equal copies would pass a content comparison but
        // would mean that the sharing was lost.
        EXPECT_EQ(l->m_child.p, l->m_other.p);
        ASSERT_EQ(l->m_items.size(), 2u);
        EXPECT_EQ(l->m_items[0].p, l->m_child.p);
        // Without sharing the count would be 5: the root, Child, Other and two items. Here Other
        // and the first item are resolved by id and not loaded again, which leaves 3.
        EXPECT_EQ(CTestRecord::Loads(), 3);  // the root, the shared object once, the other item
    }
}

// Child and Other are separate objects with equal content. When content references are on, the
// second one written gets an id of its own but names the first one's id as its content-id and
// leaves out its members.
TEST_F(XmlDomObjects, ContentReferences) {
    CComObject<CTestRecord>* root = nullptr;
    CComPtr<ITestRecord> record = CTestRecord::Make(&root);
    root->m_child = NamedRecord(L"same", 1);
    root->m_other = NamedRecord(L"same", 1);  // another object of equal content
    // The item differs in name and count, so it must be written in full. This shows that the
    // reference depends on equal content and not merely on equal class.
    root->m_items = {NamedRecord(L"different", 2)};
    CComPtr<PersistenceContext> saving = NewContext(PersistFlagContentReference | PersistFlagVersionKnown);
    CComPtr<IXMLDOMElement> saved;
    CComPtr<ITestRecord> loaded = SaveAndLoad(record, saving, NewContext(), true, saved);

    CComPtr<IXMLDOMElement> child = FindChildElement(saved, L"Child");
    CComPtr<IXMLDOMElement> other = FindChildElement(saved, L"Other");
    // The reference points backwards: Child is written first and has the members, so its id is
    // already known when Other is written.
    EXPECT_EQ(AttributeOf(other, L"content-id"), AttributeOf(child, L"id"));
    // The ids must differ because these are two objects. Equal ids would mean one shared object,
    // as in the test before.
    EXPECT_NE(AttributeOf(other, L"id"), AttributeOf(child, L"id"));
    EXPECT_EQ(AttributeOf(other, L"version"), L"(none)");
    EXPECT_FALSE(FindChildElement(other, L"Name"));  // no members
    EXPECT_EQ(AttributeOf(child, L"content-id"), L"(none)");
    CComPtr<IXMLDOMElement> items = FindChildElement(saved, L"Items");
    EXPECT_EQ(AttributeOf(FindChildElement(items, L"Item"), L"content-id"), L"(none)");
    // Only the root element carries the version under a context that knows it.
    EXPECT_EQ(AttributeOf(saved, L"version"), L"2");
    EXPECT_EQ(AttributeOf(child, L"version"), L"(none)");

    CTestRecord* l = CTestRecord::Of(loaded);
    ASSERT_TRUE(l->m_child);
    // The two source objects come back as one, so a change made to one member after such a load is
    // visible through the other.
    EXPECT_EQ(l->m_other.p, l->m_child.p);  // the content is shared, not loaded again
    // Still equal in spite of the merged members, because the comparison looks at content and not
    // at how many objects hold it.
    EXPECT_TRUE(SameObject<ITestRecord>(loaded, record));
}

// An id counts only when it is positive. A missing id, 0 and -4 all load the object normally but
// record nothing, and a content-id of 0 is no reference either.
TEST_F(XmlDomObjects, ElementsWithoutIdShareNothing) {
    const wchar_t* xml =
        L"<Root><Child xsi:type=\"VireoRuvozov.TestRecord\"><Count>1</Count></Child>"
        L"<Other xsi:type=\"VireoRuvozov.TestRecord\" id=\"0\"><Count>2</Count></Other>"
        L"<Leaf xsi:type=\"VireoRuvozov.TestLeaf\" id=\"-4\" content-id=\"0\"/></Root>";
    CComPtr<PersistenceContext> context = NewContext();
    CComPtr<ITestRecord> record;
    ASSERT_EQ(LoadFrom(xml, context, record), S_OK);
    CTestRecord* r = CTestRecord::Of(record);
    ASSERT_TRUE(r->m_child && r->m_other && r->m_leaf);
    EXPECT_NE(r->m_child.p, r->m_other.p);
    EXPECT_EQ(CTestRecord::Of(r->m_other)->m_count, 2);
    // Starts at -1 so that a call that leaves the variable alone can't pass for a count of 0.
    LONG recorded = -1;
    context->GetObjectCount(&recorded);
    EXPECT_EQ(recorded, 0);
}

// One bad document with the result expected from each way of loading it. The two results differ
// exactly where the outcome hangs on an id or content id.
struct BadObjectCase {
    const char* label;
    const wchar_t* xml;
    HRESULT withContext;
    HRESULT withoutContext;  // ids and content ids are only read with a context
};

TEST_F(XmlDomObjects, BadObjectElements) {
    // The two "holds" rows point at an object that is still being loaded. With a context, the
    // inner id 1 finds the unfinished outer object and the load fails with E_UNEXPECTED. Without
    // one, ids are ignored, so the same text is just nested records and loads with S_OK. Rows
    // marked NULL show that a missing or unsuitable class is not always an error.
    const BadObjectCase cases[] = {
        {"no xsi:type: NULL", L"<Root><Child/></Root>", S_OK, S_OK},
        {"class of another kind: NULL", L"<Root><Child xsi:type=\"VireoRuvozov.TestLeaf\"/></Root>", S_OK, S_OK},
        {"unknown class", L"<Root><Child xsi:type=\"VireoRuvozov.NoSuchClass\"/></Root>", CO_E_CLASSSTRING,
         CO_E_CLASSSTRING},
        {"registered class outside the model", L"<Root><Child xsi:type=\"Outside.TestRecord\"/></Root>",
         CO_E_CLASSSTRING, CO_E_CLASSSTRING},
        {"prefix only", L"<Root><Child xsi:type=\"VireoRuvozov.\"/></Root>", CO_E_CLASSSTRING, CO_E_CLASSSTRING},
        {"separator in the name", L"<Root><Child xsi:type=\"VireoRuvozov.TestRecord\\CLSID\"/></Root>",
         CO_E_CLASSSTRING, CO_E_CLASSSTRING},
        {"separator in the version",
         L"<Root><Child xsi:type=\"VireoRuvozov.TestRecord\" version=\"2\\x\"/></Root>", CO_E_CLASSSTRING,
         CO_E_CLASSSTRING},
        {"id that is no number", L"<Root><Child xsi:type=\"VireoRuvozov.TestRecord\" id=\"x\"/></Root>",
         DISP_E_TYPEMISMATCH, S_OK},
        {"content id that is no number",
         L"<Root><Child xsi:type=\"VireoRuvozov.TestRecord\" content-id=\"x\"/></Root>", DISP_E_TYPEMISMATCH,
         S_OK},
        {"member of the wrong type",
         L"<Root><Child xsi:type=\"VireoRuvozov.TestRecord\"><Count>many</Count></Child></Root>",
         DISP_E_TYPEMISMATCH, DISP_E_TYPEMISMATCH},
        {"holds itself by id",
         L"<Root><Child xsi:type=\"VireoRuvozov.TestRecord\" id=\"1\">"
         L"<Child xsi:type=\"VireoRuvozov.TestRecord\" id=\"1\"/></Child></Root>",
         E_UNEXPECTED, S_OK},
        {"holds its holder by content id",
         L"<Root><Child xsi:type=\"VireoRuvozov.TestRecord\" id=\"1\"><Items>"
         L"<Item xsi:type=\"VireoRuvozov.TestRecord\" id=\"2\"><Other xsi:type=\"VireoRuvozov.TestRecord\" "
         L"id=\"3\" content-id=\"1\"/></Item></Items></Child></Root>",
         E_UNEXPECTED, S_OK},
        {"map item without key",
         L"<Root><Formula><Value xsi:type=\"VireoRuvozov.TestRecord\"/></Formula></Root>", E_UNEXPECTED,
         E_UNEXPECTED},
        {"map item without value", L"<Root><Formula><ID>LeftLineStyle</ID></Formula></Root>", E_UNEXPECTED,
         E_UNEXPECTED},
        {"unknown VariantType", L"<Root><Typed VariantType=\"Long\">1</Typed></Root>", E_UNEXPECTED, E_UNEXPECTED},
        {"date that is none", L"<Root><When xsi:type=\"dateTime\">tomorrow</When></Root>", DISP_E_TYPEMISMATCH,
         DISP_E_TYPEMISMATCH},
        {"date out of range", L"<Root><When xsi:type=\"dateTime\">2024-13-40T0:0:0.0</When></Root>",
         DISP_E_TYPEMISMATCH, DISP_E_TYPEMISMATCH},
        {"typed number that is none", L"<Root><Typed VariantType=\"Integer\">x</Typed></Root>",
         DISP_E_TYPEMISMATCH, DISP_E_TYPEMISMATCH},
    };
    for (const BadObjectCase& c : cases) {
        SCOPED_TRACE(c.label);
        for (bool withContext : {false, true}) {
            SCOPED_TRACE(withContext ? "with context" : "without context");
            // Each load gets a fresh context, so ids recorded for one document can't resolve
            // references in the next.
            CComPtr<PersistenceContext> context = withContext ? NewContext() : nullptr;
            CComPtr<ITestRecord> record;
            EXPECT_EQ(LoadFrom(c.xml, context, record), withContext ? c.withContext : c.withoutContext);
            if (context) context->Reset();  // lets go of what a failed load recorded
        }
    }
}

// The cycle has to be found while saving, even without a context and thus without ids. Otherwise
// the save would recurse through record, child and items without end.
TEST_F(XmlDomObjects, SavingAnObjectInsideItselfFails) {
    CComObject<CTestRecord>* p = nullptr;
    CComPtr<ITestRecord> record = CTestRecord::Make(&p);
    p->m_child = NamedRecord(L"child");
    CTestRecord::Of(p->m_child)->m_items.push_back(record);  // a cycle
    CComQIPtr<ISPersistXml> persist(record);
    // EXPECT rather than ASSERT, so that a failure here still reaches the line that breaks the
    // cycle.
    EXPECT_EQ(persist->Save(NewRoot(), TRUE, nullptr), E_UNEXPECTED);
    // The record holds the child and the child's items hold the record, so neither reference count
    // could reach zero. Emptying the items lets both objects be freed.
    CTestRecord::Of(p->m_child)->m_items.clear();
}

TEST_F(XmlDomObjects, LoadAndSaveNeedAnElement) {
    CComObject<CTestRecord>* p = nullptr;
    CComPtr<ITestRecord> record = CTestRecord::Make(&p);
    p->m_count = 9;
    CComQIPtr<ISPersistXml> persist(record);
    // The leading text makes the root's first child a text node, which gives the test a real DOM
    // node that is not an element.
    CComPtr<IXMLDOMElement> root = Parse(L"<Root>text<Count>1</Count></Root>");
    CComPtr<IXMLDOMNode> text;
    root->get_firstChild(&text);
    CComPtr<IXMLDOMDocument> document;
    root->get_ownerDocument(&document);
    EXPECT_EQ(persist->Load(text, nullptr), E_INVALIDARG);
    // The document node is refused as well: a caller has to pass the document's root element, not
    // the document itself.
    EXPECT_EQ(persist->Load(document, nullptr), E_INVALIDARG);
    EXPECT_EQ(persist->Load(nullptr, nullptr), E_INVALIDARG);
    // The refused loads must fail before they change any member, so the count is still the 9 set
    // above.
    EXPECT_EQ(p->m_count, 9);  // untouched
    EXPECT_EQ(persist->Save(nullptr, TRUE, nullptr), E_INVALIDARG);
    EXPECT_EQ(persist->Save(text, TRUE, nullptr), E_INVALIDARG);
    // Saving twice into one element appends the members twice.
    CComPtr<IXMLDOMElement> twice = NewRoot();
    EXPECT_EQ(persist->Save(twice, TRUE, nullptr), S_OK);
    EXPECT_EQ(persist->Save(twice, TRUE, nullptr), S_OK);
    // Save adds to what the element already holds and clears nothing. A caller that wants to
    // replace earlier output has to start with an empty element.
    EXPECT_EQ(CountChildren(twice, L"Count"), 2);
}

TEST_F(XmlDomObjects, PersistInterfaces) {
    CComPtr<ITestRecord> record = NamedRecord(L"r", 4);
    CComQIPtr<ISPersistXml> persist(record);
    ULONG count = 0;
    IID* iids = nullptr;
    // The call allocates the array, and the caller frees it with CoTaskMemFree. ASSERT guards the
    // result and the count because the lines after it index the array.
    ASSERT_EQ(persist->GetSupportedIIDs(&count, &iids), S_OK);
    ASSERT_EQ(count, 4u);
    EXPECT_EQ(iids[0], IID_ITestRecord);
    EXPECT_EQ(iids[1], IID_ISPersistXml);
    EXPECT_EQ(iids[2], IID_ISPersistXmlContentReference);
    EXPECT_EQ(iids[3], IID_ITVOObject);
    CoTaskMemFree(iids);
    EXPECT_EQ(persist->GetSupportedIIDs(nullptr, &iids), E_POINTER);
    EXPECT_EQ(persist->GetSupportedIIDs(&count, nullptr), E_POINTER);

    CComBSTR name;
    EXPECT_EQ(persist->GetClassName(&name), S_OK);
    EXPECT_STREQ(name, L"VireoRuvozov.TestRecord");
    EXPECT_EQ(persist->GetClassName(nullptr), E_POINTER);
    ULONG options = 0;
    EXPECT_EQ(persist->GetOptions(&options), S_OK);
    EXPECT_EQ(options, 1u);
    // A NULL argument is accepted here, unlike in GetClassName and GetSupportedIIDs, which answer
    // E_POINTER.
    EXPECT_EQ(persist->GetOptions(nullptr), S_OK);

    CComQIPtr<ISPersistXmlContentReference> content(record);
    // Starts as VARIANT_TRUE so the next check can show that the result is set to VARIANT_FALSE
    // even when the call fails.
    VARIANT_BOOL same = VARIANT_TRUE;
    EXPECT_EQ(content->IsSameContent(nullptr, &same), E_INVALIDARG);
    EXPECT_EQ(same, VARIANT_FALSE);
    EXPECT_EQ(content->IsSameContent(record, nullptr), E_POINTER);
    CComPtr<ITestLeaf> leaf;
    ASSERT_EQ(CTestLeaf::CreateInstance(&leaf), S_OK);
    // Comparing with an object of another class is not an error: S_FALSE still passes SUCCEEDED,
    // so callers must read the flag and not only the HRESULT.
    EXPECT_EQ(content->IsSameContent(leaf, &same), S_FALSE);
    EXPECT_EQ(same, VARIANT_FALSE);
    // The record made in the argument is a temporary that lives until the end of the full
    // statement, long enough for the comparison.
    EXPECT_EQ(content->IsSameContent(NamedRecord(L"r", 4), &same), S_OK);
    EXPECT_EQ(same, VARIANT_TRUE);
    EXPECT_EQ(content->IsSameContent(NamedRecord(L"r", 5), &same), S_OK);
    EXPECT_EQ(same, VARIANT_FALSE);

    CComPtr<IUnknown> clone;
    EXPECT_EQ(content->CloneContent(&clone), S_OK);
    CComQIPtr<ITestRecord> cloned(clone);
    ASSERT_TRUE(cloned);
    // A clone has to be a new object with equal content, so both the pointer and the content are
    // checked.
    EXPECT_NE(cloned.p, record.p);
    EXPECT_TRUE(SameObject<ITestRecord>(cloned, record));
    EXPECT_EQ(content->CloneContent(nullptr), E_POINTER);
    // These two methods are not implemented, and E_NOTIMPL comes back even for a NULL argument,
    // where the other methods answer E_POINTER.
    EXPECT_EQ(content->GetContentHash(nullptr), E_NOTIMPL);
    EXPECT_EQ(content->UnlockContent(), E_NOTIMPL);
}

// ---------------------------------------------------------------- creating classes

// A factory that answers as it is told and counts its calls.
class TestFactory final : public PersistObjectFactory {
public:
    // Returned as it stands when it is a failure or when giveObject is false. S_OK without an
    // object is thus a separate answer that the loader has to cope with.
    HRESULT answer = S_OK;
    bool giveObject = true;
    int calls = 0;
    std::wstring lastType, lastVersion;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IUnknown || riid == IID_PersistObjectFactory) {
            *ppv = static_cast<PersistObjectFactory*>(this);
            // QueryInterface hands out a counted reference, as COM requires, so the caller's
            // Release brings refs back down.
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // The count starts at 0 because the stack variable itself holds no reference. A test that
    // finds 0 again at the end knows that the references taken were given back.
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    STDMETHODIMP_(ULONG) Release() override { return --refs; }  // lives on the stack
    STDMETHODIMP CreateObject(BSTR type, BSTR version, REFIID riid, void** object) override {
        // Counted before the outcome is decided, so refusals and failures show up in calls too.
        ++calls;
        lastType = type ? type : L"(null)";
        lastVersion = version ? version : L"(null)";
        *object = nullptr;
        // The object pointer has already been cleared, so both of these exits leave the caller
        // with NULL.
        if (FAILED(answer) || !giveObject) return answer;
        CComPtr<ITestLeaf> leaf;  // whatever is asked for, a leaf
        CTestLeaf::CreateInstance(&leaf);
        // QueryInterface takes the reference that goes to the caller, and the smart pointer
        // releases its own on return. The caller ends up as the sole owner.
        return leaf->QueryInterface(riid, object);
    }
    ULONG refs = 0;
};

// Pairs what the factory is told to answer with what the load should answer and whether the
// factory's object was used.
struct FactoryCase {
    const char* label;
    HRESULT answer;
    bool giveObject;
    HRESULT load;
    bool leafMade;  // the factory's object, not the ProgID's, ended up in the member
};

// The context's factory is asked before the registry. CLASS_E_CLASSNOTAVAILABLE, or success
// without an object, passes the request on to the ProgID, while another failure such as
// E_ACCESSDENIED ends the load.
TEST_F(XmlDomObjects, ContextFactoryComesFirst) {
    const FactoryCase cases[] = {
        {"factory creates", S_OK, true, S_OK, true},
        {"class not available: ProgID", CLASS_E_CLASSNOTAVAILABLE, false, S_OK, false},
        {"no object: ProgID", S_OK, false, S_OK, false},
        {"factory fails", E_ACCESSDENIED, false, E_ACCESSDENIED, false},
    };
    for (const FactoryCase& c : cases) {
        SCOPED_TRACE(c.label);
        TestFactory factory;
        factory.answer = c.answer;
        factory.giveObject = c.giveObject;
        {
            // Context and record live in an inner block, so they are released before the factory's
            // reference count is checked below.
            CComPtr<PersistenceContext> context = NewContext(0, &factory);
            CComPtr<ITestRecord> record;
            EXPECT_EQ(LoadFrom(L"<Root><Child xsi:type=\"VireoRuvozov.TestRecord\"/></Root>", context, record),
                      c.load);
            // The root record was made by the test itself, so Child is the only object the loader
            // has to create, and it may ask the factory just once.
            EXPECT_EQ(factory.calls, 1);
            EXPECT_EQ(factory.lastType, L"VireoRuvozov.TestRecord");
            EXPECT_EQ(factory.lastVersion, L"1");  // nothing recorded: "1"
            // A leaf is no record: the member stays NULL when the factory made the object.
            EXPECT_EQ(CTestRecord::Of(record)->m_child == nullptr, c.leafMade || FAILED(c.load));
        }
        EXPECT_EQ(factory.refs, 0u);
    }
    // An element without "version" asks for the version that the context recorded.
    TestFactory factory;
    // giveObject keeps its default of true, but a failing answer is returned before it is looked
    // at, so the ProgID makes the object.
    factory.answer = CLASS_E_CLASSNOTAVAILABLE;
    {
        CComPtr<PersistenceContext> context = NewContext(0, &factory);
        // The element below has no version attribute, so the "2" seen by the factory can only come
        // from here. The cases above got "1" because nothing had been set.
        context->SetVersion(CComBSTR(L"2"));
        CComPtr<ITestRecord> record;
        EXPECT_EQ(LoadFrom(L"<Root><Child xsi:type=\"VireoRuvozov.TestRecord\"/></Root>", context, record), S_OK);
        EXPECT_EQ(factory.lastVersion, L"2");
        EXPECT_TRUE(CTestRecord::Of(record)->m_child);  // "VireoRuvozov.TestRecord.2" is not registered
    }
    EXPECT_EQ(factory.refs, 0u);
}

TEST_F(XmlDomObjects, PlatformFactoryAndPlainContextsLoadSavedDocuments) {
    CComObject<CTestRecord>* p = nullptr;
    CComPtr<ITestRecord> record = CTestRecord::Make(&p);
    p->m_child = NamedRecord(L"registered by ProgID");
    CComPtr<ITestLeaf> leaf;
    ASSERT_EQ(CTestLeaf::CreateInstance(&leaf), S_OK);
    // A value other than zero, so that a leaf created but not filled would fail the comparison.
    leaf->put_Value(42);
    p->m_leaf = leaf;  // its class has no ProgID at all

    CComPtr<PersistObjectFactory> factory;
    ASSERT_EQ(CreatePersistObjectFactory(nullptr, &factory), S_OK);
    // Three ways to load the same text: no context, a context without a factory and a context with
    // the platform's factory. The result must be the same, including the leaf, which can't be
    // found through a ProgID.
    CComPtr<PersistenceContext> contexts[] = {nullptr, NewContext(), NewContext(0, factory)};
    for (const auto& context : contexts) {
        CComPtr<ITestRecord> loaded = SaveAndLoad(record, nullptr, context, true);
        EXPECT_TRUE(SameObject<ITestRecord>(loaded, record));
    }
}

// Describes one request. lookup says whether the module's own class lookup stays installed, and
// made is NULL when no object is expected.
struct ProgIdCase {
    const char* label;
    const wchar_t* type;
    const wchar_t* version;
    bool lookup;
    HRESULT hr;
    const IID* made;  // the interface that the object made answers
};

TEST_F(XmlDomObjects, CreateObjectByProgID) {
    // The versioned ProgID of the leaf names the record's class, so that the order shows.
    {
        HKEY key = nullptr;
        // Registers version 7 of the leaf's name with the record's CLSID. If the versioned name is
        // tried first, asking for leaf version 7 yields a record, which an ordinary registration
        // could not reveal.
        ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, L"VireoRuvozov.TestLeaf.7\\CLSID", 0, nullptr, 0,
                                  KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        // The GUID in text form has 38 characters, braces included, and a terminator, so 40 is
        // enough.
        OLECHAR text[40];
        StringFromGUID2(CLSID_TestRecord, text, 40);
        RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), DWORD(sizeof text));
        RegCloseKey(key);
    }
    const ProgIdCase cases[] = {
        {"versioned ProgID first", L"VireoRuvozov.TestLeaf", L"7", true, S_OK, &IID_ITestRecord},
        {"unversioned ProgID next", L"VireoRuvozov.TestRecord", L"2", false, S_OK, &IID_ITestRecord},
        {"no version", L"VireoRuvozov.TestRecord", nullptr, false, S_OK, &IID_ITestRecord},
        {"the module's own classes last", L"VireoRuvozov.TestLeaf", L"2", true, S_OK, &IID_ITestLeaf},
        {"without the module's lookup", L"VireoRuvozov.TestLeaf", L"2", false, CO_E_CLASSSTRING, nullptr},
        {"no type", nullptr, nullptr, true, E_INVALIDARG, nullptr},
        {"outside the model", L"Outside.TestRecord", nullptr, true, CO_E_CLASSSTRING, nullptr},
        {"blank in the name", L"VireoRuvozov.Test Record", nullptr, true, CO_E_CLASSSTRING, nullptr},
    };
    for (const ProgIdCase& c : cases) {
        SCOPED_TRACE(c.label);
        // The setter returns the lookup that was installed, so installing NULL is also how the
        // current one is read. It is put back at once for the cases that want it.
        XmlClassLookup installed = SetXmlClassLookup(nullptr);
        if (c.lookup) SetXmlClassLookup(installed);
        // A NULL in the table stays a NULL BSTR, which is how the rows without a type or version
        // reach the function.
        CComBSTR type(c.type), version(c.version);
        CComPtr<IUnknown> made;
        // CreateObjectByProgID reports failure by throwing, and Raised turns that into an HRESULT
        // to compare with the table.
        HRESULT hr = Raised([&] { made = CreateObjectByProgID(type, version, IID_IUnknown); });
        // Restored before the checks, because the ASSERT below can leave the test early and later
        // tests would then run without the lookup.
        SetXmlClassLookup(installed);
        EXPECT_EQ(hr, c.hr);
        if (c.made) {
            ASSERT_TRUE(made);
            CComPtr<IUnknown> asked;
            // The interface shows which class was really created: the row for leaf version 7 must
            // answer ITestRecord, the one for version 2 ITestLeaf.
            EXPECT_EQ(made->QueryInterface(*c.made, reinterpret_cast<void**>(&asked)), S_OK);
        }
    }
}

// ---------------------------------------------------------------- containers

TEST_F(XmlDomObjects, VectorItems) {
    // The NULL in the middle must keep its place: it is written as an Entry without an object, so
    // the third record comes back at index 2 and not at 1.
    std::vector<CComPtr<ITestRecord>> items = {NamedRecord(L"a"), nullptr, NamedRecord(L"c")};
    CXmlSerializableVector<ITestRecord> container(items);
    CComPtr<IXMLDOMElement> root = NewRoot();
    WriteXmlContainer(root, L"List", L"Entry", container, nullptr);
    CComPtr<IXMLDOMElement> list = FindChildElement(root, L"List");
    ASSERT_TRUE(list);
    EXPECT_EQ(CountChildren(list, L"Entry"), 3);
    // Three items give the indexes 0 to 2, so 3 is the first one past the end and -1 lies before
    // the start. Both must throw instead of reading outside the vector.
    EXPECT_EQ(Raised([&] { container.WriteItem(list, nullptr, 3); }), E_UNEXPECTED);
    EXPECT_EQ(Raised([&] { container.WriteItem(list, nullptr, -1); }), E_UNEXPECTED);

    // The adapter works on this vector itself. The old record must be gone after the read, so the
    // size is 3 and not 4.
    std::vector<CComPtr<ITestRecord>> read = {NamedRecord(L"old")};
    CXmlSerializableVector<ITestRecord> target(read);
    ReadXmlContainer(ThroughText(root), L"List", L"Entry", target, nullptr);
    ASSERT_EQ(read.size(), 3u);
    EXPECT_TRUE(SameObject<ITestRecord>(read[0], items[0]));
    EXPECT_FALSE(read[1]);
    EXPECT_TRUE(SameObject<ITestRecord>(read[2], items[2]));

    // A missing container empties; other children are skipped; an empty container name reads
    // the items straight from the parent.
    ReadXmlContainer(Parse(L"<Root/>"), L"List", L"Entry", target, nullptr);
    EXPECT_TRUE(read.empty());
    // Element names are compared with case, so "entry" is skipped just like Other, the text and
    // the comment. One item remains of the five nodes.
    ReadXmlContainer(Parse(L"<Root>x<!--c--><Other xsi:type=\"VireoRuvozov.TestRecord\"/>"
                           L"<Entry xsi:type=\"VireoRuvozov.TestRecord\"><Name>n</Name></Entry>"
                           L"<entry xsi:type=\"VireoRuvozov.TestRecord\"/></Root>"),
                     L"", L"Entry", target, nullptr);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_STREQ(CTestRecord::Of(read[0])->m_name, L"n");
    // An empty container with a name still writes its element.
    std::vector<CComPtr<ITestRecord>> none;
    CXmlSerializableVector<ITestRecord> empty(none);
    CComPtr<IXMLDOMElement> other = NewRoot();
    // PersistFlagOmitEmpty drops NULL values but not containers, so an empty list can still be
    // seen in the document.
    WriteXmlContainer(other, L"List", L"Entry", empty, NewContext(PersistFlagOmitEmpty));
    EXPECT_TRUE(FindChildElement(other, L"List"));
}

TEST_F(XmlDomObjects, MapItems) {
    // Keys 0 and 6 have tags in the key table, LeftLineStyle and BorderColor. Key 42 has none and
    // shows what happens to a key that can't be named.
    std::map<LONG, CComPtr<ITestRecord>> formulas = {
        {6, NamedRecord(L"border colour")}, {0, NamedRecord(L"left")}, {42, NamedRecord(L"no tag")}};
    const CEnumXmlTag& keys = CBorderFormulaTypeEnumTagMap::Instance();
    CXmlSerializableMap<LONG, ITestRecord> container(formulas, keys, L"ID");
    CComPtr<IXMLDOMElement> root = NewRoot();
    // With a NULL container name the Formula elements go straight into the root, matching the
    // empty name used for reading them back.
    WriteXmlContainer(root, nullptr, L"Formula", container, nullptr);
    // The items are written in the order of the std::map, so key 0 comes before key 6 whatever
    // order they were listed in.
    EXPECT_EQ(XmlOf(root).find(L"<ID>LeftLineStyle</ID>") < XmlOf(root).find(L"<ID>BorderColor</ID>"), true);
    EXPECT_NE(XmlOf(root).find(L"<ID xsi:nil=\"true\""), std::wstring::npos);  // a key without tag

    std::map<LONG, CComPtr<ITestRecord>> read;
    CXmlSerializableMap<LONG, ITestRecord> target(read, keys, L"ID");
    ReadXmlContainer(ThroughText(root), L"", L"Formula", target, nullptr);
    ASSERT_EQ(read.size(), 2u);  // the key without tag came back as 0, which "left" holds already
    EXPECT_STREQ(CTestRecord::Of(read[0])->m_name, L"left");
    EXPECT_STREQ(CTestRecord::Of(read[6])->m_name, L"border colour");

    // Of two items with the same key the first one read stays.
    ReadXmlContainer(Parse(L"<Root><Formula><ID>TopLineStyle</ID><Value xsi:type=\"VireoRuvozov.TestRecord\">"
                           L"<Name>first</Name></Value></Formula><Formula><ID>TopLineStyle</ID>"
                           L"<Value xsi:type=\"VireoRuvozov.TestRecord\"><Name>second</Name></Value></Formula>"
                           L"</Root>"),
                     L"", L"Formula", target, nullptr);
    // The map held keys 0 and 6 from the read before. A size of 1 shows that reading empties the
    // map first, and the one key left is 2, the value of TopLineStyle.
    ASSERT_EQ(read.size(), 1u);
    EXPECT_STREQ(CTestRecord::Of(read[2])->m_name, L"first");
}

// ---------------------------------------------------------------- typed VARIANTs

struct TypedCase {
    const char* label;
    CComVariant value;
    const wchar_t* variantType;  // "(none)" for dates
    const wchar_t* text;
    VARTYPE readAs;
};

// Sets the type and the raw bits directly. The smaller integers share the low bytes of llVal on
// little-endian Windows, so -5 stored as VT_I1 reads as the byte 0xFB. Use it for plain numbers
// only: with a BSTR or interface type the destructor would release the bits as a pointer.
CComVariant Typed(VARTYPE vt, LONGLONG bits) {
    CComVariant v;
    v.vt = vt;
    v.llVal = bits;
    return v;
}

TEST_F(XmlDomObjects, TypedVariants) {
    CComVariant cy;
    cy.vt = VT_CY;
    // CY is an integer scaled by 10,000.
    cy.cyVal.int64 = 123456789;  // 12345.6789
    CComVariant dec;
    ASSERT_EQ(VarDecFromStr(L"-1234567890.123456789", LCID_EN_GB, 0, &dec.decVal), S_OK);
    // Must come after the conversion: decVal covers the whole VARIANT including vt, so a type set
    // earlier could be overwritten.
    dec.vt = VT_DECIMAL;
    // The third field is the day of the week and is left at 0. The date is thus 5 March 2024,
    // 14:07:09.
    SYSTEMTIME st{2024, 3, 0, 5, 14, 7, 9, 0};
    CComVariant date;
    date.vt = VT_DATE;
    SystemTimeToVariantTime(&st, &date.date);
    CComVariant r4(1.5f);
    CComVariant i2(SHORT(-12));
    // Integers that fit into a signed 32-bit value are written as Integer and read as VT_I4. The
    // UI4 value 4000000000 is above 2147483647, so it becomes a Double. 0.1 + 0.2 needs all 17
    // digits, since fewer would read back as a different number.
    const TypedCase cases[] = {
        {"empty", CComVariant(), L"Nothing", L"", VT_EMPTY},
        {"null", MakeVariant(VT_NULL), L"Null", L"", VT_NULL},
        {"I2", i2, L"Integer", L"-12", VT_I4},
        {"I4", CComVariant(-70000), L"Integer", L"-70000", VT_I4},
        {"I1", Typed(VT_I1, -5), L"Integer", L"-5", VT_I4},
        {"UI1", Typed(VT_UI1, 250), L"Integer", L"250", VT_I4},
        {"UI2", Typed(VT_UI2, 65535), L"Integer", L"65535", VT_I4},
        {"UI4", Typed(VT_UI4, 7), L"Integer", L"7", VT_I4},
        {"UI4 beyond signed", Typed(VT_UI4, 4000000000LL), L"Double", L"4000000000", VT_R8},
        {"R4", r4, L"Double", L"1.5", VT_R8},
        {"R8", CComVariant(0.1 + 0.2), L"Double", L"0.30000000000000004", VT_R8},
        {"CY", cy, L"Currency", L"12345.6789", VT_CY},
        {"DECIMAL", dec, L"Decimal", L"-1234567890.123456789", VT_DECIMAL},
        {"BSTR", CComVariant(L"x<y>&z"), L"String", L"x<y>&z", VT_BSTR},
        {"empty BSTR", CComVariant(L""), L"String", L"", VT_BSTR},
        {"BOOL true", CComVariant(true), L"Boolean", nullptr, VT_BOOL},
        {"BOOL false", CComVariant(false), L"Boolean", nullptr, VT_BOOL},
        {"DATE", date, L"(none)", L"2024-3-5T14:7:9.0", VT_DATE},
    };
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(c.label);
        CComPtr<IXMLDOMElement> root = NewRoot();
        WriteTypedVariantChild(root, L"V", c.value, nullptr);
        CComPtr<IXMLDOMElement> child = FindChildElement(root, L"V");
        EXPECT_EQ(AttributeOf(child, L"VariantType"), c.variantType);
        // Dates are marked by xsi:type and the other types by VariantType, so exactly one of the
        // two attributes is present in these rows.
        EXPECT_EQ(AttributeOf(child, L"xsi:type"), c.readAs == VT_DATE ? L"dateTime" : L"(none)");
        if (c.text) {
            EXPECT_EQ(ChildText(root, L"V"), c.text);
        }
        CComPtr<IXMLDOMElement> reparsed = ThroughText(root);
        // Reads the nodes as built and again after a trip through text, which is where markup
        // characters and empty strings could get lost.
        for (IXMLDOMElement* view : {root.p, reparsed.p}) {
            // Starts out holding a string, so the read has to replace an earlier value, also for
            // the rows that end as VT_EMPTY or VT_NULL.
            CComVariant read(L"previous");
            ReadTypedVariantChild(view, L"V", &read, nullptr);
            ASSERT_EQ(read.vt, c.readAs);
            CComVariant expected;
            // The original is converted to the type that was read, so an I2 of -12 is compared as
            // an I4. The fixed locale keeps the machine's regional settings out of the conversion.
            ASSERT_EQ(VariantChangeTypeEx(&expected, &c.value, LCID_EN_GB, 0, c.readAs), S_OK);
            EXPECT_TRUE(SameVariant(read, expected));
        }
    }
}

TEST_F(XmlDomObjects, TypedVariantsThatCannotBeWrittenOrRead) {
    CComPtr<IXMLDOMElement> root = NewRoot();
    // A 64-bit integer has no type name in this format and is refused, not narrowed to 32 bits.
    EXPECT_EQ(Raised([&] { WriteTypedVariantChild(root, L"V", CComVariant(LONGLONG(5)), nullptr); }), E_UNEXPECTED);
    CComVariant error;
    error.vt = VT_ERROR;
    error.scode = E_FAIL;
    EXPECT_EQ(Raised([&] { WriteTypedVariantChild(root, L"V", error, nullptr); }), DISP_E_TYPEMISMATCH);
    CComVariant far;
    far.vt = VT_DATE;
    // The value counts days from the end of 1899, and the last date OLE Automation allows, in the
    // year 9999, is below three million.
    far.date = 1e9;  // no calendar date
    EXPECT_EQ(Raised([&] { WriteTypedVariantChild(root, L"V", far, nullptr); }), DISP_E_OVERFLOW);

    // Rows without a type depend on the content: an empty V reads as VT_NULL, while text without a
    // type is an error. A missing V is no error and gives VT_EMPTY.
    struct ReadCase {
        const wchar_t* xml;
        HRESULT hr;
        VARTYPE vt;
    } reads[] = {
        {L"<R><V VariantType=\"DateTime\">2024-3-5T14:7:9.0</V></R>", S_OK, VT_DATE},
        {L"<R><V VariantType=\"integer\">12</V></R>", S_OK, VT_I4},  // names ignore case
        {L"<R><V xsi:type=\"DATETIME\">2024-3-5</V></R>", S_OK, VT_DATE},
        {L"<R><V VariantType=\"Object\"/></R>", S_OK, VT_EMPTY},
        {L"<R><V VariantType=\"String\"/></R>", S_OK, VT_BSTR},
        {L"<R><V/></R>", S_OK, VT_NULL},
        {L"<R><V>text without type</V></R>", DISP_E_TYPEMISMATCH, VT_I2},
        {L"<R><V VariantType=\"Int64\">1</V></R>", E_UNEXPECTED, VT_I2},
        {L"<R><V VariantType=\"Boolean\">maybe</V></R>", DISP_E_TYPEMISMATCH, VT_I2},
        {L"<R><V xsi:type=\"dateTime\">T</V></R>", DISP_E_TYPEMISMATCH, VT_I2},
        {L"<R/>", S_OK, VT_EMPTY},
    };
    for (const auto& c : reads) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.xml)));
        // The VT_I2 start value is a type that none of the successful rows yields, so finding it
        // afterwards proves that the member was left alone.
        CComVariant value(SHORT(3));
        EXPECT_EQ(Raised([&] { ReadTypedVariantChild(Parse(c.xml), L"V", &value, nullptr); }), c.hr);
        EXPECT_EQ(value.vt, c.vt);  // a failed read keeps the member (VT_I2 here)
    }
    // The table above checks only the type. Here the fields are checked one by one, which would
    // catch a swapped month and day.
    CComVariant date;
    ReadTypedVariantChild(Parse(L"<R><V VariantType=\"DateTime\">2024-3-5T14:7:9.0</V></R>"), L"V", &date, nullptr);
    SYSTEMTIME st{};
    ASSERT_TRUE(VariantTimeToSystemTime(date.date, &st));
    EXPECT_EQ(st.wYear, 2024);
    EXPECT_EQ(st.wMonth, 3);
    EXPECT_EQ(st.wDay, 5);
    EXPECT_EQ(st.wHour, 14);
    EXPECT_EQ(st.wMinute, 7);
    EXPECT_EQ(st.wSecond, 9);
}

TEST_F(XmlDomObjects, TypedObjectVariant) {
    CComPtr<ITestRecord> record = NamedRecord(L"inside a VARIANT", 8);
    // The cast picks the IUnknown constructor, so the VARIANT has the type VT_UNKNOWN that is
    // expected after reading.
    CComVariant value(static_cast<IUnknown*>(record));
    CComPtr<IXMLDOMElement> root = NewRoot();
    WriteTypedVariantChild(root, L"V", value, NewContext());
    CComPtr<IXMLDOMElement> child = FindChildElement(root, L"V");
    EXPECT_EQ(AttributeOf(child, L"VariantType"), L"Object");
    EXPECT_EQ(AttributeOf(child, L"xsi:type"), L"VireoRuvozov.TestRecord");
    CComVariant read;
    // Uses a context of its own, so the object must be created from the text and can't be found
    // among those recorded while writing.
    ReadTypedVariantChild(ThroughText(root), L"V", &read, NewContext());
    ASSERT_EQ(read.vt, VT_UNKNOWN);
    EXPECT_TRUE(SameVariant(read, value));
    // An object without persistence is written as no object.
    CComPtr<IXMLDOMElement> other = NewRoot();
    CComPtr<PersistenceContext> context = NewContext();
    // The context serves here merely as a COM object that can't be persisted. The write must not
    // fail, and the element must read back as VT_EMPTY, replacing the object still held in read.
    WriteTypedVariantChild(other, L"V", CComVariant(static_cast<IUnknown*>(context.p)), nullptr);
    ReadTypedVariantChild(other, L"V", &read, nullptr);
    EXPECT_EQ(read.vt, VT_EMPTY);
}

// ---------------------------------------------------------------- scrambled strings

struct PasswordCase {
    // hasText says whether the element gets any content, readsNull whether the string comes back
    // as NULL. An empty string is written like a NULL one, so that difference is lost in the
    // document.
    const char* label;
    const wchar_t* password;  // NULL: a NULL string
    bool hasText;
    bool readsNull;
};

TEST_F(XmlDomObjects, ScrambledStrings) {
    // Long enough to exercise strings far beyond the size of an ordinary password.
    std::wstring longText(5000, L'p');
    const PasswordCase cases[] = {
        {"NULL", nullptr, false, true},
        {"empty", L"", false, true},
        {"plain", L"secret", true, false},
        {"beyond ASCII", L"p\u00e4ssw\u00f6rd \u20ac \U0001D11E \u65e5\u672c", true, false},
        {"markup characters", L"<&>\"'", true, false},
        {"long", longText.c_str(), true, false},
    };
    for (const PasswordCase& c : cases) {
        SCOPED_TRACE(c.label);
        CComPtr<IXMLDOMElement> root = NewRoot();
        CComBSTR password(c.password);
        WriteEncryptedBstrChild(root, L"Password", password, nullptr);
        CComPtr<IXMLDOMElement> child = FindChildElement(root, L"Password");
        ASSERT_TRUE(child);
        // The attribute is present for NULL and empty strings too, although their elements have no
        // text.
        EXPECT_EQ(AttributeOf(child, L"EncrAlgo"), L"DV8-EncryptPasswordDB");
        std::wstring text = ChildText(root, L"Password");
        EXPECT_EQ(!text.empty(), c.hasText);
        // The guard is needed as well as useful: searching for a NULL pointer is undefined, and an
        // empty string would be found at position 0.
        if (c.hasText) {
            EXPECT_EQ(text.find(c.password), std::wstring::npos);
        }
        CComPtr<IXMLDOMElement> reparsed = ThroughText(root);
        for (IXMLDOMElement* view : {root.p, reparsed.p}) {
            CComBSTR read(L"previous");
            // read starts with a value, so a NULL result shows that the old string was really
            // cleared.
            ReadEncryptedBstrChild(view, L"Password", &read);
            if (c.readsNull) {
                EXPECT_TRUE(read.m_str == nullptr);
            } else {
                ASSERT_TRUE(read.m_str != nullptr);
                EXPECT_EQ(std::wstring(read, read.Length()), c.password);
            }
        }
    }
    // Left out under omit-empty only when NULL; a missing element reads as NULL.
    CComPtr<IXMLDOMElement> root = NewRoot();
    // Under this flag NULL and empty part ways: only the NULL string loses its element, although
    // both would read back as NULL.
    WriteEncryptedBstrChild(root, L"Null", nullptr, NewContext(PersistFlagOmitEmpty));
    WriteEncryptedBstrChild(root, L"Empty", CComBSTR(L""), NewContext(PersistFlagOmitEmpty));
    EXPECT_FALSE(FindChildElement(root, L"Null"));
    EXPECT_TRUE(FindChildElement(root, L"Empty"));
    CComBSTR read(L"previous");
    ReadEncryptedBstrChild(root, L"Missing", &read);
    EXPECT_TRUE(read.m_str == nullptr);
}

// ---------------------------------------------------------------- area kinds

TEST_F(XmlDomObjects, AreaKinds) {
    // Mixes kinds that have texts with values that have none. The loop asks AreaKindToTexts which
    // is which instead of listing it here.
    const LONG kinds[] = {1, 2, 3, 4, 5, 7, 8, 0, 6, 255, -1};
    for (LONG kind : kinds) {
        SCOPED_TRACE(kind);
        CComPtr<IXMLDOMElement> root = NewRoot();
        // One function handles both directions: false writes the kind into the element, true reads
        // it from there.
        ExchangeAreaKindXml(&kind, root, false, nullptr);
        const AreaKindTexts texts = AreaKindToTexts(kind);
        const bool written = texts.pairType[0] != 0;
        // The namespace is declared only when the texts that use its prefix are written, so an
        // unknown kind leaves the element untouched.
        EXPECT_EQ(AttributeOf(root, L"xmlns:vos"), written ? L"urn:vireo-reports:schemas" : L"(none)");
        EXPECT_EQ(ChildText(root, L"AreaPairType"), written ? texts.pairType : L"(missing)");
        EXPECT_EQ(ChildText(root, L"AreaType"), written ? texts.areaType : L"(missing)");
        // 99 is not among the kinds tested, so a read that sets nothing can't be mistaken for a
        // result.
        LONG read = 99;
        ExchangeAreaKindXml(&read, ThroughText(root), true, nullptr);
        // A kind without texts does not survive the trip: -1 or 255 would come back as 0, the
        // value for no known kind.
        EXPECT_EQ(read, written ? kind : 0);
    }
    // Case does not matter, but the vos: prefix does, and both texts must be present and belong
    // together. Details with Header is no valid pair and gives 0, as does a nil or missing pair
    // type.
    struct {
        const wchar_t* xml;
        LONG kind;
    } reads[] = {
        {L"<A><AreaPairType>VOS:REPORT</AreaPairType><AreaType>vos:header</AreaType></A>", 1},
        {L"<A><AreaPairType>Report</AreaPairType><AreaType>Header</AreaType></A>", 0},
        {L"<A><AreaType>vos:Header</AreaType></A>", 0},
        {L"<A><AreaPairType>vos:Details</AreaPairType><AreaType>vos:Header</AreaType></A>", 0},
        {L"<A><AreaPairType xsi:nil=\"true\"/><AreaType>vos:Header</AreaType></A>", 0},
    };
    for (const auto& r : reads) {
        LONG kind = 99;
        ExchangeAreaKindXml(&kind, Parse(r.xml), true, nullptr);
        EXPECT_EQ(kind, r.kind);
    }
}

}  // namespace
