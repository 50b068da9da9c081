// The serializers: what each hands to the writer, what each stores, and what each refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "sax_test_support.h"

using namespace saxtest;

namespace {

// Narrows character by character without a check, which is enough for the ASCII names and calls
// that the messages here print.
std::string N(const std::wstring& s) { return std::string(s.begin(), s.end()); }

// An object with IUnknown alone.
class PlainObject : public IUnknown {
public:
    // Refusing every other interface makes this object one that cannot be written, which the tests
    // of the object map and of the VARIANT member need.
    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = riid == IID_IUnknown ? static_cast<IUnknown*>(this) : nullptr;
        if (!*ppv) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++refs; }
    STDMETHOD_(ULONG, Release)() override { return --refs; }
    // The count starts at 1 for the test that owns the object. Release never deletes, so the
    // object may live on the stack, but references held elsewhere must be given back before it
    // goes out of scope; a count of 1 proves that they were.
    ULONG refs = 1;
};

// The HRESULT that body raises (S_OK when it raises nothing).
HRESULT Raised(const std::function<void()>& body) {
    // The serializers report failure by throwing _com_error. An exception of another type is not
    // caught here and so fails the test instead of passing for an HRESULT.
    try {
        body();
        return S_OK;
    } catch (const _com_error& e) {
        return e.Error();
    }
}

// Drives a node from both sides without any XML: Written gives what it hands to a writer, and H
// lets a test play the reader by delivering values straight to it.
class SAXSerializerTest : public ::testing::Test {
protected:
    void SetUp() override {
        node_ = NewNode();
        // A fatal failure in SetUp keeps the test body from running, so n_ is not used while it is
        // null.
        ASSERT_TRUE(node_);
        n_ = node_->Self();
    }

    IVOSAXEventHandler* H() { return static_cast<IVOSAXEventHandler*>(n_); }

    // Serializes anew at each call with a fresh recorder, so the result shows the node as it is at
    // that moment, from the first call to the last.
    std::vector<std::wstring> Written() {
        RecordingWriter writer;
        EXPECT_EQ(n_->Serialize(&writer, nullptr), S_OK);
        return writer.calls;
    }
    // The whole call must match, name and value, not just its beginning.
    bool WroteCall(const std::wstring& call) {
        const auto calls = Written();
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
    // The calls between the first that begins with from and the first that begins with to.
    std::vector<std::wstring> WrittenBetween(const std::wstring& from, const std::wstring& to) {
        const auto calls = Written();
        // Searching from position 0 matches a prefix. The end is looked for from the start
        // onwards, so the range cannot run backwards. The call that begins with to is left out; if
        // there is none, the range reaches to the last call, and if from is missing it is empty.
        auto b = std::find_if(calls.begin(), calls.end(), [&](const std::wstring& c) { return c.rfind(from, 0) == 0; });
        auto e = std::find_if(b, calls.end(), [&](const std::wstring& c) { return c.rfind(to, 0) == 0; });
        return std::vector<std::wstring>(b, e);
    }

    CComPtr<ISAXTestNode> node_;
    // Borrowed from node_, which owns the object. A test that replaces node_ must fetch this
    // again, or it points to a node that may be gone.
    CSAXTestNode* n_ = nullptr;
};

// ---------------------------------------------------------------- writing

TEST_F(SAXSerializerTest, ScalarsAsTheWriterGetsThem) {
    // Calls are noted as method(name=value). Signed members go out through Long with their sign,
    // so 0xFF is -1, and unsigned ones through ULong, where it is 255. Any true flag becomes -1,
    // VARIANT_TRUE, whether it held 1 or 2. For a VARIANT just the type number is noted, 3 being
    // VT_I4.
    const struct {
        const char* label;
        std::function<void(CSAXTestNode*)> set;
        const wchar_t* call;
    } cases[] = {
        {"signed byte 0xFF", [](CSAXTestNode* n) { n->m_i8 = static_cast<signed char>(0xFF); }, L"Long(Int8=-1)"},
        {"unsigned byte 0xFF", [](CSAXTestNode* n) { n->m_u8 = 0xFF; }, L"ULong(UInt8=255)"},
        {"short -2", [](CSAXTestNode* n) { n->m_i16 = -2; }, L"Long(Int16=-2)"},
        {"unsigned short 0xFFFF", [](CSAXTestNode* n) { n->m_u16 = 0xFFFF; }, L"ULong(UInt16=65535)"},
        {"int -5", [](CSAXTestNode* n) { n->m_i32 = -5; }, L"Long(Int32=-5)"},
        {"unsigned int 4e9", [](CSAXTestNode* n) { n->m_u32 = 4000000000u; }, L"ULong(UInt32=4000000000)"},
        {"double", [](CSAXTestNode* n) { n->m_ratio = 0.5; }, L"Double(Ratio=0.500000)"},
        {"32-bit flag holding 2", [](CSAXTestNode* n) { n->m_wideFlag = 2; }, L"Bool(WideFlag=-1)"},
        {"byte flag off", [](CSAXTestNode* n) { n->m_flag = false; }, L"Bool(Flag=0)"},
        {"VARIANT_BOOL holding 1", [](CSAXTestNode* n) { n->m_visible = 1; }, L"Bool(Visible=-1)"},
        {"VARIANT", [](CSAXTestNode* n) { n->m_tag = 5; }, L"Variant(Tag=3)"},
        {"NULL string", [](CSAXTestNode* n) { n->m_name.Empty(); }, L"String(Name=null)"},
        {"string", [](CSAXTestNode* n) { n->m_name = L"text"; }, L"String(Name=text)"},
        {"scrambled string, given plain", [](CSAXTestNode* n) { n->m_password = L"secret"; }, L"Encrypted(Password=secret)"},
        {"no child", [](CSAXTestNode*) {}, L"Object(Child=null)"},
        {"child", [](CSAXTestNode* n) { n->m_link = NewNode(); }, L"Object(Link=SAXTestNode)"},
        {"enum with a tag", [](CSAXTestNode* n) { n->m_lineStyle = 3; }, L"String(LineStyle=Dashed)"},
        {"enum without a tag", [](CSAXTestNode* n) { n->m_lineStyle = 7; }, L"String(LineStyle=null)"},
        {"flag set", [](CSAXTestNode* n) { n->m_flags = 5; }, L"String(Flags=Bold, Underline)"},
        {"flag set with a stray bit", [](CSAXTestNode* n) { n->m_flags = 8 | 2; }, L"String(Flags=Italic)"},
        {"empty flag set", [](CSAXTestNode* n) { n->m_flags = 0; }, L"String(Flags=null)"},
        {"report style with chart", [](CSAXTestNode* n) { n->m_reportStyle = 259; }, L"String(ReportStyle=Table,WithChart)"},
        {"report style without tag", [](CSAXTestNode* n) { n->m_reportStyle = 200; }, L"String(ReportStyle=None)"},
        {"report style 0", [](CSAXTestNode* n) { n->m_reportStyle = 0; }, L"String(ReportStyle=Standard)"},
        {"area kind 5, pair", [](CSAXTestNode* n) { n->m_areaKind = 5; }, L"String(AreaPairType=vos:Group)"},
        {"area kind 5, type", [](CSAXTestNode* n) { n->m_areaKind = 5; }, L"String(AreaType=vos:Footer)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A new node per case keeps a value set by an earlier case from satisfying a later one.
        node_ = NewNode();
        n_ = node_->Self();
        c.set(n_);
        EXPECT_TRUE(WroteCall(c.call)) << N(c.call);
    }
}

TEST_F(SAXSerializerTest, ObjectsWithoutTheirWritingFaceAreWrittenAsNull) {
    // The condition-formula collection: missing, empty, and with a formula.
    EXPECT_TRUE(WroteCall(L"Object(ConditionFormulas=null)"));
    // An empty collection is written just like a missing one, so the text does not tell the two
    // apart.
    CComPtr<CSAXTestFormulas> formulas = NewFormulas();
    n_->m_formulas = formulas;
    EXPECT_TRUE(WroteCall(L"Object(ConditionFormulas=null)"));
    // The node holds this same collection, so adding a formula here changes what the node writes
    // next.
    formulas->put_InternalItem(2, NewFormula(L"f"));
    EXPECT_TRUE(WroteCall(L"Object(ConditionFormulas=SAXTestFormulas)"));
    // A VARIANT holding any object is the writer's to write.
    PlainObject plain;
    n_->m_tag.vt = VT_UNKNOWN;
    n_->m_tag.punkVal = &plain;
    // The VARIANT was filled by hand and needs a reference of its own, which Clear gives back
    // below.
    plain.AddRef();
    EXPECT_TRUE(WroteCall(L"Variant(Tag=13)"));
    // The node outlives plain, which is a local of this test, so the VARIANT must let go of it
    // here. The count of 1 afterwards also shows that writing kept no reference.
    n_->m_tag.Clear();
    EXPECT_EQ(plain.refs, 1u);
}

TEST_F(SAXSerializerTest, AreaKindsWithoutTextsAreNotWritten) {
    // Kind 6 lies between 5 and 7, which both have texts, so a plain range check would not do.
    for (LONG kind : {0, 6, 255, -1}) {
        SCOPED_TRACE(kind);
        n_->m_areaKind = kind;
        // The name is looked for anywhere in the call, so a call that wrote it with a null text
        // would fail too: the element must be absent, not nil.
        for (const auto& call : Written()) EXPECT_EQ(call.find(L"AreaPairType"), std::wstring::npos) << N(call);
        for (const auto& call : Written()) EXPECT_EQ(call.find(L"AreaType"), std::wstring::npos) << N(call);
    }
}

TEST_F(SAXSerializerTest, VectorsWithAndWithoutContainer) {
    // An empty vector with a container gives an empty container; without one, nothing.
    EXPECT_EQ(WrittenBetween(L"Start(Numbers)", L"Start(Labels)"),
              (std::vector<std::wstring>{L"Start(Numbers)", L"End(Numbers)"}));
    EXPECT_EQ(WrittenBetween(L"Start(Kids)", L"Start(Objects)"),
              (std::vector<std::wstring>{L"Start(Kids)", L"End(Kids)"}));
    n_->m_numbers = {4, -1};
    n_->m_labels.emplace_back(L"a");
    n_->m_labels.emplace_back();
    n_->m_values.emplace_back(2.5);
    n_->m_kids.push_back(NewNode());
    n_->m_items.push_back(NewNode());
    n_->m_items.emplace_back();
    // Null entries are written as well, so the items keep their positions. The items of m_items
    // have no Start or End around them and follow directly after the end of Kids. Type 5 is VT_R8,
    // from the 2.5.
    EXPECT_EQ(WrittenBetween(L"Start(Numbers)", L"Start(Objects)"),
              (std::vector<std::wstring>{L"Start(Numbers)", L"Long(Number=4)", L"Long(Number=-1)", L"End(Numbers)",
                                         L"Start(Labels)", L"StringEx(Label=a,-1)", L"StringEx(Label=null,-1)",
                                         L"End(Labels)", L"Start(Values)", L"Variant(Value=5)", L"End(Values)",
                                         L"Start(Kids)", L"ObjectEx(Kid=SAXTestNode,-1)", L"End(Kids)",
                                         L"ObjectEx(Item=SAXTestNode,-1)", L"ObjectEx(Item=null,-1)"}));
}

// The names of vector and map paths are kept per thread for the next write: names of every
// length, and a buffer that holds another path the next time, are written as they are then.
TEST(SAXSerializerPaths, NamesOfAnyLengthAndReusedBuffers) {
    // Calls the serializer without a node, so the path is the sole source of the names: "c/i"
    // means a container c with items i, and "i" alone means items without a container.
    auto vectorCalls = [](const wchar_t* path) {
        const std::vector<int> numbers{1};
        RecordingWriter writer;
        EXPECT_EQ(Raised([&] {
                      g_SAXIntVectorSerializer.Write(path, &numbers, sizeof numbers, nullptr, &writer, nullptr, nullptr);
                  }),
                  S_OK);
        return writer.calls;
    };
    // The map form needs a path that ends in the names for key and value, in brackets:
    // "c/i/[k,v]".
    auto mapCalls = [](const wchar_t* path) {
        SAXBstrBstrMap texts;
        texts[CComBSTR(L"k")] = L"v";
        RecordingWriter writer;
        const HRESULT hr = Raised(
            [&] { g_SAXBSTR2BSTRMapSerializer.Write(path, &texts, sizeof texts, nullptr, &writer, nullptr, nullptr); });
        // A failure is appended as if it were a call, so one comparison covers both the calls made
        // before it and its code.
        if (FAILED(hr)) writer.calls.push_back(L"raised " + std::to_wstring(uint32_t(hr)));
        return writer.calls;
    };
    std::wstring buffer;
    // The longest path of two names takes 261 characters, 130 + 1 + 130, so assigning it does not
    // move the buffer.
    buffer.reserve(400);
    const wchar_t* const at = buffer.data();
    auto set = [&](const std::wstring& text) { buffer.assign(text.data(), text.size()); };  // in place
    for (size_t length : {1, 62, 63, 64, 65, 130}) {
        SCOPED_TRACE(length);
        // Four different letters at an exact length make a name that is cut short, or swapped with
        // another, show up in the comparison.
        const std::wstring c(length, L'c'), i(length, L'i'), k(length, L'k'), v(length, L'v');
        set(c + L"/" + i);
        // The address is the old one while the text is new. Names remembered by address alone
        // would come back stale here.
        ASSERT_EQ(buffer.data(), at);
        // The second pass repeats the path unchanged, so it can be answered from the names kept by
        // the first and must give the same calls.
        for (int again = 0; again < 2; ++again)
            EXPECT_EQ(vectorCalls(buffer.c_str()),
                      (std::vector<std::wstring>{L"Start(" + c + L")", L"Long(" + i + L"=1)", L"End(" + c + L")"}));
        set(i);
        EXPECT_EQ(vectorCalls(buffer.c_str()), (std::vector<std::wstring>{L"Long(" + i + L"=1)"}));
        set(c + L"/" + i + L"/[" + k + L"," + v + L"]");
        for (int again = 0; again < 2; ++again)
            EXPECT_EQ(mapCalls(buffer.c_str()),
                      (std::vector<std::wstring>{L"Start(" + c + L")", L"Start(" + i + L")", L"String(" + k + L"=k)",
                                                 L"String(" + v + L"=v)", L"End(" + i + L")", L"End(" + c + L")"}));
    }
    // One text read as a container path and as a keyed path: each answers its own names.
    for (int again = 0; again < 2; ++again) {
        // The vector serializer splits at the slash and takes "[K,V]" as the item's name, while
        // the map serializer finds the names K and V in it. Alternating the two on one text would
        // expose names kept for one form and used for the other.
        EXPECT_EQ(vectorCalls(L"I/[K,V]"), (std::vector<std::wstring>{L"Start(I)", L"Long([K,V]=1)", L"End(I)"}));
        EXPECT_EQ(mapCalls(L"I/[K,V]"), (std::vector<std::wstring>{L"Start(I)", L"String(K=k)", L"String(V=v)", L"End(I)"}));
    }
    // The code is the sole entry in the list, so a path without bracketed names is refused before
    // anything is written.
    EXPECT_EQ(mapCalls(L"NoKeyedPath"), (std::vector<std::wstring>{L"raised " + std::to_wstring(uint32_t(E_UNEXPECTED))}));
}

TEST_F(SAXSerializerTest, KeyedMaps) {
    PlainObject plain;
    n_->m_objects[CComBSTR(L"b")] = CComPtr<IUnknown>(NewNode());
    // Left out altogether, key included, unlike an entry of the formula collection, which is still
    // written with a nil value.
    n_->m_objects[CComBSTR(L"a")] = CComPtr<IUnknown>(&plain);  // no writing face: left out
    n_->m_objects[CComBSTR(L"c")] = CComPtr<IUnknown>(NewNode());
    n_->m_texts[CComBSTR(L"k")] = L"v";
    n_->m_variants[CComBSTR(L"v")] = 7;
    // Each entry is an element of its own with the key before the value. Reading depends on that
    // order, because a value is filed under the key delivered before it.
    EXPECT_EQ(WrittenBetween(L"Start(Objects)", L"Done"),
              (std::vector<std::wstring>{
                  L"Start(Objects)", L"Start(Object)", L"String(Key=b)", L"Object(Value=SAXTestNode)", L"End(Object)",
                  L"Start(Object)", L"String(Key=c)", L"Object(Value=SAXTestNode)", L"End(Object)", L"End(Objects)",
                  L"Start(Variants)", L"Start(Entry)", L"String(Key=v)", L"Variant(Value=3)", L"End(Entry)",
                  L"End(Variants)", L"Start(Texts)", L"Start(Text)", L"String(Key=k)", L"String(Value=v)",
                  L"End(Text)", L"End(Texts)"}));
    // The map holds a reference to plain, a local that goes away before the node does, so the
    // entry must be released here.
    n_->m_objects.clear();
}

TEST_F(SAXSerializerTest, ConditionFormulasInAscendingKindOrder) {
    CComPtr<CSAXTestFormulas> formulas = NewFormulas();
    formulas->put_InternalItem(3, NewFormula(L"three"));
    // A kind without a tag is still written, with a null id. Read back, such a formula is skipped,
    // so it does not survive a round trip.
    formulas->put_InternalItem(99, NewFormula(L"no tag"));
    formulas->put_InternalItem(2, NewFormula(L"two"));
    RecordingWriter writer;
    // The collection is serialized directly, not as a member of the node, so the calls begin with
    // its first entry.
    ASSERT_EQ(formulas->Serialize(&writer, nullptr), S_OK);
    EXPECT_EQ(writer.calls, (std::vector<std::wstring>{
                                L"Start(Formula)", L"String(ID=TopLineStyle)", L"Object(Value=SAXTestFormula)",
                                L"End(Formula)", L"Start(Formula)", L"String(ID=BottomLineStyle)",
                                L"Object(Value=SAXTestFormula)", L"End(Formula)", L"Start(Formula)",
                                L"String(ID=null)", L"Object(Value=SAXTestFormula)", L"End(Formula)"}));
}

// An entry without a formula, or with one that has no writing face, goes out with a nil "Value".
TEST_F(SAXSerializerTest, ConditionKindsWithoutFormulaAreWrittenNil) {
    CComPtr<CSAXTestFormulas> formulas = NewFormulas();
    // This makes an entry whose kind is present and whose formula is null, which differs from
    // having no entry for the kind.
    formulas->put_InternalItem(1, nullptr);
    formulas->put_InternalItem(2, NewFormula(L"two"));
    RecordingWriter writer;
    ASSERT_EQ(formulas->Serialize(&writer, nullptr), S_OK);
    EXPECT_EQ(writer.calls, (std::vector<std::wstring>{L"Start(Formula)", L"String(ID=RightLineStyle)",
                                                       L"Object(Value=null)", L"End(Formula)", L"Start(Formula)",
                                                       L"String(ID=TopLineStyle)", L"Object(Value=SAXTestFormula)",
                                                       L"End(Formula)"}));
}

// The writer fails at its first, third or twelfth call. Two different codes show that the writer's
// own failure comes out and not a general one.
TEST_F(SAXSerializerTest, AFailingWriterEndsTheWalkWithItsCode) {
    for (HRESULT failure : {E_FAIL, E_ACCESSDENIED}) {
        for (int at : {1, 3, 12}) {
            SCOPED_TRACE(at);
            RecordingWriter writer;
            writer.failAt = at;
            writer.failure = failure;
            EXPECT_EQ(n_->Serialize(&writer, nullptr), failure);
            // The failing call is counted in the list, so an equal count means that nothing was
            // written after it.
            EXPECT_EQ(writer.calls.size(), size_t(at));
        }
    }
}

// ---------------------------------------------------------------- reading

TEST_F(SAXSerializerTest, StoredValues) {
    CComPtr<ISAXTestNode> other = NewNode();
    // Each case delivers a value as the reader would and then looks at the member. Integers are
    // cut to the member's width: 0x1FF leaves 0xFF, which is -1 in a signed byte, 0x12345 leaves
    // 0x2345, and 0x107 leaves 7. Unknown texts succeed with different results: a line style keeps
    // its value, a flag set becomes 0 and a report style becomes 255.
    const struct {
        const char* label;
        std::function<HRESULT(IVOSAXEventHandler*)> deliver;
        std::function<bool(CSAXTestNode*)> check;
    } cases[] = {
        {"signed byte keeps the low byte", [](auto* h) { return h->LongValue(L"Int8", 0x1FF); },
         [](auto* n) { return n->m_i8 == -1; }},
        {"short keeps the low bytes", [](auto* h) { return h->LongValue(L"Int16", 0x12345); },
         [](auto* n) { return n->m_i16 == 0x2345; }},
        {"unsigned byte", [](auto* h) { return h->ULongValue(L"UInt8", 0x107); }, [](auto* n) { return n->m_u8 == 7; }},
        {"unsigned int", [](auto* h) { return h->ULongValue(L"UInt32", 0xFFFFFFFF); },
         [](auto* n) { return n->m_u32 == 0xFFFFFFFFu; }},
        {"double", [](auto* h) { return h->DoubleValue(L"Ratio", -0.25); }, [](auto* n) { return n->m_ratio == -0.25; }},
        {"32-bit flag stores 1", [](auto* h) { return h->BoolValue(L"WideFlag", VARIANT_TRUE); },
         [](auto* n) { return n->m_wideFlag == 1; }},
        {"byte flag", [](auto* h) { return h->BoolValue(L"Flag", 5); }, [](auto* n) { return n->m_flag; }},
        {"VARIANT_BOOL stores VARIANT_TRUE", [](auto* h) { return h->BoolValue(L"Visible", 1); },
         [](auto* n) { return n->m_visible == VARIANT_TRUE; }},
        {"VARIANT_BOOL false", [](auto* h) { return h->BoolValue(L"Visible", VARIANT_FALSE); },
         [](auto* n) { return n->m_visible == VARIANT_FALSE; }},
        {"string with an embedded NUL",
         [](auto* h) {
             // The length is given because the text has a NUL in the middle; without it the string
             // would end after "a".
             CComBSTR s(3, L"a\0b");
             return h->StringValue(L"Name", s);
         },
         [](auto* n) { return n->m_name.Length() == 3 && n->m_name.m_str[2] == L'b'; }},
        {"NULL string", [](auto* h) { return h->StringValue(L"Name", nullptr); }, [](auto* n) { return !n->m_name; }},
        {"VARIANT copy", [](auto* h) { return h->VariantValue(L"Tag", CComVariant(L"t")); },
         [](auto* n) { return n->m_tag.vt == VT_BSTR && std::wstring(n->m_tag.bstrVal) == L"t"; }},
        {"object into a VARIANT", [&](auto* h) { return h->ObjectValue(L"Tag", other); },
         [&](auto* n) { return n->m_tag.vt == VT_UNKNOWN && NodeOf(n->m_tag.punkVal) == other->Self(); }},
        {"NULL object into a VARIANT", [](auto* h) { return h->ObjectValue(L"Tag", nullptr); },
         [](auto* n) { return n->m_tag.vt == VT_EMPTY; }},
        {"enum tag", [](auto* h) { return h->StringValue(L"LineStyle", CComBSTR(L"Dashed")); },
         [](auto* n) { return n->m_lineStyle == 3; }},
        {"enum text in another case keeps the value", [](auto* h) { return h->StringValue(L"LineStyle", CComBSTR(L"dashed")); },
         [](auto* n) { return n->m_lineStyle == 0; }},
        {"flag list", [](auto* h) { return h->StringValue(L"Flags", CComBSTR(L" Underline ,,Bold")); },
         [](auto* n) { return n->m_flags == 5; }},
        {"flag list without a known tag", [](auto* h) { return h->StringValue(L"Flags", CComBSTR(L"Strike")); },
         [](auto* n) { return n->m_flags == 0; }},
        {"report style", [](auto* h) { return h->StringValue(L"ReportStyle", CComBSTR(L"Table,WithChart")); },
         [](auto* n) { return n->m_reportStyle == 259; }},
        {"report style unknown", [](auto* h) { return h->StringValue(L"ReportStyle", CComBSTR(L"Fancy")); },
         [](auto* n) { return n->m_reportStyle == 255; }},
        {"child", [&](auto* h) { return h->ObjectValue(L"Child", other); },
         [&](auto* n) { return NodeOf(n->m_child) == other->Self(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Checks such as "keeps the value" expect 0, so they depend on a node that no earlier case
        // has touched.
        node_ = NewNode();
        n_ = node_->Self();
        EXPECT_EQ(c.deliver(H()), S_OK);
        EXPECT_TRUE(c.check(n_));
    }
}

TEST_F(SAXSerializerTest, ObjectMembersAskForTheirInterface) {
    n_->m_child = NewNode();
    // A null object is a value like another here: it empties the member and succeeds.
    EXPECT_EQ(H()->ObjectValue(L"Child", nullptr), S_OK);
    EXPECT_FALSE(n_->m_child);
    // Fills the member again, so that the check after the refusal can tell an emptied member from
    // one that was empty before.
    n_->m_child = NewNode();
    CComPtr<CSAXTestFormula> formula = NewFormula(L"no node");
    EXPECT_EQ(H()->ObjectValue(L"Child", static_cast<IVOXmlSerialize*>(formula)), E_NOINTERFACE);
    // The old child is gone although the delivery failed, so a caller that gets E_NOINTERFACE
    // cannot count on the previous value.
    EXPECT_FALSE(n_->m_child);
}

// Two texts make up one number. The pair text is merely remembered, and the type text then
// combines with it: Page and Footer give 7, Details and Details give 4. A type that arrives with
// no pair before it changes nothing, and a pair that arrives later does not make up for it.
TEST_F(SAXSerializerTest, AreaKindNeedsItsPairFirst) {
    const struct {
        const char* label;
        std::vector<std::pair<const wchar_t*, const wchar_t*>> values;
        LONG kind;
    } cases[] = {
        {"page footer", {{L"AreaPairType", L"vos:Page"}, {L"AreaType", L"vos:Footer"}}, 7},
        {"in lower case", {{L"AreaPairType", L"vos:page"}, {L"AreaType", L"vos:footer"}}, 7},
        {"type alone", {{L"AreaType", L"vos:Footer"}}, 0},
        {"pair after type", {{L"AreaType", L"vos:Header"}, {L"AreaPairType", L"vos:Report"}}, 0},
        {"no prefix", {{L"AreaPairType", L"Report"}, {L"AreaType", L"Header"}}, 0},
        {"details", {{L"AreaPairType", L"vos:Details"}, {L"AreaType", L"vos:Details"}}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        node_ = NewNode();
        n_ = node_->Self();
        // Texts that lead to no kind are accepted with S_OK as well, so the kind is the one sign
        // that they were ignored.
        for (const auto& [name, text] : c.values) EXPECT_EQ(H()->StringValue(name, CComBSTR(text)), S_OK);
        EXPECT_EQ(n_->m_areaKind, c.kind);
    }
    // The pair text stays for the next type text.
    EXPECT_EQ(H()->StringValue(L"AreaPairType", CComBSTR(L"vos:Group")), S_OK);
    EXPECT_EQ(H()->StringValue(L"AreaType", CComBSTR(L"vos:Header")), S_OK);
    // Group with Header is 3 and Group with Footer is 5, so the second type text replaces the kind
    // without a new pair.
    EXPECT_EQ(n_->m_areaKind, 3);
    EXPECT_EQ(H()->StringValue(L"AreaType", CComBSTR(L"vos:Footer")), S_OK);
    EXPECT_EQ(n_->m_areaKind, 5);
}

// Values are delivered straight to the item paths, without the start of the container, so the
// vectors grow from empty in the order of the calls.
TEST_F(SAXSerializerTest, VectorItemsAreAppended) {
    CComPtr<ISAXTestNode> kid = NewNode();
    CComPtr<CSAXTestFormula> notANode = NewFormula(L"x");
    EXPECT_EQ(H()->LongValue(L"Numbers/Number", 4), S_OK);
    EXPECT_EQ(H()->LongValue(L"Numbers/Number", -4), S_OK);
    EXPECT_EQ(H()->StringValue(L"Labels/Label", CComBSTR(L"a")), S_OK);
    EXPECT_EQ(H()->StringValue(L"Labels/Label", nullptr), S_OK);
    EXPECT_EQ(H()->ObjectValue(L"Kids/Kid", kid), S_OK);
    EXPECT_EQ(H()->ObjectValue(L"Kids/Kid", nullptr), S_OK);
    // A vector takes an object of the wrong class as a null item and succeeds, where a single
    // member would answer E_NOINTERFACE. The items after it keep their positions.
    EXPECT_EQ(H()->ObjectValue(L"Kids/Kid", static_cast<IVOXmlSerialize*>(notANode)), S_OK);  // an empty slot
    EXPECT_EQ(H()->VariantValue(L"Values/Value", CComVariant(1.5)), S_OK);
    EXPECT_EQ(H()->ObjectValue(L"Values/Value", kid), S_OK);
    // A null object adds no item to a vector of VARIANTs, while the typed vector above gained an
    // empty slot for one. That leaves two values from three deliveries.
    EXPECT_EQ(H()->ObjectValue(L"Values/Value", nullptr), S_OK);  // nothing appended
    EXPECT_EQ(n_->m_numbers, (std::vector<int>{4, -4}));
    ASSERT_EQ(n_->m_labels.size(), 2u);
    EXPECT_EQ(std::wstring(n_->m_labels[0]), L"a");
    EXPECT_FALSE(n_->m_labels[1]);
    ASSERT_EQ(n_->m_kids.size(), 3u);
    EXPECT_EQ(NodeOf(n_->m_kids[0]), kid->Self());
    EXPECT_FALSE(n_->m_kids[1]);
    EXPECT_FALSE(n_->m_kids[2]);
    ASSERT_EQ(n_->m_values.size(), 2u);
    EXPECT_EQ(n_->m_values[0].vt, VT_R8);
    EXPECT_EQ(n_->m_values[1].vt, VT_UNKNOWN);
}

TEST_F(SAXSerializerTest, StringKeyedMaps) {
    CComPtr<ISAXTestNode> first = NewNode(), second = NewNode();
    ValueKind kind = ValueKindNone;
    // Objects: an existing key keeps its first object.
    EXPECT_EQ(H()->StringValue(L"Objects/Object/Key", CComBSTR(L"k")), S_OK);
    EXPECT_EQ(H()->ObjectValue(L"Objects/Object/Value", first), S_OK);
    EXPECT_EQ(H()->ObjectValue(L"Objects/Object/Value", second), S_OK);
    ASSERT_EQ(n_->m_objects.size(), 1u);
    EXPECT_EQ(NodeOf(n_->m_objects.begin()->second), first->Self());
    // VARIANTs: a later value replaces an earlier one.
    EXPECT_EQ(H()->StringValue(L"Variants/Entry/Key", CComBSTR(L"v")), S_OK);
    EXPECT_EQ(H()->VariantValue(L"Variants/Entry/Value", CComVariant(1)), S_OK);
    // The key was delivered once for both values, so it stays pending after the first. Had it been
    // cleared, the 2 could not have landed in the entry for "v".
    EXPECT_EQ(H()->VariantValue(L"Variants/Entry/Value", CComVariant(2)), S_OK);
    ASSERT_EQ(n_->m_variants.size(), 1u);
    EXPECT_EQ(n_->m_variants.begin()->second.lVal, 2);
    // Strings: the key element's start clears the pending key; key, then value.
    n_->m_textKey = L"stale";
    // The old key must go when a new key element begins, or an entry whose key text fails to
    // arrive would be filed under the previous entry's key.
    EXPECT_EQ(H()->StartElement(L"Texts/Text/Key", nullptr, &kind), S_OK);
    EXPECT_EQ(n_->m_textKey.Length(), 0u);
    EXPECT_EQ(H()->StringValue(L"Texts/Text/Key", CComBSTR(L"key")), S_OK);
    EXPECT_EQ(H()->StringValue(L"Texts/Text/Value", CComBSTR(L"value")), S_OK);
    ASSERT_EQ(n_->m_texts.size(), 1u);
    EXPECT_EQ(std::wstring(n_->m_texts.begin()->second), L"value");
    // Unlike the VARIANT map, this one clears its pending key once the value is stored.
    EXPECT_EQ(n_->m_textKey.Length(), 0u);
    // String keys keep the locale's case-sensitive order.
    n_->m_texts.clear();
    // By code point "B" would come first, and a comparison that ignores case would merge "b" and
    // "B" into one entry. Three keys in the order a, b, B rule out both.
    for (const wchar_t* key : {L"b", L"B", L"a"}) n_->m_texts[CComBSTR(key)] = L"x";
    std::vector<std::wstring> keys;
    for (const auto& [key, value] : n_->m_texts) keys.emplace_back(key);
    EXPECT_EQ(keys, (std::vector<std::wstring>{L"a", L"b", L"B"}));
}

// Plays the reader for a formula collection. Id must come before Value, because the id is
// remembered and decides the kind under which the next formula is filed.
class SAXConditionFormulaMapTest : public ::testing::Test {
protected:
    void SetUp() override { formulas_ = NewFormulas(); }
    IVOSAXEventHandler* H() { return static_cast<IVOSAXEventHandler*>(formulas_.p); }
    // A null tag is delivered as a NULL string, as for an id that was written without a text.
    HRESULT Id(const wchar_t* tag) { return H()->StringValue(L"Formula/ID", tag ? CComBSTR(tag) : CComBSTR()); }
    HRESULT Value(CSAXTestFormula* f) { return H()->ObjectValue(L"Formula/Value", static_cast<IVOXmlSerialize*>(f)); }
    CComPtr<CSAXTestFormulas> formulas_;
};

TEST_F(SAXConditionFormulaMapTest, Kinds) {
    const struct {
        const wchar_t* name;
        ValueKind kind;
    } cases[] = {{L"Formula", ValueKindNone}, {L"Formula/ID", ValueKindString}, {L"Formula/Value", ValueKindObject}};
    for (const auto& c : cases) {
        // Preset to a value that no case expects, so a handler that leaves the kind untouched is
        // noticed.
        ValueKind kind = ValueKind(99);
        EXPECT_EQ(H()->StartElement(c.name, nullptr, &kind), S_OK);
        EXPECT_EQ(kind, c.kind) << N(c.name);
    }
}

TEST_F(SAXConditionFormulaMapTest, FormulasUnderTheirIds) {
    CComPtr<CSAXTestFormula> top = NewFormula(L"top"), again = NewFormula(L"again"), left = NewFormula(L"left");
    EXPECT_EQ(Id(L"TopLineStyle"), S_OK);
    EXPECT_EQ(Value(top), S_OK);
    EXPECT_EQ(Id(L"TopLineStyle"), S_OK);
    EXPECT_EQ(Value(again), S_OK);  // id 2 keeps its first formula
    EXPECT_EQ(Id(L"LeftLineStyle"), S_OK);
    EXPECT_EQ(Value(left), S_OK);
    ASSERT_EQ(formulas_->m_formulas.size(), 2u);
    // The map holds pointers to this interface, so the formula is converted to the same base
    // before the addresses are compared.
    EXPECT_EQ(formulas_->m_formulas[2].p, static_cast<ITVOConditionFormula*>(top));
    // LeftLineStyle is kind 0, a real kind. Zero therefore cannot stand for an unknown id.
    EXPECT_EQ(formulas_->m_formulas[0].p, static_cast<ITVOConditionFormula*>(left));
    EXPECT_EQ(H()->ObjectValue(L"Formula/Value", nullptr), S_OK);  // a nil one neither
    EXPECT_EQ(formulas_->m_formulas.size(), 2u);
    // A nil "Value" files a kind not yet held without a formula.
    EXPECT_EQ(Id(L"BorderColor"), S_OK);
    EXPECT_EQ(H()->ObjectValue(L"Formula/Value", nullptr), S_OK);
    ASSERT_EQ(formulas_->m_formulas.size(), 3u);
    // Looking up a kind with the index operator would insert it when missing. Counting first
    // proves that the entry was there before the next line reads it.
    ASSERT_EQ(formulas_->m_formulas.count(6), 1u);
    EXPECT_FALSE(formulas_->m_formulas[6]);
}

// An id that the kind's map does not know skips its formula instead of filing it as kind 0; so
// does a formula before any id.
TEST_F(SAXConditionFormulaMapTest, UnknownIdsSkipTheirFormula) {
    // Each formula has its own text and variable, so the three that must be skipped are distinct
    // from the one that must be filed.
    CComPtr<CSAXTestFormula> first = NewFormula(L"first"), stray = NewFormula(L"stray"),
                             nulled = NewFormula(L"nulled"), known = NewFormula(L"known");
    // No id has arrived yet, so there is no kind to file this under. It is dropped, and the call
    // still succeeds so that a load can go on.
    EXPECT_EQ(Value(first), S_OK);
    EXPECT_EQ(Id(L"NoSuchKind"), S_OK);
    EXPECT_EQ(Value(stray), S_OK);
    // A null id counts as unknown too, and the formula after it is skipped in the same way.
    EXPECT_EQ(Id(nullptr), S_OK);
    EXPECT_EQ(Value(nulled), S_OK);
    EXPECT_TRUE(formulas_->m_formulas.empty());
    EXPECT_EQ(Id(L"BorderColor"), S_OK);
    EXPECT_EQ(Value(known), S_OK);
    ASSERT_EQ(formulas_->m_formulas.size(), 1u);
    EXPECT_EQ(formulas_->m_formulas.begin()->first, 6);
    // An object that is no formula is not stored.
    CComPtr<ISAXTestNode> node = NewNode();
    EXPECT_EQ(Id(L"LeftLineStyle"), S_OK);
    // The id before it is a known one, so it is the class of the object that keeps it out. The
    // delivery succeeds all the same, unlike that of a wrong object to a single member.
    EXPECT_EQ(H()->ObjectValue(L"Formula/Value", node), S_OK);
    EXPECT_EQ(formulas_->m_formulas.size(), 1u);
}

TEST_F(SAXConditionFormulaMapTest, TheCollectionsOwnElementEmptiesIt) {
    // The collection must hold something first, or finding it empty afterwards would prove
    // nothing.
    formulas_->put_InternalItem(1, NewFormula(L"x"));
    ValueKind kind = ValueKindNone;
    EXPECT_EQ(H()->StartElement(L"", nullptr, &kind), S_OK);
    EXPECT_TRUE(formulas_->m_formulas.empty());
}

// ---------------------------------------------------------------- refusals

TEST_F(SAXSerializerTest, ValuesOfAnotherKindAreRefusedAndChangeNothing) {
    // The members get marked values beforehand, so the checks at the end catch a delivery that was
    // refused but had already cleared or changed its target.
    n_->m_i32 = 9;
    n_->m_lineStyle = 2;
    n_->m_areaKind = 4;
    n_->m_name = L"kept";
    // The kind of value is fixed by the method that delivers it and has to fit the member exactly.
    // Nothing is converted, not even a long of 1 for an unsigned member.
    const struct {
        const char* label;
        std::function<HRESULT(IVOSAXEventHandler*)> deliver;
    } cases[] = {
        {"long for unsigned", [](auto* h) { return h->LongValue(L"UInt32", 1); }},
        {"unsigned for long", [](auto* h) { return h->ULongValue(L"Int32", 1); }},
        {"double for long", [](auto* h) { return h->DoubleValue(L"Int32", 1); }},
        {"string for long", [](auto* h) { return h->StringValue(L"Int32", CComBSTR(L"1")); }},
        {"bool for double", [](auto* h) { return h->BoolValue(L"Ratio", VARIANT_TRUE); }},
        {"long for string", [](auto* h) { return h->LongValue(L"Name", 1); }},
        {"string for object", [](auto* h) { return h->StringValue(L"Child", CComBSTR(L"x")); }},
        {"long for VARIANT", [](auto* h) { return h->LongValue(L"Tag", 1); }},
        // An enum takes text only: a number would be read as the address of a text.
        {"long for enum", [](auto* h) { return h->LongValue(L"LineStyle", 3); }},
        {"double for flag set", [](auto* h) { return h->DoubleValue(L"Flags", 1); }},
        {"long for area kind", [](auto* h) { return h->LongValue(L"AreaType", 1); }},
        {"string for integer vector", [](auto* h) { return h->StringValue(L"Numbers/Number", CComBSTR(L"1")); }},
        {"long for object vector", [](auto* h) { return h->LongValue(L"Kids/Kid", 1); }},
        {"long for string map", [](auto* h) { return h->LongValue(L"Texts/Text/Key", 1); }},
        {"long for object map", [](auto* h) { return h->LongValue(L"Objects/Object/Value", 1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.deliver(H()), E_UNEXPECTED);
    }
    EXPECT_EQ(n_->m_i32, 9);
    EXPECT_EQ(n_->m_lineStyle, 2);
    EXPECT_EQ(n_->m_areaKind, 4);
    EXPECT_EQ(std::wstring(n_->m_name), L"kept");
    // The containers stay empty, so a refused item does not leave a blank entry behind either.
    EXPECT_TRUE(n_->m_numbers.empty());
    EXPECT_TRUE(n_->m_kids.empty());
    EXPECT_TRUE(n_->m_texts.empty());
}

// Every serializer checks the member size and the member before touching it.
TEST(SAXSerializerChecks, WrongSizesAndMissingMembers) {
    // A block of zeros stands in for every kind of member and for the pending data, so one changed
    // byte reveals a serializer that wrote before it checked.
    BYTE buffer[64] = {};
    LONG value = 1;
    RecordingWriter writer;
    const _sax_util::CSAXElementSerializer* serializers[] = {
        &g_SAXCharSerializer, &g_SAXShortSerializer, &g_SAXIntSerializer, &g_SAXUCharSerializer,
        &g_SAXUShortSerializer, &g_SAXUIntSerializer, &g_SAXDoubleSerializer, &g_SAXBoolSerializer,
        &g_SAXVBoolSerializer, &g_SAXVariantSerializer, &g_SAXBSTRSerializer, &g_SAXEncryptedBSTRSerializer,
        &g_SAXObjectSerializer<IUnknown>, &g_SAXEnumSerializer, &g_SAXBitwiseEnumSerializer,
        &g_SAXRuvozoVtyleEnumSerializer, &g_SAXAreaKindEnumSerializer, &g_SAXIntVectorSerializer,
        &g_SAXBSTRVectorSerializer, &g_SAXVariantVectorSerializer, &g_SAXPtrVectorSerializer<IUnknown>,
        &g_SAXBSTR2ObjectMapSerializer, &g_SAXBSTR2VariantMapSerializer, &g_SAXBSTR2BSTRMapSerializer,
        &g_SAXEnum2ConditionFormulaMapSerializer, &g_SAXConditionFormulasSerializer<ITVOConditionFormulas>,
    };
    // The tag map is passed to all of them alike, so a missing parameter cannot be the reason for
    // a refusal by the enum serializers in the loop.
    const void* tagMap = &_xml_util::CLineStyleEnumTagMap::Instance();
    for (size_t i = 0; i < std::size(serializers); ++i) {
        SCOPED_TRACE(i);
        const auto* s = serializers[i];
        // 3 bytes fits none of them; no member at all fits none either.
        EXPECT_EQ(Raised([&] { s->Write(L"AreaType", buffer, 3, buffer, &writer, nullptr, tagMap); }), E_UNEXPECTED);
        // Four bytes is the right size for an int member, so there it is the null pointer alone
        // that must be caught.
        EXPECT_EQ(Raised([&] { s->Write(L"AreaType", nullptr, 4, buffer, &writer, nullptr, tagMap); }), E_UNEXPECTED);
        // The value is a LONG under each kind. A serializer that took it for a text or an object
        // before checking the size would follow an address that is none.
        for (ValueKind kind : {ValueKindLong, ValueKindString, ValueKindObject}) {
            EXPECT_EQ(Raised([&] { s->SetValue(L"AreaType", L"AreaType", buffer, 3, buffer, &value, kind, tagMap); }),
                      E_UNEXPECTED);
        }
        // Nothing may have reached the writer, not even the start of a container.
        EXPECT_TRUE(writer.calls.empty());
        EXPECT_EQ(std::count(buffer, buffer + sizeof buffer, 0), std::ptrdiff_t(sizeof buffer));
    }
    // Parameters that an entry must carry.
    LONG member = 0;
    // An enum member can be turned into text just through its tag map, so without one it is
    // refused in both directions.
    EXPECT_EQ(Raised([&] { g_SAXEnumSerializer.Write(L"E", &member, 4, nullptr, &writer, nullptr, nullptr); }), E_UNEXPECTED);
    EXPECT_EQ(Raised([&] {
                  g_SAXEnumSerializer.SetValue(L"E", L"E", &member, 4, nullptr, CComBSTR(L"x"), ValueKindString, nullptr);
              }),
              E_UNEXPECTED);
    CComPtr<IUnknown> object;
    // The object serializer needs the interface id from its parameter to query the object. Its
    // absence is an error even when the object itself is null.
    EXPECT_EQ(Raised([&] {
                  g_SAXObjectSerializer<IUnknown>.SetValue(L"O", L"O", &object, sizeof object, nullptr, nullptr,
                                                           ValueKindObject, nullptr);
              }),
              E_UNEXPECTED);
    CComBSTR pending;
    // The fifth argument is where the pair text is kept between the two deliveries. Without it a
    // type text has nothing to combine with.
    EXPECT_EQ(Raised([&] {
                  g_SAXAreaKindEnumSerializer.SetValue(L"AreaType", L"AreaType", &member, 4, nullptr, CComBSTR(L"x"),
                                                       ValueKindString, nullptr);
              }),
              E_UNEXPECTED);
    // A typed object member takes only its own interface.
    CComPtr<ISAXTestNode> typed;
    CComPtr<ISAXTestNode> node = NewNode();
    // The id passed belongs to another interface than the member's type. Querying for it and
    // storing the result would leave a pointer of one interface in a member typed as another, and
    // later calls through it would reach the wrong functions.
    EXPECT_EQ(Raised([&] {
                  g_SAXObjectSerializer<ISAXTestNode>.SetValue(L"O", L"O", &typed, sizeof typed, nullptr, node.p,
                                                               ValueKindObject, &IID_IVOXmlSerialize);
              }),
              E_UNEXPECTED);
    EXPECT_FALSE(typed);
    // No writer.
    EXPECT_EQ(Raised([&] { g_SAXIntSerializer.Write(L"I", &member, 4, nullptr, nullptr, nullptr, nullptr); }), E_INVALIDARG);
    // A map entry whose name is no keyed path.
    SAXBstrBstrMap map;
    // The map is empty, so the refusal comes from checking the path and not from writing an entry.
    EXPECT_EQ(Raised([&] { g_SAXBSTR2BSTRMapSerializer.Write(L"Texts", &map, sizeof map, &pending, &writer, nullptr, nullptr); }),
              E_UNEXPECTED);
}

}  // namespace
