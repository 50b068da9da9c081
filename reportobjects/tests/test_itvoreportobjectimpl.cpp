// What every report-object class shares, tested over each of them: identity and defaults, the
// accessors' rules, the border and object format made on first get, the bookmark only held,
// copy and compare of the twelve members, both persistence paths and across them.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include "reportobjects_test_support.h"

namespace reportobjects_test {
namespace {

using I = ITVOReportObject;
using BaseTest = ReportObjectsTest;

// The table row of a class supplies its kind, size, interface list and class name, so a class
// added to ReportObjectClasses is covered here without a new test.
TEST_F(BaseTest, EveryClassIsMadeWithItsDefaultsAndAnswersItsInterfaces) {
    for (const ReportObjectClass& c : ReportObjectClasses()) {
        SCOPED_TRACE(c.coclass);
        CComPtr<I> o = New(c);
        ASSERT_TRUE(o);
        // Members not set below keep the defaults of BaseValues, which a new object has to match
        // too.
        BaseValues expected;
        expected.kind = c.kind;
        expected.width = c.width;
        expected.height = c.height;
        // The strings of a new object are NULL, not empty; Text shows that as "(null)".
        expected.name = expected.sectionName = expected.linkedUri = L"(null)";
        EXPECT_EQ(BaseValuesOf(o), expected);
        CComPtr<ITVOReportPartBookmark> bookmark;
        EXPECT_EQ(o->get_ReportPartBookmark(&bookmark), S_OK);
        EXPECT_FALSE(bookmark);
        EXPECT_EQ(SupportedIIDs(o), c.iids);
        // A row with an errorInfoIid is expected to support error info for that interface and not
        // for the shared one or IDispatch. A row without it must refuse ISupportErrorInfo
        // altogether.
        if (c.errorInfoIid) {
            com_test::ExpectErrorInfoOnlyFor(o, *c.errorInfoIid, {&IID_ITVOReportObject, &IID_IDispatch});
        } else {
            CComPtr<ISupportErrorInfo> support;
            EXPECT_EQ(o->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&support)), E_NOINTERFACE);
        }
        CComPtr<ISPersistXmlContentReference> content;
        EXPECT_EQ(o->QueryInterface(IID_ISPersistXmlContentReference, reinterpret_cast<void**>(&content)),
                  E_NOINTERFACE);
        com_test::ExpectClassName(o, c.className);

        // Getters refuse a NULL out; the reserved methods do nothing.
        EXPECT_EQ(o->get_SectionCode(nullptr), E_POINTER);
        EXPECT_EQ(o->get_Kind(nullptr), E_POINTER);
        EXPECT_EQ(o->get_Name(nullptr), E_POINTER);
        EXPECT_EQ(o->get_Format(nullptr), E_POINTER);
        EXPECT_EQ(o->get_Border(nullptr), E_POINTER);
        EXPECT_EQ(o->get_Left(nullptr), E_POINTER);
        EXPECT_EQ(o->get_Top(nullptr), E_POINTER);
        EXPECT_EQ(o->get_Width(nullptr), E_POINTER);
        EXPECT_EQ(o->get_Height(nullptr), E_POINTER);
        EXPECT_EQ(o->get_SectionName(nullptr), E_POINTER);
        EXPECT_EQ(o->get_LinkedURI(nullptr), E_POINTER);
        EXPECT_EQ(o->get_ReportPartBookmark(nullptr), E_POINTER);
        EXPECT_EQ(o->get_ClassName(nullptr), E_POINTER);
        for (auto reserved : {&I::reserved0, &I::reserved1, &I::reserved2, &I::reserved3, &I::reserved4, &I::reserved5,
                              &I::reserved6, &I::reserved7, &I::reserved8, &I::reserved9})
            EXPECT_EQ((o.p->*reserved)(), S_OK);
        // Read once more, so that a refused getter or a reserved method that changed a member
        // would be noticed.
        EXPECT_EQ(BaseValuesOf(o), expected);
    }
}

// className serves as the ProgID in the lookup, while progId tells whether the class has one
// registered. The names can be resolved from registration to unregistration, so the lookups have
// to stand between the two calls.
TEST_F(BaseTest, ClassesWithAProgIdAreMadeByIt) {
    LPFNREGISTERSERVER registerServer = ModuleFunction("DllRegisterServer");
    LPFNREGISTERSERVER unregisterServer = ModuleFunction("DllUnregisterServer");
    ASSERT_EQ(registerServer(), S_OK);
    for (const ReportObjectClass& c : ReportObjectClasses()) {
        SCOPED_TRACE(c.coclass);
        CLSID clsid{};
        if (!c.progId) {
            // A class without a ProgID must not be found by its class name, even while the module
            // is registered.
            EXPECT_NE(CLSIDFromProgID(c.className, &clsid), S_OK);
            continue;
        }
        ASSERT_EQ(CLSIDFromProgID(c.className, &clsid), S_OK);
        EXPECT_EQ(clsid, *c.clsid);
        CComPtr<I> o;
        // Created from the CLSID that the lookup answered, so the whole way from name to object is
        // walked, and the kind shows that the right class came out.
        ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_ITVOReportObject,
                                   reinterpret_cast<void**>(&o)),
                  S_OK);
        VoReportObjectKindEnum kind{};
        EXPECT_EQ(o->get_Kind(&kind), S_OK);
        EXPECT_EQ(kind, c.kind);
    }
    EXPECT_EQ(unregisterServer(), S_OK);
}

// A negative code is shifted by 65536 once, whatever its size; nothing else is checked.
TEST_F(BaseTest, SectionCodeSetterShiftsANegativeCodeOnce) {
    // -1 + 65536 = 65535 and -65536 + 65536 = 0, but -70000 + 65536 = -4464 stays negative, as the
    // shift is not repeated. The smallest LONG gives -2147483648 + 65536 = -2147418112. Zero and
    // positive codes pass unchanged, 70000 included, although it does not fit in 16 bits.
    const struct {
        LONG put, stored;
    } cases[] = {{-1, 65535}, {-65536, 0}, {-70000, -4464}, {70000, 70000}, {0, 0}, {LONG(0x80000000), -2147418112}};
    for (const ReportObjectClass& c : ReportObjectClasses()) {
        CComPtr<I> o = New(c);
        for (const auto& k : cases) {
            EXPECT_EQ(o->put_SectionCode(k.put), S_OK);
            LONG code = 0;
            EXPECT_EQ(o->get_SectionCode(&code), S_OK);
            EXPECT_EQ(code, k.stored) << c.coclass << " " << k.put;
        }
        // Position and size take any value.
        for (LONG v : {-5L, 0L, 2147483647L}) {
            // Neither a negative size nor the largest LONG is refused or clipped.
            EXPECT_EQ(o->put_Left(v), S_OK);
            EXPECT_EQ(o->put_Top(v), S_OK);
            EXPECT_EQ(o->put_Width(v), S_OK);
            EXPECT_EQ(o->put_Height(v), S_OK);
            const BaseValues got = BaseValuesOf(o);
            EXPECT_EQ(got.left, v);
            EXPECT_EQ(got.top, v);
            EXPECT_EQ(got.width, v);
            EXPECT_EQ(got.height, v);
        }
    }
}

// put_Kind answers S_OK in every class, so a caller cannot tell from the result whether the value
// was taken; reading it back is the test. Where the kind is stored, even 99 is kept, though no tag
// belongs to it.
TEST_F(BaseTest, KindIsWrittenOnlyWhereTheClassStoresIt) {
    for (const ReportObjectClass& c : ReportObjectClasses()) {
        CComPtr<I> o = New(c);
        for (LONG put : {4L, 7L, 0L, 99L}) {
            EXPECT_EQ(o->put_Kind(VoReportObjectKindEnum(put)), S_OK);
            EXPECT_EQ(BaseValuesOf(o).kind, c.kindStored ? put : c.kind) << c.coclass << " " << put;
        }
    }
}

using StringGet = HRESULT (STDMETHODCALLTYPE I::*)(BSTR*);
using StringPut = HRESULT (STDMETHODCALLTYPE I::*)(BSTR);
// Get and put of one string as member pointers, so that a test can run the same steps over each
// string member.
struct StringMember {
    const char* name;
    StringGet get;
    StringPut put;
};
const StringMember kStrings[] = {
    {"Name", &I::get_Name, &I::put_Name},
    {"SectionName", &I::get_SectionName, &I::put_SectionName},
    {"LinkedURI", &I::get_LinkedURI, &I::put_LinkedURI},
};

// Reads one string through its getter. The CComBSTR owns the copy it receives and frees it, while
// the result keeps "(null)" and the empty text apart.
std::wstring StringOf(I* o, const StringMember& s) {
    const StringGet get = s.get;
    CComBSTR v;
    EXPECT_EQ((o->*get)(&v), S_OK);
    return Text(v);
}

// A setter keeps a copy up to the first NUL; a getter answers a fresh copy with the whole
// stored length; NULL and empty stay apart.
TEST_F(BaseTest, StringsAreCopiedUpToTheirFirstNul) {
    for (const ReportObjectClass& c : ReportObjectClasses()) {
        CComPtr<I> o = New(c);
        for (const StringMember& s : kStrings) {
            SCOPED_TRACE(std::string(c.coclass) + " " + s.name);
            const StringPut put = s.put;
            const StringGet get = s.get;
            CComBSTR withNul;
            // This BSTR is five characters long by its length prefix, with a NUL as the third. The
            // setter goes by the NUL and not by the length, so "Ab" is kept and "cd" is lost. A
            // CComBSTR made straight from the literal would already have stopped at the NUL.
            withNul.Attach(SysAllocStringLen(L"Ab\0cd", 5));
            EXPECT_EQ((o.p->*put)(withNul), S_OK);
            EXPECT_EQ(StringOf(o, s), L"Ab");
            CComBSTR empty(L"");
            EXPECT_EQ((o.p->*put)(empty), S_OK);
            EXPECT_EQ(StringOf(o, s), L"");
            EXPECT_EQ((o.p->*put)(nullptr), S_OK);
            EXPECT_EQ(StringOf(o, s), L"(null)");
            CComBSTR value(L"Value");
            EXPECT_EQ((o.p->*put)(value), S_OK);
            CComBSTR first, second;
            EXPECT_EQ((o.p->*get)(&first), S_OK);
            EXPECT_EQ((o.p->*get)(&second), S_OK);
            // Each caller frees what it was given. If two gets answered the same pointer, first
            // and second would free it twice; if the setter kept the caller's pointer, it would be
            // gone as soon as value is freed.
            EXPECT_NE(first.m_str, second.m_str);
            EXPECT_NE(first.m_str, value.m_str);
            // The held string itself handed back changes nothing.
            EXPECT_EQ((o.p->*put)(first), S_OK);
            EXPECT_EQ(StringOf(o, s), L"Value");
        }
    }
}

using ChildMaker = std::function<CComPtr<IUnknown>(I*)>;
// Describes a child object that its getter makes on demand. The element name is kept beside the
// member name because they differ for the format, which is saved as ObjectFormat. clsid is a
// reference and is bound to the global constants, which outlive the table.
struct LazyChild {
    const char* name;
    const wchar_t* element;
    REFCLSID clsid;
    std::function<HRESULT(I*, IUnknown**)> get;
    std::function<HRESULT(I*, IUnknown*)> put;
};
// The lambdas bring two differently typed properties to one IUnknown signature. Passing the out on
// with a cast works because a COM interface pointer can be used as an IUnknown pointer.
const LazyChild kLazyChildren[] = {
    {"Border", L"Border", CLSID_Border,
     [](I* o, IUnknown** out) { return o->get_Border(reinterpret_cast<ITVOBorder**>(out)); },
     [](I* o, IUnknown* v) {
         // Stays NULL when v is NULL, so the same lambda also hands a NULL to the setter, which is
         // how the test drops the child.
         CComPtr<ITVOBorder> b;
         if (v) v->QueryInterface(IID_ITVOBorder, reinterpret_cast<void**>(&b));
         return o->put_Border(b);
     }},
    {"Format", L"ObjectFormat", CLSID_ObjectFormat,
     [](I* o, IUnknown** out) { return o->get_Format(reinterpret_cast<ITVOObjectFormat**>(out)); },
     [](I* o, IUnknown* v) {
         // As for the border: a NULL v goes on to put_Format as NULL.
         CComPtr<ITVOObjectFormat> f;
         if (v) v->QueryInterface(IID_ITVOObjectFormat, reinterpret_cast<void**>(&f));
         return o->put_Format(f);
     }},
};

// Gets the child, which makes it if there is none yet. Tests that ask whether a child exists must
// therefore look at a save first.
CComPtr<IUnknown> Got(I* o, const LazyChild& child) {
    CComPtr<IUnknown> p;
    EXPECT_EQ(child.get(o, &p), S_OK);
    return p;
}

TEST_F(BaseTest, BorderAndFormatAreMadeOnFirstGetAndReplacedByAPut) {
    for (const ReportObjectClass& c : ReportObjectClasses()) {
        for (const LazyChild& child : kLazyChildren) {
            SCOPED_TRACE(std::string(c.coclass) + " " + child.name);
            CComPtr<I> o = New(c);
            // A NULL out is refused before anything is made.
            EXPECT_EQ(child.get(o, nullptr), E_POINTER);
            // The save has to come before the first successful get, which would make the child and
            // hide whether the refused call had done so.
            EXPECT_EQ(ChildType(Saved(o, PersistFlagOmitEmpty), child.element), L"(missing)");
            CComPtr<IUnknown> first = Got(o, child);
            ASSERT_TRUE(first);
            // The second get answers the child made by the first; otherwise a change made through
            // one pointer would be lost to the next reader.
            EXPECT_TRUE(SameObject(Got(o, child), first));
            CComPtr<IUnknown> other = Create<IUnknown>(child.clsid);
            EXPECT_EQ(child.put(o, other), S_OK);
            EXPECT_TRUE(SameObject(Got(o, child), other));
            // Putting NULL drops the child but does not forbid it: the next get makes another.
            EXPECT_EQ(child.put(o, nullptr), S_OK);
            CComPtr<IUnknown> fresh = Got(o, child);
            // first and other are still held here, so their addresses cannot be used again and a
            // new object is sure to differ from both.
            EXPECT_TRUE(fresh && !SameObject(fresh, other) && !SameObject(fresh, first));
        }
    }
}

TEST_F(BaseTest, AChildThatCannotBeMadeIsAnsweredWithItsCodeAlone) {
    for (const LazyChild& child : kLazyChildren) {
        SCOPED_TRACE(child.name);
        // From here on the class of this child cannot be created, so a get on an object without
        // the child has to fail.
        Revoke(child.clsid);
        for (const ReportObjectClass& c : ReportObjectClasses()) {
            CComPtr<I> o = New(c);
            SetErrorInfo(0, nullptr);
            // A raw pointer on purpose: 0x1 marks the out as untouched, and a smart pointer would
            // try to release it. The getter must not write to it when it fails, so a caller has to
            // go by the HRESULT.
            IUnknown* untouched = reinterpret_cast<IUnknown*>(0x1);
            const HRESULT hr = child.get(o, &untouched);
            EXPECT_TRUE(FAILED(hr)) << c.coclass;
            EXPECT_EQ(untouched, reinterpret_cast<IUnknown*>(0x1)) << c.coclass;
            CComPtr<IErrorInfo> info;
            EXPECT_NE(GetErrorInfo(0, &info), S_OK) << c.coclass;
            // Nothing is held, so the next get tries again; a compare fails the same way.
            IUnknown* again = nullptr;
            // The failure is not remembered as a result: the second get tries the creation again
            // and fails with the same code, where a getter that took the first try as done would
            // answer S_OK with NULL.
            EXPECT_EQ(child.get(o, &again), hr);
            VARIANT_BOOL equal = VARIANT_TRUE;
            // Equals fetches border and format through the getters of both objects, so a child
            // that cannot be made ends the compare with the creation's code instead of an answer
            // of unequal.
            EXPECT_EQ(o->Equals(New(c), &equal), hr) << c.coclass;
        }
    }
}

// Unlike border and format, a bookmark that was not put in reads as S_OK with NULL, so callers
// have to check the pointer as well as the result.
TEST_F(BaseTest, TheBookmarkIsHeldAndNeverMade) {
    for (const ReportObjectClass& c : ReportObjectClasses()) {
        CComPtr<I> o = New(c), other = New(c);
        EXPECT_TRUE(Equal<I>(o, other));
        EXPECT_EQ(o->put_ReportPartBookmark(nullptr), S_OK);
        CComPtr<ITVOReportPartBookmark> bookmark;
        EXPECT_EQ(o->get_ReportPartBookmark(&bookmark), S_OK);
        EXPECT_FALSE(bookmark);
        // Neither a compare nor a copy nor a save makes one.
        CComPtr<I> clone;
        ASSERT_EQ(o->Clone(VARIANT_TRUE, &clone), S_OK);
        EXPECT_EQ(clone->get_ReportPartBookmark(&bookmark), S_OK);
        EXPECT_FALSE(bookmark);
        // The empty type means that the element is written but holds no object; "(missing)" would
        // mean no element at all.
        EXPECT_EQ(ChildType(Saved(o), L"ReportPartBookmark"), L"") << c.coclass;
    }
}

// A compare reads border and object format through both sides' getters, so two new objects
// are equal and each holds both afterwards.
TEST_F(BaseTest, EqualsOfTwoNewObjectsLeavesBothWithBorderAndFormat) {
    for (const ReportObjectClass& c : ReportObjectClasses()) {
        CComPtr<I> a = New(c), b = New(c);
        EXPECT_TRUE(Equal<I>(a, b)) << c.coclass;
        // Both sides are checked because the compare changes both: it is not a pure read, and a
        // save without empty values has two elements more afterwards than before.
        for (I* o : {a.p, b.p}) {
            CComPtr<IXMLDOMElement> saved = Saved(o, PersistFlagOmitEmpty);
            EXPECT_EQ(ChildType(saved, L"Border"), L"VireoRuvozov.Border") << c.coclass;
            EXPECT_EQ(ChildType(saved, L"ObjectFormat"), L"VireoRuvozov.ObjectFormat") << c.coclass;
        }
        com_test::ExpectCompareRefusesNull(a, b);
    }
}

// One change to be made on a clone, and the text that names it in a failure.
struct Change {
    const char* what;
    std::function<void(I*)> apply;
};
// Each value has to differ from what ChangeBase sets; the name, for instance, is "Object1" there
// and differs here in letter case alone. Kind and bookmark have no row, as they are tested where
// classes meet and where a bookmark is set.
const Change kChanges[] = {
    {"section code", [](I* o) { o->put_SectionCode(8); }},
    {"section name", [](I* o) { o->put_SectionName(CComBSTR(L"Other")); }},
    {"top", [](I* o) { o->put_Top(1); }},
    {"left", [](I* o) { o->put_Left(1); }},
    {"width", [](I* o) { o->put_Width(1); }},
    {"height", [](I* o) { o->put_Height(1); }},
    {"name in another letter case", [](I* o) { o->put_Name(CComBSTR(L"OBJECT1")); }},
    {"border", [](I* o) { BorderOf(o)->put_LeftLineStyle(voLineStyleDashed); }},
    {"object format", [](I* o) { FormatOf(o)->put_EnableSuppress(VARIANT_TRUE); }},
    {"linked URI", [](I* o) { o->put_LinkedURI(CComBSTR(L"repository://parts/8")); }},
};

TEST_F(BaseTest, CompareTellsEachMemberApart) {
    for (const ReportObjectClass& c : ReportObjectClasses()) {
        CComPtr<I> source = New(c);
        ChangeBase(source);
        for (const Change& change : kChanges) {
            // A fresh clone for each row keeps the differences from adding up. It is deep because
            // the border and format rows write into the child, which a shallow clone would share
            // with the source.
            CComPtr<I> copy;
            ASSERT_EQ(source->Clone(VARIANT_TRUE, &copy), S_OK);
            // The clone is equal before the change, so the inequality after it comes from this one
            // member.
            EXPECT_TRUE(Equal<I>(copy, source));
            change.apply(copy);
            EXPECT_FALSE(Equal<I>(copy, source)) << c.coclass << ": " << change.what;
            EXPECT_FALSE(Equal<I>(source, copy)) << c.coclass << ": " << change.what;
        }
        // NULL and the empty string are the same to a compare.
        CComPtr<I> empty = New(c), null = New(c);
        // One object gets three empty strings while the other keeps its NULLs. Reading tells the
        // two apart, the compare does not, so equal objects may still answer different strings.
        for (const StringMember& s : kStrings) {
            const StringPut put = s.put;
            EXPECT_EQ((empty.p->*put)(CComBSTR(L"")), S_OK);
        }
        EXPECT_TRUE(Equal<I>(empty, null)) << c.coclass;
        EXPECT_TRUE(Equal<I>(null, empty)) << c.coclass;
    }
}

TEST_F(BaseTest, ShallowCopiesShareTheChildrenAndDeepCopiesCloneThem) {
    for (const ReportObjectClass& c : ReportObjectClasses()) {
        for (VARIANT_BOOL deep : {VARIANT_FALSE, VARIANT_TRUE}) {
            SCOPED_TRACE(std::string(c.coclass) + (deep ? " deep" : " shallow"));
            CComPtr<I> source = New(c);
            ChangeBase(source);
            // Gives the border a value of its own, so that equal borders after the copy mean
            // copied content and not two new borders that happen to match.
            EXPECT_EQ(BorderOf(source)->put_BorderColor(0x00FF00), S_OK);
            CComPtr<I> target = New(c);
            ASSERT_EQ(source->CopyTo(target, deep), S_OK);
            EXPECT_EQ(BaseValuesOf(target), BaseValuesOf(source));
            // Shallow, both objects hold the same border; deep, the target has its own. The
            // content is equal either way, as the next line checks.
            EXPECT_EQ(SameObject(BorderOf(target), BorderOf(source)), !deep);
            EXPECT_TRUE(Equal(BorderOf(target).p, BorderOf(source).p));
            EXPECT_TRUE(Equal<I>(target, source));

            // A source without border or format hands over none: the target makes a new one.
            CComPtr<I> bare = New(c);
            // Keeps the target's border alive for the comparison below. The copy from the bare
            // source takes it away, and the BorderOf after the copy makes the new one.
            CComPtr<ITVOBorder> held = BorderOf(target);
            ASSERT_EQ(bare->CopyTo(target, deep), S_OK);
            EXPECT_FALSE(SameObject(BorderOf(target), held));
            // The source still has no border after being copied. The copy hands over what is held
            // and does not go through the getter, which would have made one.
            EXPECT_EQ(ChildType(Saved(bare), L"Border"), L"");

            CComPtr<I> clone;
            ASSERT_EQ(source->Clone(deep, &clone), S_OK);
            EXPECT_FALSE(SameObject(clone, source));
            EXPECT_TRUE(Equal<I>(clone, source));
            EXPECT_EQ(SameObject(FormatOf(clone), FormatOf(source)), !deep);
            // Onto itself nothing is copied.
            EXPECT_EQ(source->CopyTo(source, deep), S_OK);
            EXPECT_EQ(source->CopyTo(nullptr, deep), E_POINTER);
            EXPECT_EQ(source->Clone(deep, nullptr), E_POINTER);
        }
    }
}

// The setter's rule is for callers: a copy carries the code as it is held, so that a copy of an
// object holding a negative code (loaded, or -70000 set) equals it.
TEST_F(BaseTest, CopiesCarryTheSectionCodeAsHeld) {
    for (const ReportObjectClass& c : ReportObjectClasses()) {
        SCOPED_TRACE(c.coclass);
        // Three ways to hold a negative code: loaded over DOM, loaded over SAX, and set to -70000,
        // which the setter turns into -4464. A load stores the code without the setter's shift, so
        // -1 stays -1.
        CComPtr<I> loadedDom = New(c), loadedSax = New(c), set = New(c);
        ASSERT_EQ(LoadFromText(loadedDom, L"<Root><SectionCode>-1</SectionCode></Root>"), S_OK);
        ASSERT_EQ(SaxLoad(SaxDocument(c.className, L"<SectionCode>-3</SectionCode>"), loadedSax), S_OK);
        EXPECT_EQ(set->put_SectionCode(-70000), S_OK);
        const struct {
            I* source;
            LONG code;
        } sources[] = {{loadedDom, -1}, {loadedSax, -3}, {set, -4464}};
        for (const auto& s : sources) {
            EXPECT_EQ(BaseValuesOf(s.source).sectionCode, s.code);
            for (VARIANT_BOOL deep : {VARIANT_FALSE, VARIANT_TRUE}) {
                CComPtr<I> clone;
                ASSERT_EQ(s.source->Clone(deep, &clone), S_OK);
                // A copy that went through put_SectionCode would shift again: -1 would become
                // 65535 and -4464 would become 61072, and the clone would no longer equal its
                // source.
                EXPECT_EQ(BaseValuesOf(clone).sectionCode, s.code);
                EXPECT_TRUE(Equal<I>(clone, s.source));
            }
            // Onto an object of every other class as well.
            for (const ReportObjectClass& other : ReportObjectClasses()) {
                CComPtr<I> target = New(other);
                // Some pairs of classes refuse the copy, and those are passed over here. Which
                // pairs they are is settled in ClassesMeetOnlyWhereTheirCopiesAndComparesAllowIt.
                if (SUCCEEDED(s.source->CopyTo(target, VARIANT_TRUE))) {
                    EXPECT_EQ(BaseValuesOf(target).sectionCode, s.code) << other.coclass;
                }
            }
        }
    }
}

// ---------------------------------------------------------------- DOM path

TEST_F(BaseTest, DomSaveWritesTheTwelveMembersFirstInOrder) {
    for (const ReportObjectClass& c : ReportObjectClasses()) {
        SCOPED_TRACE(c.coclass);
        CComPtr<I> o = New(c);
        CComPtr<IXMLDOMElement> bare = Saved(o);
        EXPECT_EQ(VersionOf(bare), L"2");
        // The shared members come first and those of the class follow, in the order of its table
        // row. The names are compared as a list, so a changed order fails as well as a missing
        // element.
        std::vector<std::wstring> expected = BaseElements();
        for (const wchar_t* own : c.ownElements) expected.push_back(own);
        EXPECT_EQ(ChildNames(bare), expected) << Narrow(XmlOf(bare));
        // A NULL string is still written, marked as nil, so that a load can tell it from an empty
        // one.
        for (const wchar_t* name : {L"SectionName", L"ObjectName", L"LinkedURI"})
            EXPECT_EQ(ChildText(bare, name), L"(nil)") << Narrow(name);
        for (const wchar_t* name : {L"Border", L"ObjectFormat", L"ReportPartBookmark"})
            EXPECT_EQ(ChildType(bare, name), L"") << Narrow(name);

        ChangeBase(o);
        EXPECT_EQ(o->put_SectionCode(-70000), S_OK);
        // Called for its effect: the get makes a border if there is none, so that the element
        // below carries a type.
        BorderOf(o);
        CComPtr<IXMLDOMElement> full = Saved(o);
        EXPECT_EQ(ChildNames(full), expected);
        const struct {
            const wchar_t* element;
            std::wstring text;
        } texts[] = {{L"SectionCode", L"-4464"}, {L"SectionName", L"DetailSection1"}, {L"Top", L"240"},
                     {L"Left", L"120"},         {L"Width", L"1000"},                {L"Height", L"300"},
                     {L"ObjectName", L"Object1"}, {L"LinkedURI", L"repository://parts/7"}};
        // The section code appears as -4464, the value held after the setter's shift of -70000,
        // with its sign.
        for (const auto& t : texts) EXPECT_EQ(ChildText(full, t.element), t.text) << Narrow(t.element);
        EXPECT_EQ(ChildType(full, L"Border"), L"VireoRuvozov.Border");

        // Without empty values: no NULL string, no missing child.
        CComPtr<IXMLDOMElement> omitted = Saved(New(c), PersistFlagOmitEmpty);
        // The numbers stay even when they are 0: leaving out empty values concerns NULL strings,
        // missing children and a kind without a tag.
        std::vector<std::wstring> kept = {L"SectionCode", L"Top", L"Left", L"Width", L"Height", L"Kind"};
        std::vector<std::wstring> names = ChildNames(omitted);
        // Cuts off the elements of the class itself, so that just the shared ones are compared.
        // The smaller of the two sizes is taken because resize would pad a shorter list with empty
        // names; a list of five stays at five and fails the compare.
        names.resize(std::min(names.size(), kept.size()));
        EXPECT_EQ(names, kept) << Narrow(XmlOf(omitted));
    }
}

TEST_F(BaseTest, DomSaveWritesTheKindAsItsTag) {
    // Indexed by the number of the kind, so the order is part of the test: entry 3 is the tag of
    // kind 3. A new kind needs its tag at its own number, and the 14 used as limit and as first
    // number without a tag below has to move with it.
    const wchar_t* kTags[] = {L"Invalid",   L"Field",     L"Text",     L"Line",    L"Box",
                              L"Subreport", L"Picture",   L"Chart",    L"Crosstab", L"BlobField",
                              L"Map",       L"OlapGrid",  L"FieldHeading", L"Flash"};
    for (const ReportObjectClass& c : ReportObjectClasses())
        EXPECT_EQ(ChildText(Saved(New(c)), L"Kind"), kTags[c.kind]) << c.coclass;
    // Every tag, and a kind without one, through the class that stores any kind.
    CComPtr<I> plain = Create<I>(CLSID_ReportObject);
    // Runs over 0 to 13, one pass for each entry of the table.
    for (LONG kind = 0; kind < 14; ++kind) {
        EXPECT_EQ(plain->put_Kind(VoReportObjectKindEnum(kind)), S_OK);
        EXPECT_EQ(ChildText(Saved(plain), L"Kind"), kTags[kind]);
    }
    // 14 is the first number past the table. It is stored, but there is no tag to write for it, so
    // the element is nil, or left out when empty values are.
    EXPECT_EQ(plain->put_Kind(VoReportObjectKindEnum(14)), S_OK);
    EXPECT_EQ(ChildText(Saved(plain), L"Kind"), L"(nil)");
    EXPECT_EQ(ChildText(Saved(plain, PersistFlagOmitEmpty), L"Kind"), L"(missing)");
}

// A DOM load sets every member: what is missing becomes 0, an empty string or no child.
TEST_F(BaseTest, DomLoadSetsEveryMemberAndMissingOnesToEmpty) {
    for (const ReportObjectClass& c : ReportObjectClasses()) {
        SCOPED_TRACE(c.coclass);
        CComPtr<I> o = New(c);
        // Fills the members first, so that the load has something to clear; on a new object, zeros
        // and a missing border would prove little.
        ChangeBase(o);
        CComPtr<ITVOBorder> border = BorderOf(o);
        ASSERT_EQ(LoadFromText(o, L"<Root><Top>5</Top><ObjectName>N</ObjectName></Root>"), S_OK);
        BaseValues expected;
        // The kind is expected to be the class's own although the document has no Kind element.
        expected.kind = c.kind;
        expected.top = 5;
        expected.name = L"N";
        expected.sectionName = expected.linkedUri = L"";
        EXPECT_EQ(BaseValuesOf(o), expected);
        CComPtr<IXMLDOMElement> saved = Saved(o);
        // Looked up in the save before BorderOf is called, which would make a border. The held
        // pointer then proves that the one made afterwards is not the old one.
        EXPECT_EQ(ChildType(saved, L"Border"), L"");
        EXPECT_FALSE(SameObject(BorderOf(o), border));

        // A nil string loads as NULL; a child of another class is not kept.
        ASSERT_EQ(LoadFromText(o, L"<Root xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
                                  L"<SectionName xsi:nil=\"true\"/>"
                                  L"<Border xsi:type=\"VireoRuvozov.ObjectFormat\"/></Root>"),
                  S_OK);
        // A nil element gives NULL, where the absent element above gave an empty string. The
        // border of the wrong type is dropped without failing the load, so a caller is not told
        // about it.
        EXPECT_EQ(BaseValuesOf(o).sectionName, L"(null)");
        EXPECT_EQ(ChildType(Saved(o), L"Border"), L"");

        // A number that does not convert fails the load.
        EXPECT_TRUE(FAILED(LoadFromText(o, L"<Root><Left>twelve</Left></Root>")));
    }
}

TEST_F(BaseTest, DomRoundTripKeepsEveryMember) {
    for (const ReportObjectClass& c : ReportObjectClasses()) {
        SCOPED_TRACE(c.coclass);
        CComPtr<I> source = New(c);
        ChangeBase(source);
        // A changed value in each child shows that the children's content travels too, and not
        // just their presence.
        EXPECT_EQ(BorderOf(source)->put_TopLineStyle(voLineStyleDotted), S_OK);
        EXPECT_EQ(FormatOf(source)->put_EnableKeepTogether(VARIANT_TRUE), S_OK);
        CComPtr<I> loaded = New(c);
        ASSERT_EQ(DomRoundTrip(source, loaded), S_OK);
        EXPECT_EQ(BaseValuesOf(loaded), BaseValuesOf(source));
        // The loaded object has to own a border of its own; the compare after it checks that the
        // content is the same.
        EXPECT_FALSE(SameObject(BorderOf(loaded), BorderOf(source)));
        EXPECT_TRUE(Equal<I>(loaded, source));
    }
}

// ---------------------------------------------------------------- SAX path

TEST_F(BaseTest, SaxWritesTheTwelveMembersFirstInOrderAndReadsThemBack) {
    for (const ReportObjectClass& c : ReportObjectClasses()) {
        SCOPED_TRACE(c.coclass);
        CComPtr<I> source = New(c);
        ChangeBase(source);
        // Stored as -4464 and written so. The reader has to take it as it is, since a second shift
        // would give 61072 and the values below would differ.
        EXPECT_EQ(source->put_SectionCode(-70000), S_OK);
        EXPECT_EQ(BorderOf(source)->put_BottomLineStyle(voLineStyleDouble), S_OK);
        const std::wstring xml = SaxSave(source);
        std::vector<std::wstring> expected = BaseElements();
        for (const wchar_t* own : c.ownElements) expected.push_back(own);
        // The same expected list as for the DOM save, so the two paths write the same elements in
        // the same order.
        EXPECT_EQ(SaxTopLevelNames(xml), expected) << Narrow(xml);
        CComPtr<I> loaded = New(c);
        ASSERT_EQ(SaxLoad(xml, loaded), S_OK) << Narrow(xml);
        EXPECT_EQ(BaseValuesOf(loaded), BaseValuesOf(source));
        EXPECT_TRUE(Equal<I>(loaded, source));
        // The border that the reader built is a new object, although equal to the one saved.
        EXPECT_FALSE(SameObject(BorderOf(loaded), BorderOf(source)));
    }
}

// The SAX path sets only what arrives; a kind's tag that no kind has keeps the kind.
TEST_F(BaseTest, SaxLoadKeepsWhatDoesNotArrive) {
    for (const ReportObjectClass& c : ReportObjectClasses()) {
        SCOPED_TRACE(c.coclass);
        CComPtr<I> o = New(c);
        ChangeBase(o);
        // Held to show that a load without a Border element leaves the very same object in place,
        // where a DOM load would drop it.
        CComPtr<ITVOBorder> border = BorderOf(o);
        const BaseValues before = BaseValuesOf(o);
        // The unknown tag does not fail the load, so S_OK does not mean that every element was
        // taken.
        ASSERT_EQ(SaxLoad(SaxDocument(c.className, L"<Top>5</Top><Kind>NoSuchKind</Kind>"), o), S_OK);
        // Everything as before except the one value that arrived.
        BaseValues expected = before;
        expected.top = 5;
        EXPECT_EQ(BaseValuesOf(o), expected);
        EXPECT_TRUE(SameObject(BorderOf(o), border));
    }
}

// Saved along one path, loaded along the other, and back.
TEST_F(BaseTest, BothPathsMeet) {
    for (const ReportObjectClass& c : ReportObjectClasses()) {
        SCOPED_TRACE(c.coclass);
        CComPtr<I> source = New(c);
        ChangeBase(source, L"Across");
        EXPECT_EQ(FormatOf(source)->put_HorizontalAlignment(voAlignmentRight), S_OK);
        // The chain is source, over DOM to viaDom, over SAX to viaSax, and over DOM again to back.
        // Each step reads what the step before it produced, so a value that one path writes and
        // the other cannot read is lost along the way.
        CComPtr<I> viaDom = New(c), viaSax = New(c), back = New(c);
        ASSERT_EQ(DomRoundTrip(source, viaDom), S_OK);
        ASSERT_EQ(SaxRoundTrip(viaDom, viaSax), S_OK);
        ASSERT_EQ(DomRoundTrip(viaSax, back), S_OK);
        for (I* o : {viaDom.p, viaSax.p, back.p}) EXPECT_TRUE(Equal<I>(o, source));
        // Stricter than the compare above, which takes NULL and the empty string as the same: the
        // two texts must match in every character.
        EXPECT_EQ(SaxSave(back), SaxSave(source));
    }
}

// ---------------------------------------------------------------- allocation failures

// A getter whose copy cannot be made answers E_OUTOFMEMORY, not S_OK with NULL; a setter
// whose copy cannot be made answers the same and keeps the string it held.
TEST_F(BaseTest, StringCopiesThatCannotBeMadeAnswerOutOfMemory) {
#ifdef KO_UNDER_ASAN
    GTEST_SKIP() << "the sanitizer's allocator does not answer NULL";
#else
    // 16 << 20 is 16777216 characters, at four bytes each 67108864 bytes. A shorter text might
    // still be served from the room the cap leaves, and the calls would then succeed.
    const UINT kLength = 16u << 20;  // 64 MB of text, above the headroom of the cap
    CComBSTR big;
    big.Attach(SysAllocStringLen(nullptr, kLength));
    ASSERT_TRUE(big);
    // SysAllocStringLen with a NULL source leaves the characters unset. They are filled because
    // the setter stops at the first NUL, and a stray zero would make the copy too short to fail.
    for (UINT i = 0; i < kLength; ++i) big.m_str[i] = L'x';
    CComPtr<I> o = New(ReportObjectClasses().front());
    for (const StringMember& s : kStrings) {
        const StringPut put = s.put;
        const StringGet get = s.get;
        // Done before the cap, so the object holds the long string; the getter then needs as much
        // memory again for its copy.
        ASSERT_EQ((o.p->*put)(big), S_OK);
        HRESULT getHr = S_OK, putHr = S_OK;
        // Not NULL to begin with, so the check below proves that the getter cleared the out. It is
        // a raw BSTR because 0x1 must not be freed.
        BSTR got = reinterpret_cast<BSTR>(0x1);
        CComBSTR other(L"Other");
        // The two calls run under the cap and their results are just stored. The checks wait until
        // it is lifted, as building a failure message needs memory itself.
        WithAddressSpaceCapped([&] {
            getHr = (o.p->*get)(&got);
            // Starts at the second character, so this text is one character shorter than the one
            // held: a length of 16777215 at the end would mean that the setter had replaced it. It
            // has no length prefix of its own, which serves here because the setter reads up to
            // the NUL.
            putHr = (o.p->*put)(big.m_str + 1);
        });
        EXPECT_EQ(getHr, E_OUTOFMEMORY) << s.name;
        EXPECT_EQ(got, nullptr) << s.name;
        EXPECT_EQ(putHr, E_OUTOFMEMORY) << s.name;
        CComBSTR kept;
        EXPECT_EQ((o.p->*get)(&kept), S_OK);
        EXPECT_EQ(kept.Length(), kLength) << s.name;
        // Lets go of the long copy before the next string takes one.
        EXPECT_EQ((o.p->*put)(nullptr), S_OK);
    }
#endif
}

}  // namespace
}  // namespace reportobjects_test

namespace reportobjects_test {
namespace {

// Only the plain object copies onto and compares with any report object; a typed one takes
// part only with another of its class (the text object: with any object that answers its
// interface, so a field heading too), and refuses any other target untouched.
TEST_F(BaseTest, ClassesMeetOnlyWhereTheirCopiesAndComparesAllowIt) {
    for (const ReportObjectClass& from : ReportObjectClasses()) {
        for (const ReportObjectClass& to : ReportObjectClasses()) {
            SCOPED_TRACE(std::string(from.coclass) + " onto " + to.coclass);
            CComPtr<I> source = New(from), target = New(to);
            ChangeBase(source, L"Source");
            // Compares the pointers, not the CLSIDs behind them; from and to walk the same table,
            // so the same row has the same pointer.
            const bool sameClass = from.clsid == to.clsid;
            const bool textTarget = std::string(from.coclass) == "TextObject" &&
                                    std::find(to.iids.begin(), to.iids.end(), IID_ITVOTextObject) != to.iids.end();
            // The source decides, so the rule is not symmetric: the plain object, known by
            // kindStored, copies onto a line, but a line does not copy onto the plain object.
            const bool meets = sameClass || from.kindStored || textTarget;
            // The whole state as text, taken before the copy, so that a refused copy that had
            // written some members first would show.
            const std::wstring before = XmlOf(Saved(target));
            const HRESULT hr = source->CopyTo(target, VARIANT_TRUE);
            if (meets) {
                EXPECT_EQ(hr, S_OK);
                BaseValues expected = BaseValuesOf(source);
                // The kind crosses over just where the target stores one. A plain object copied
                // onto a line leaves a line, with the other shared members taken from the source.
                expected.kind = to.kindStored ? from.kind : to.kind;
                EXPECT_EQ(BaseValuesOf(target), expected);
            } else {
                EXPECT_EQ(hr, E_NOINTERFACE);
                EXPECT_EQ(XmlOf(Saved(target)), before);
            }
            // New objects of two classes are never equal: the kinds, or the classes, differ.
            EXPECT_EQ(Equal<I>(New(from), New(to)), sameClass);
            // The generic face asks the other object for the shared interface.
            CComPtr<ITVOObject> a, b, fresh;
            // The source already has changed values, so the compare further down uses a new object
            // of its class instead; otherwise even two objects of one class would be unequal.
            ASSERT_EQ(source->QueryInterface(IID_ITVOObject, reinterpret_cast<void**>(&a)), S_OK);
            ASSERT_EQ(New(to)->QueryInterface(IID_ITVOObject, reinterpret_cast<void**>(&b)), S_OK);
            ASSERT_EQ(New(from)->QueryInterface(IID_ITVOObject, reinterpret_cast<void**>(&fresh)), S_OK);
            // Through the generic interface the copy is allowed and refused for the same pairs as
            // through the typed one.
            EXPECT_EQ(a->CopyTo(b, VARIANT_FALSE), meets ? S_OK : E_NOINTERFACE);
            CComPtr<ITVOObject> other;
            // Another new object, because the copy just made may have changed the one behind b.
            ASSERT_EQ(New(to)->QueryInterface(IID_ITVOObject, reinterpret_cast<void**>(&other)), S_OK);
            VARIANT_BOOL equal = VARIANT_TRUE;
            // Objects of two classes are not an error to a compare: it answers S_OK and says
            // unequal, where the copy answers E_NOINTERFACE.
            EXPECT_EQ(fresh->Equals(other, &equal), S_OK);
            EXPECT_EQ(equal == VARIANT_TRUE, sameClass);
        }
    }
}

// A class whose put_Kind ignores its value drops a loaded kind of another class on both paths,
// so that it never answers another class's kind and a clone equals it.
TEST_F(BaseTest, ATypedObjectKeepsItsKindWhateverIsLoaded) {
    const wchar_t* kTags[] = {L"Invalid",   L"Field",    L"Text",     L"Line",     L"Box",
                              L"Subreport", L"Picture",  L"Chart",    L"Crosstab", L"BlobField",
                              L"Map",       L"OlapGrid", L"FieldHeading", L"Flash"};
    for (const ReportObjectClass& c : ReportObjectClasses()) {
        // The class that stores its kind takes a loaded one, so the rule does not hold for it.
        if (c.kindStored) continue;
        for (const wchar_t* tag : kTags) {
            SCOPED_TRACE(std::string(c.coclass) + " " + Narrow(tag));
            const std::wstring kind = std::wstring(L"<Kind>") + tag + L"</Kind>";
            CComPtr<I> dom = New(c), sax = New(c);
            // The name stands after the kind in the document. That it arrives shows that the
            // dropped kind did not end the load.
            ASSERT_EQ(LoadFromText(dom, L"<Root>" + kind + L"<ObjectName>N</ObjectName></Root>"), S_OK);
            ASSERT_EQ(SaxLoad(SaxDocument(c.className, kind + L"<ObjectName>N</ObjectName>"), sax), S_OK);
            for (I* o : {dom.p, sax.p}) {
                EXPECT_EQ(BaseValuesOf(o).kind, c.kind);
                EXPECT_EQ(BaseValuesOf(o).name, L"N");
                // The next save writes the class's own tag, so a foreign kind does not survive a
                // load and a save either.
                EXPECT_EQ(ChildText(Saved(o), L"Kind"), kTags[c.kind]);
                CComPtr<I> clone;
                ASSERT_EQ(o->Clone(VARIANT_TRUE, &clone), S_OK);
                EXPECT_TRUE(Equal<I>(clone, o));
            }
        }
    }
}

}  // namespace
}  // namespace reportobjects_test

namespace reportobjects_test {
namespace {

// The type library's DISPIDs reach each class's members, the reserved ones included.
TEST_F(BaseTest, DispatchNamesAndIdsOfTheReportObjectInterfaces) {
    // The classes share the numbers 1 to 14 for the common members and use the higher ones for
    // their own, so 51 is LineThickness on a line and FontColor on the simple text object.
    const struct {
        const CLSID* clsid;
        const wchar_t* name;
        DISPID id;
    } kCases[] = {
        {&CLSID_ReportObject, L"SectionCode", 1},        {&CLSID_ReportObject, L"Kind", 2},
        {&CLSID_ReportObject, L"Name", 3},               {&CLSID_ReportObject, L"Format", 4},
        {&CLSID_ReportObject, L"Border", 5},             {&CLSID_ReportObject, L"Left", 6},
        {&CLSID_ReportObject, L"Top", 7},                {&CLSID_ReportObject, L"Width", 8},
        {&CLSID_ReportObject, L"Height", 9},             {&CLSID_ReportObject, L"SectionName", 12},
        {&CLSID_ReportObject, L"LinkedURI", 13},         {&CLSID_ReportObject, L"ReportPartBookmark", 14},
        {&CLSID_ReportObject, L"Clone", 1001},           {&CLSID_ReportObject, L"ClassName", 1004},
        {&CLSID_ReportObject, L"reserved9", 0x6002001C}, {&CLSID_FlashObject, L"reserved0", 0x60020025},
        {&CLSID_LineObject, L"LineThickness", 51},       {&CLSID_LineObject, L"EnableExtendToBottomOfSection", 52},
        {&CLSID_LineObject, L"LineStyle", 53},           {&CLSID_LineObject, L"LineColor", 54},
        {&CLSID_LineObject, L"EndSectionName", 55},      {&CLSID_LineObject, L"Right", 56},
        {&CLSID_LineObject, L"Bottom", 57},              {&CLSID_LineObject, L"reserved19", 0x6003000E},
        {&CLSID_BoxObject, L"reserved10", 0x60030017},   {&CLSID_BoxObject, L"FillColor", 81},
        {&CLSID_BoxObject, L"CornerEllipseHeight", 82},  {&CLSID_BoxObject, L"CornerEllipseWidth", 83},
        {&CLSID_SimpleTextObject, L"FontColor", 51},     {&CLSID_SimpleTextObject, L"Text", 52},
        {&CLSID_MapObject, L"Kind", 2},                  {&CLSID_OlapGridObject, L"LinkedURI", 13},
    };
    for (const auto& k : kCases) {
        CComPtr<IDispatch> d = Create<IDispatch>(*k.clsid);
        ASSERT_TRUE(d);
        // Preset to a number that no row expects, so a lookup that wrote nothing cannot pass.
        DISPID id = -999;
        LPOLESTR names[] = {const_cast<LPOLESTR>(k.name)};
        EXPECT_EQ(d->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK) << Narrow(k.name);
        EXPECT_EQ(id, k.id) << Narrow(k.name);
    }
    // A put through the dispatch face reaches the member: the box's fill is its border's.
    CComPtr<IDispatch> d = Create<IDispatch>(CLSID_BoxObject);
    CComVariant fill(LONG(0x00112233));
    // A property put has to name its single argument DISPID_PROPERTYPUT. That is why the
    // parameters below count one argument and one named argument, and both pointers must stay
    // valid during the call.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{&fill, &named, 1, 1};
    // 81 is the id found for FillColor in the table above, and the LONG in the variant has to
    // arrive as the colour type of the setter.
    ASSERT_EQ(d->Invoke(81, IID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr), S_OK);
    CComPtr<ITVOReportObject> box;
    ASSERT_EQ(d->QueryInterface(IID_ITVOReportObject, reinterpret_cast<void**>(&box)), S_OK);
    OLE_COLOR back = 0;
    // Read back through the border and not through the box, so the value must have travelled on to
    // where the fill is kept.
    EXPECT_EQ(BorderOf(box)->get_BackgroundColor(&back), S_OK);
    EXPECT_EQ(back, 0x00112233u);
}

}  // namespace
}  // namespace reportobjects_test

namespace reportobjects_test {
namespace {

// A bookmark set on an object is copied (deep: a clone; shallow: the same one), compared and
// persisted on both paths; a load that finds none, or one of another class, leaves none.
TEST_F(BaseTest, ABookmarkSetIsCopiedComparedAndPersisted) {
    for (const ReportObjectClass& c : ReportObjectClasses()) {
        SCOPED_TRACE(c.coclass);
        CComPtr<I> source = New(c);
        ChangeBase(source);
        CComPtr<ITVOReportPartBookmark> bookmark = NewBookmark(L"reports/sales", L"Chart1");
        EXPECT_EQ(source->put_ReportPartBookmark(bookmark), S_OK);
        EXPECT_TRUE(SameObject(BookmarkOf(source), bookmark));
        for (VARIANT_BOOL deep : {VARIANT_FALSE, VARIANT_TRUE}) {
            CComPtr<I> copy = New(c);
            ASSERT_EQ(source->CopyTo(copy, deep), S_OK);
            // Shallow, the copy answers the same bookmark; deep, another object, which the next
            // line makes sure is not NULL.
            EXPECT_EQ(SameObject(BookmarkOf(copy), bookmark), !deep);
            EXPECT_TRUE(BookmarkOf(copy));
            EXPECT_TRUE(Equal<I>(copy, source));
        }
        // Another bookmark, or none, tells two objects apart.
        CComPtr<I> other;
        ASSERT_EQ(source->Clone(VARIANT_TRUE, &other), S_OK);
        // Both bookmarks start from the same first argument and differ in the second alone, so the
        // compare has to look inside them.
        EXPECT_EQ(other->put_ReportPartBookmark(NewBookmark(L"reports/sales", L"Chart2")), S_OK);
        EXPECT_FALSE(Equal<I>(other, source));
        EXPECT_EQ(other->put_ReportPartBookmark(nullptr), S_OK);
        // One side has a bookmark and the other has none. Both orders are asked, because the NULL
        // is once on the side that compares and once on the side compared with.
        EXPECT_FALSE(Equal<I>(other, source));
        EXPECT_FALSE(Equal<I>(source, other));

        CComPtr<IXMLDOMElement> saved = Saved(source);
        EXPECT_EQ(ChildType(saved, L"ReportPartBookmark"), L"VireoRuvozov.ReportPartBookmark");
        CComPtr<I> dom = New(c), sax = New(c), across = New(c);
        ASSERT_EQ(DomRoundTrip(source, dom), S_OK);
        ASSERT_EQ(SaxRoundTrip(source, sax), S_OK);
        ASSERT_EQ(SaxRoundTrip(dom, across), S_OK);
        for (I* o : {dom.p, sax.p, across.p}) {
            // There must be a bookmark and it must not be the source's own: a load builds a new
            // one, and the compare checks its content.
            EXPECT_TRUE(BookmarkOf(o) && !SameObject(BookmarkOf(o), bookmark));
            EXPECT_TRUE(Equal<I>(o, source));
        }
        // The element is there but names another class. The load succeeds, and the bookmark that
        // this object got from the round trip is gone.
        ASSERT_EQ(LoadFromText(dom, L"<Root xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
                                    L"<ReportPartBookmark xsi:type=\"VireoRuvozov.Border\"/></Root>"),
                  S_OK);
        EXPECT_FALSE(BookmarkOf(dom));
        // Puts a bookmark back first, so that the empty document has one to clear.
        ASSERT_EQ(DomRoundTrip(source, dom), S_OK);
        ASSERT_EQ(LoadFromText(dom, L"<Root/>"), S_OK);
        EXPECT_FALSE(BookmarkOf(dom));
    }
}

}  // namespace
}  // namespace reportobjects_test

namespace reportobjects_test {
namespace {

// The help strings the type library gives the members, as a browser reads them.
TEST_F(BaseTest, TheTypeLibraryDescribesTheMembers) {
    // The seven drawing members are shared by line and box, so the rows ask for 51 to 53 on the
    // line and for 54 to 57 on the box. As 51 on the simple text object is another member, a help
    // string is tied to class and id together.
    const struct {
        const CLSID* clsid;
        DISPID id;
        const wchar_t* help;
    } kCases[] = {
        {&CLSID_ReportObject, 1, L"property SectionCode - obsolete"},
        {&CLSID_ReportObject, 2, L"The kind of report object."},
        {&CLSID_ReportObject, 5, L"The Border object defines the color and the line styles of a report object's border."},
        {&CLSID_ReportObject, 13, L"Linked repository URI."},
        {&CLSID_ReportObject, 14, L"Linked report part."},
        {&CLSID_LineObject, 51, L"Line thickness"},
        {&CLSID_LineObject, 52, L"True if extend to bottom of section."},
        {&CLSID_LineObject, 53, L"The style of the border's line."},
        {&CLSID_BoxObject, 54, L"The color of the border's line."},
        {&CLSID_BoxObject, 55, L"The section name in which drawing object ends."},
        {&CLSID_BoxObject, 56, L"Right position"},
        {&CLSID_BoxObject, 57, L"Bottom position"},
        {&CLSID_BoxObject, 81, L"The Color to fill the box."},
        {&CLSID_BoxObject, 82, L"Corner ellipse height"},
        {&CLSID_BoxObject, 83, L"Corner ellipse width"},
        {&CLSID_SimpleTextObject, 51, L"property FontColor"},
        {&CLSID_SimpleTextObject, 52, L"property Text"},
    };
    for (const auto& k : kCases) {
        CComPtr<IDispatch> d = Create<IDispatch>(*k.clsid);
        ASSERT_TRUE(d);
        CComPtr<ITypeInfo> info;
        ASSERT_EQ(d->GetTypeInfo(0, 0, &info), S_OK);
        CComBSTR help;
        // The outs for name, help context and help file are NULL, so just the help string is
        // fetched, and it belongs to the caller, who frees it through the CComBSTR.
        EXPECT_EQ(info->GetDocumentation(k.id, nullptr, &help, nullptr, nullptr), S_OK) << k.id;
        EXPECT_EQ(Text(help), k.help) << k.id;
    }
}

}  // namespace
}  // namespace reportobjects_test
