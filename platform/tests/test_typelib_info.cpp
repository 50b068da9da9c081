// The generated type information read back through ITypeLib and ITypeInfo: library attributes,
// type kinds and flags, members with their DISPIDs, parameters and defaults, help strings, base
// interfaces and the interfaces of classes.
#include <gtest/gtest.h>

#include <string>

#include "tltest.h"
#include "typelib_test_support.h"

namespace {

// Reads the test library's type information back and compares it with tables of expected values.
// The fixture loads the library anew for each test, and the tests go from there to types, then to
// members, and through HREFTYPE handles to other types. Type infos are counted references that the
// test releases, while attribute and description structures go back to the object that returned
// them, before that object is released. Strings are received in Bstr, which frees them at the end
// of its scope and shows a null string as a marker text, so an absent help string differs from an
// empty one.
struct Bstr {
    BSTR b = nullptr;
    ~Bstr() { SysFreeString(b); }
    std::wstring str() const { return b ? std::wstring(b) : std::wstring(L"<null>"); }
};

class TypeInfo : public ::testing::Test {
protected:
    // A fatal failure here skips the test body, so the tests may use lib without checking it.
    void SetUp() override { ASSERT_EQ(LoadRegTypeLib(LIBID_TabulonTypeLibTest, 1, 0, 0x409, &lib), S_OK); }
    // This runs even when loading failed, hence the null check.
    void TearDown() override {
        if (lib) lib->Release();
    }
    // Returns a reference that the caller must release. A failed lookup is recorded without
    // stopping the test and yields null, so callers assert on the result before using it.
    ITypeInfo* info_of(const GUID& g) {
        ITypeInfo* info = nullptr;
        EXPECT_EQ(lib->GetTypeInfoOfGuid(g, &info), S_OK);
        return info;
    }
    ITypeLib* lib = nullptr;
};

TEST_F(TypeInfo, LibraryAttributesAndDocumentation) {
    TLIBATTR* a = nullptr;
    ASSERT_EQ(lib->GetLibAttr(&a), S_OK);
    EXPECT_EQ(a->guid, LIBID_TabulonTypeLibTest);
    EXPECT_EQ(a->wMajorVerNum, 1);
    // The fixture asked for 1.0 and got 1.2: the minor version in a request is a lower bound.
    EXPECT_EQ(a->wMinorVerNum, 2);
    EXPECT_EQ(a->lcid, 0x409u);
    EXPECT_EQ(a->syskind, SYS_WIN64);
    lib->ReleaseTLibAttr(a);
    Bstr name, doc;
    // Index -1 stands for the library itself, and a null pointer marks an output that is not
    // wanted.
    ASSERT_EQ(lib->GetDocumentation(-1, &name.b, &doc.b, nullptr, nullptr), S_OK);
    EXPECT_EQ(name.str(), L"TabulonTypeLibTest");
    EXPECT_EQ(doc.str(), L"Tabulon Type Library Test 1.2");
    EXPECT_EQ(lib->GetTypeInfoCount(), 9u);
    Bstr third;
    ASSERT_EQ(lib->GetDocumentation(2, &third.b, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(third.str(), L"ITlShape");
    // Valid indexes run from 0 to 8, so 9 is the first one past the end.
    EXPECT_EQ(lib->GetDocumentation(9, &third.b, nullptr, nullptr, nullptr), TYPE_E_ELEMENTNOTFOUND);
}

TEST_F(TypeInfo, VersionsAreMatchedByMajorAndLowestMinor) {
    // The major version must match exactly and the minor one may be at most the library's own 2.
    // So 1.0 and 1.2 succeed, while 1.3 asks for too much and 2.0 and 0.0 miss the major version.
    struct Case {
        WORD major, minor;
        HRESULT hr;
    } cases[] = {{1, 0, S_OK}, {1, 2, S_OK}, {1, 3, TYPE_E_LIBNOTREGISTERED}, {2, 0, TYPE_E_LIBNOTREGISTERED},
                 {0, 0, TYPE_E_LIBNOTREGISTERED}};
    for (const Case& k : cases) {
        // A pointer that is not null and never followed, so the check in the failure branch proves
        // that the output was cleared.
        ITypeLib* other = reinterpret_cast<ITypeLib*>(1);
        EXPECT_EQ(LoadRegTypeLib(LIBID_TabulonTypeLibTest, k.major, k.minor, 0, &other), k.hr) << k.major << "." << k.minor;
        if (SUCCEEDED(k.hr)) {
            other->Release();
        } else {
            EXPECT_EQ(other, nullptr);
        }
    }
    EXPECT_EQ(LoadRegTypeLib(LIBID_TabulonTypeLibTest, 1, 0, 0, nullptr), E_INVALIDARG);
}

TEST_F(TypeInfo, KindsAndFlagsOfEveryType) {
    // Rows stand in library order, because the row number is used as the type index. The flags in
    // set must all be present and those in clear must all be absent; a flag in neither is left
    // open. funcs counts a type's own members without inherited ones, and impls counts base
    // interfaces, or the listed interfaces of a class.
    struct Case {
        const wchar_t* name;
        TYPEKIND kind;
        WORD set;
        WORD clear;
        WORD funcs;
        WORD vars;
        WORD impls;
        const wchar_t* help;
    } cases[] = {
        {L"TlColour", TKIND_ENUM, 0, TYPEFLAG_FHIDDEN, 0, 4, 0, L"The colour of a shape"},
        {L"TlFlags", TKIND_ENUM, 0, 0, 0, 3, 0, L"Flag set"},
        {L"ITlShape", TKIND_DISPATCH, TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FDISPATCHABLE,
         TYPEFLAG_FHIDDEN, 27, 0, 1, L"ITlShape Interface"},
        {L"ITlSquare", TKIND_DISPATCH, TYPEFLAG_FDUAL | TYPEFLAG_FHIDDEN, 0, 5, 0, 1, L"ITlSquare Interface"},
        {L"ITlInternal", TKIND_INTERFACE, TYPEFLAG_FHIDDEN,
         TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FDISPATCHABLE, 4, 0, 1, L"ITlInternal Interface"},
        {L"Shape", TKIND_COCLASS, TYPEFLAG_FCANCREATE, TYPEFLAG_FHIDDEN, 0, 0, 1, L"Shape Class"},
        {L"Square", TKIND_COCLASS, TYPEFLAG_FCANCREATE | TYPEFLAG_FHIDDEN, 0, 0, 0, 3, L"Square Class"},
        {L"Phantom", TKIND_COCLASS, TYPEFLAG_FHIDDEN, TYPEFLAG_FCANCREATE, 0, 0, 1, L"A placeholder class"},
        // declared outside the library, described because ITlInternal uses it
        {L"ITlReferenced", TKIND_INTERFACE, 0, TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FHIDDEN, 2, 0, 1,
         L"ITlReferenced Interface"},
    };
    // Fatal, so the loop can neither run past the library nor leave a type out.
    ASSERT_EQ(lib->GetTypeInfoCount(), std::size(cases));
    for (UINT i = 0; i < std::size(cases); ++i) {
        const Case& k = cases[i];
        SCOPED_TRACE(testing::PrintToString(std::wstring(k.name)));
        ITypeInfo* info = nullptr;
        ASSERT_EQ(lib->GetTypeInfo(i, &info), S_OK);
        Bstr name, help;
        ASSERT_EQ(info->GetDocumentation(MEMBERID_NIL, &name.b, &help.b, nullptr, nullptr), S_OK);
        EXPECT_EQ(name.str(), k.name);
        EXPECT_EQ(help.str(), k.help);
        TYPEKIND kind;
        EXPECT_EQ(lib->GetTypeInfoType(i, &kind), S_OK);
        EXPECT_EQ(kind, k.kind);
        TYPEATTR* a = nullptr;
        ASSERT_EQ(info->GetTypeAttr(&a), S_OK);
        EXPECT_EQ(a->typekind, k.kind);
        // Masking first allows other flags to be present without failing the row.
        EXPECT_EQ(a->wTypeFlags & k.set, k.set);
        EXPECT_EQ(a->wTypeFlags & k.clear, 0);
        EXPECT_EQ(a->cFuncs, k.funcs);
        EXPECT_EQ(a->cVars, k.vars);
        EXPECT_EQ(a->cImplTypes, k.impls);
        EXPECT_EQ(a->lcid, 0x409u);
        ITypeInfo* again = nullptr;
        // A type without a GUID cannot be found by one; the lookup of GUID_NULL further down is
        // expected to fail.
        if (a->guid != GUID_NULL) {
            EXPECT_EQ(lib->GetTypeInfoOfGuid(a->guid, &again), S_OK);
            // Lookup by index and lookup by GUID must give the same object, not merely an equal
            // one.
            EXPECT_EQ(again, info);
            if (again) again->Release();
        }
        info->ReleaseTypeAttr(a);
        ITypeLib* container = nullptr;
        // Outside the valid range, so a match with i proves that the call filled it in.
        UINT index = 99;
        EXPECT_EQ(info->GetContainingTypeLib(&container, &index), S_OK);
        EXPECT_EQ(index, i);
        if (container) container->Release();
        info->Release();
    }
    ITypeInfo* none = nullptr;
    // IDispatch serves as a base interface here but is not one of the library's own types.
    EXPECT_EQ(lib->GetTypeInfoOfGuid(IID_IDispatch, &none), TYPE_E_ELEMENTNOTFOUND);
    EXPECT_EQ(lib->GetTypeInfoOfGuid(GUID_NULL, &none), TYPE_E_ELEMENTNOTFOUND);
    EXPECT_EQ(lib->GetTypeInfo(9, &none), TYPE_E_ELEMENTNOTFOUND);
    EXPECT_EQ(lib->GetTypeInfoOfGuid(IID_ITlOutside, &none), TYPE_E_ELEMENTNOTFOUND);  // used by nothing
}

TEST_F(TypeInfo, MembersWithIdsKindsParametersAndDefaults) {
    ITypeInfo* info = info_of(IID_ITlShape);
    ASSERT_NE(info, nullptr);
    // Describes one parameter as the type information should report it. defvt is VT_EMPTY where no
    // default is declared.
    struct Param {
        const wchar_t* name;
        VARTYPE vt;       // outermost type
        VARTYPE inner;    // what a VT_PTR points at (VT_EMPTY if none)
        USHORT flags;
        VARTYPE defvt;
    };
    // index is the position in the type's function list, while memid is the DISPID. A property's
    // get and put have separate indexes but share one memid.
    struct Case {
        UINT index;
        const wchar_t* name;
        MEMBERID memid;
        INVOKEKIND kind;
        const wchar_t* help;
        std::vector<Param> params;
    } cases[] = {
        {0, L"Clone", 1001, INVOKE_FUNC, L"method Clone",
         {{L"DeepClone", VT_BOOL, VT_EMPTY, PARAMFLAG_FIN | PARAMFLAG_FOPT | PARAMFLAG_FHASDEFAULT, VT_BOOL},
          {L"ppClone", VT_PTR, VT_PTR, PARAMFLAG_FOUT | PARAMFLAG_FRETVAL, VT_EMPTY}}},
        {1, L"ClassName", 1004, INVOKE_PROPERTYGET, L"property ClassName",
         {{L"pbsClassName", VT_PTR, VT_BSTR, PARAMFLAG_FOUT | PARAMFLAG_FRETVAL, VT_EMPTY}}},
        {3, L"Left", 1, INVOKE_PROPERTYPUT, L"property Left", {{L"newVal", VT_I4, VT_EMPTY, PARAMFLAG_FIN, VT_EMPTY}}},
        {6, L"Colour", 3, INVOKE_PROPERTYPUT, L"property Colour",
         {{L"newVal", VT_USERDEFINED, VT_EMPTY, PARAMFLAG_FIN, VT_EMPTY}}},
        {16, L"Move", 8, INVOKE_FUNC, L"method Move",
         {{L"dx", VT_I4, VT_EMPTY, PARAMFLAG_FIN, VT_EMPTY},
          {L"dy", VT_I4, VT_EMPTY, PARAMFLAG_FIN | PARAMFLAG_FOPT | PARAMFLAG_FHASDEFAULT, VT_I4},
          {L"pSum", VT_PTR, VT_I4, PARAMFLAG_FOUT | PARAMFLAG_FRETVAL, VT_EMPTY}}},
        {17, L"Describe", 9, INVOKE_FUNC, L"method Describe",
         {{L"prefix", VT_BSTR, VT_EMPTY, PARAMFLAG_FIN | PARAMFLAG_FOPT | PARAMFLAG_FHASDEFAULT, VT_BSTR},
          {L"extra", VT_VARIANT, VT_EMPTY, PARAMFLAG_FIN | PARAMFLAG_FOPT, VT_EMPTY},
          {L"pText", VT_PTR, VT_BSTR, PARAMFLAG_FOUT | PARAMFLAG_FRETVAL, VT_EMPTY}}},
        {18, L"Swap", 10, INVOKE_FUNC, L"method Swap",
         {{L"a", VT_PTR, VT_I4, PARAMFLAG_FIN | PARAMFLAG_FOUT, VT_EMPTY},
          {L"b", VT_PTR, VT_BSTR, PARAMFLAG_FIN | PARAMFLAG_FOUT, VT_EMPTY}}},
        {22, L"_NewEnum", DISPID_NEWENUM, INVOKE_PROPERTYGET, L"property _NewEnum",
         {{L"ppEnum", VT_PTR, VT_UNKNOWN, PARAMFLAG_FOUT | PARAMFLAG_FRETVAL, VT_EMPTY}}},
        {24, L"Item", DISPID_VALUE, INVOKE_PROPERTYPUT, L"property Item, 0-based index",
         {{L"Index", VT_I4, VT_EMPTY, PARAMFLAG_FIN, VT_EMPTY},
          {L"pItem", VT_PTR, VT_USERDEFINED, PARAMFLAG_FIN, VT_EMPTY}}},
        {25, L"Scale", 14, INVOKE_FUNC, nullptr,
         {{L"factor", VT_R8, VT_EMPTY, PARAMFLAG_FIN | PARAMFLAG_FOPT | PARAMFLAG_FHASDEFAULT, VT_R8},
          {L"pResult", VT_PTR, VT_R8, PARAMFLAG_FOUT | PARAMFLAG_FRETVAL, VT_EMPTY}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(k.name)));
        FUNCDESC* fd = nullptr;
        ASSERT_EQ(info->GetFuncDesc(k.index, &fd), S_OK);
        EXPECT_EQ(fd->memid, k.memid);
        EXPECT_EQ(fd->invkind, k.kind);
        // This is the dispatch view of a dual interface. Its vtable view reports the same members
        // as pure virtual functions.
        EXPECT_EQ(fd->funckind, FUNC_DISPATCH);
        // The functions are described as they are in C++: they return HRESULT, and the logical
        // result stays in the list as a retval parameter.
        EXPECT_EQ(fd->elemdescFunc.tdesc.vt, VT_HRESULT);
        // Seven slots come first, three from IUnknown and four from IDispatch. Move has index 16,
        // so its offset is 23 * 8 = 184 bytes with 64-bit pointers.
        EXPECT_EQ(fd->oVft, SHORT((7 + k.index) * sizeof(void*)));
        // Fatal, since the loop below indexes the parameter array by the expected count.
        ASSERT_EQ(fd->cParams, SHORT(k.params.size()));
        for (size_t i = 0; i < k.params.size(); ++i) {
            const Param& p = k.params[i];
            const ELEMDESC& e = fd->lprgelemdescParam[i];
            EXPECT_EQ(e.tdesc.vt, p.vt) << i;
            // The nested description is valid only for pointer types. For ppClone it is itself a
            // pointer, since the parameter is a pointer to an interface pointer.
            if (p.vt == VT_PTR) {
                EXPECT_EQ(e.tdesc.lptdesc->vt, p.inner) << i;
            }
            EXPECT_EQ(e.paramdesc.wParamFlags, p.flags) << i;
            // The extra structure exists only when there is a default, so a null pointer is the
            // correct answer for the others.
            if (p.defvt == VT_EMPTY) {
                EXPECT_EQ(e.paramdesc.pparamdescex, nullptr);
            } else {
                ASSERT_NE(e.paramdesc.pparamdescex, nullptr);
                EXPECT_EQ(e.paramdesc.pparamdescex->varDefaultValue.vt, p.defvt);
            }
        }
        Bstr name, help;
        ASSERT_EQ(info->GetDocumentation(k.memid, &name.b, &help.b, nullptr, nullptr), S_OK);
        EXPECT_EQ(name.str(), k.name);
        // A row without help text expects the marker that Bstr gives for a null string.
        EXPECT_EQ(help.str(), k.help ? k.help : L"<null>");
        // Room for the member name and the three parameters of the longest rows, Move and
        // Describe.
        BSTR names[4] = {};
        UINT count = 0;
        ASSERT_EQ(info->GetNames(k.memid, names, 4, &count), S_OK);
        ASSERT_GE(count, 1u);
        EXPECT_STREQ(names[0], k.name);
        // Each returned name is a separate string that belongs to the caller.
        for (UINT i = 0; i < count; ++i) SysFreeString(names[i]);
        info->ReleaseFuncDesc(fd);
    }
    // The default values themselves.
    FUNCDESC* fd = nullptr;
    ASSERT_EQ(info->GetFuncDesc(0, &fd), S_OK);
    EXPECT_EQ(fd->lprgelemdescParam[0].paramdesc.pparamdescex->varDefaultValue.boolVal, VARIANT_TRUE);
    info->ReleaseFuncDesc(fd);
    ASSERT_EQ(info->GetFuncDesc(17, &fd), S_OK);
    EXPECT_STREQ(fd->lprgelemdescParam[0].paramdesc.pparamdescex->varDefaultValue.bstrVal, L"none");
    // Describe has two optional parameters but the count is 1: prefix has a default value and is
    // not counted, so just the VARIANT without one remains.
    EXPECT_EQ(fd->cParamsOpt, 1);
    info->ReleaseFuncDesc(fd);
    ASSERT_EQ(info->GetFuncDesc(25, &fd), S_OK);
    EXPECT_EQ(fd->lprgelemdescParam[0].paramdesc.pparamdescex->varDefaultValue.dblVal, 1.5);
    info->ReleaseFuncDesc(fd);
    // The interface has 27 functions, so index 27 is one past the last.
    EXPECT_EQ(info->GetFuncDesc(27, &fd), TYPE_E_ELEMENTNOTFOUND);
    BSTR unused;
    UINT count = 0;
    EXPECT_EQ(info->GetNames(4242, &unused, 1, &count), TYPE_E_ELEMENTNOTFOUND);
    info->Release();
}

TEST_F(TypeInfo, TypesBeyondAutomationAreDescribedAsPointers) {
    ITypeInfo* info = info_of(IID_ITlReferenced);
    ASSERT_NE(info, nullptr);
    FUNCDESC* fd = nullptr;
    ASSERT_EQ(info->GetFuncDesc(0, &fd), S_OK);
    // A plain interface has no dispatch view, so its members are reported as pure virtual.
    EXPECT_EQ(fd->funckind, FUNC_PUREVIRTUAL);
    // Only the three IUnknown slots come before the first member, which gives 3 * 8 = 24 bytes.
    EXPECT_EQ(fd->oVft, SHORT(3 * sizeof(void*)));
    ASSERT_EQ(fd->cParams, 3);
    // Wide text keeps a type of its own, whereas the interface id, a reference in C++, is reduced
    // to a pointer to void.
    EXPECT_EQ(fd->lprgelemdescParam[0].tdesc.vt, VT_LPWSTR);
    EXPECT_EQ(fd->lprgelemdescParam[1].tdesc.vt, VT_PTR);
    EXPECT_EQ(fd->lprgelemdescParam[1].tdesc.lptdesc->vt, VT_VOID);
    EXPECT_EQ(fd->lprgelemdescParam[2].tdesc.vt, VT_PTR);
    EXPECT_EQ(fd->lprgelemdescParam[2].paramdesc.wParamFlags, PARAMFLAG_FOUT);
    info->ReleaseFuncDesc(fd);
    info->Release();
}

TEST_F(TypeInfo, ReferencedTypesResolve) {
    ITypeInfo* info = info_of(IID_ITlShape);
    ASSERT_NE(info, nullptr);
    // Colour's put takes the enum.
    FUNCDESC* fd = nullptr;
    // Index 6 is the put of Colour, as in the member table above.
    ASSERT_EQ(info->GetFuncDesc(6, &fd), S_OK);
    ITypeInfo* colour = nullptr;
    // The handle means something only to the type info that issued it, so it must be resolved
    // through the same object.
    ASSERT_EQ(info->GetRefTypeInfo(fd->lprgelemdescParam[0].tdesc.hreftype, &colour), S_OK);
    // The description may go now, because the enum's type info holds its own reference.
    info->ReleaseFuncDesc(fd);
    Bstr name;
    colour->GetDocumentation(MEMBERID_NIL, &name.b, nullptr, nullptr, nullptr);
    EXPECT_EQ(name.str(), L"TlColour");
    // In declaration order, which is also the index order. The values have a gap and a negative
    // number, so they cannot be confused with the index.
    struct Const {
        const wchar_t* name;
        LONG value;
        const wchar_t* help;
    } consts[] = {{L"tlRed", 0, L"Red"}, {L"tlGreen", 1, L"<null>"}, {L"tlBlue", 16, L"Blue"},
                  {L"tlDefaultColour", -1, L"<null>"}};
    for (UINT i = 0; i < std::size(consts); ++i) {
        VARDESC* vd = nullptr;
        ASSERT_EQ(colour->GetVarDesc(i, &vd), S_OK);
        // An enum member is a constant and has no storage, so its value is found in lpvarValue.
        EXPECT_EQ(vd->varkind, VAR_CONST);
        EXPECT_EQ(vd->lpvarValue->vt, VT_I4);
        EXPECT_EQ(vd->lpvarValue->lVal, consts[i].value);
        Bstr n, h;
        EXPECT_EQ(colour->GetDocumentation(vd->memid, &n.b, &h.b, nullptr, nullptr), S_OK);
        EXPECT_EQ(n.str(), consts[i].name);
        EXPECT_EQ(h.str(), consts[i].help);
        colour->ReleaseVarDesc(vd);
    }
    colour->Release();
    info->Release();
}

TEST_F(TypeInfo, BaseInterfacesLeadToIUnknown) {
    ITypeInfo* info = info_of(IID_ITlSquare);
    ASSERT_NE(info, nullptr);
    const wchar_t* chain[] = {L"ITlSquare", L"ITlShape", L"IDispatch", L"IUnknown"};
    // Each round checks one name and then moves to the base, which is implemented type 0. An
    // interface missing from the middle of the chain leaves info null and stops the next round at
    // the assertion.
    for (const wchar_t* expect : chain) {
        ASSERT_NE(info, nullptr);
        Bstr name;
        info->GetDocumentation(MEMBERID_NIL, &name.b, nullptr, nullptr, nullptr);
        EXPECT_EQ(name.str(), expect);
        HREFTYPE href = 0;
        ITypeInfo* base = nullptr;
        // Failure is not reported here, because IUnknown has no base and is expected to fail. base
        // then stays null.
        if (SUCCEEDED(info->GetRefTypeOfImplType(0, &href))) {
            EXPECT_EQ(info->GetRefTypeInfo(href, &base), S_OK);
        }
        // The base holds its own reference, so the derived type can be released before moving on.
        info->Release();
        info = base;
    }
    EXPECT_EQ(info, nullptr);

    // A dual interface also answers its vtable view.
    info = info_of(IID_ITlShape);
    HREFTYPE href = 0;
    // Index -1 asks a dual interface for its other half instead of a base.
    ASSERT_EQ(info->GetRefTypeOfImplType(UINT(-1), &href), S_OK);
    ITypeInfo* vtable = nullptr;
    ASSERT_EQ(info->GetRefTypeInfo(href, &vtable), S_OK);
    TYPEATTR* a = nullptr;
    ASSERT_EQ(vtable->GetTypeAttr(&a), S_OK);
    EXPECT_EQ(a->typekind, TKIND_INTERFACE);
    EXPECT_EQ(a->guid, IID_ITlShape);
    // The size covers inherited slots as well: 7 + 27 = 34 slots, or 272 bytes with 64-bit
    // pointers.
    EXPECT_EQ(a->cbSizeVft, (7 + 27) * sizeof(void*));
    vtable->ReleaseTypeAttr(a);
    FUNCDESC* fd = nullptr;
    ASSERT_EQ(vtable->GetFuncDesc(0, &fd), S_OK);
    // The same member as in the dispatch view, now described as a vtable function.
    EXPECT_EQ(fd->funckind, FUNC_PUREVIRTUAL);
    vtable->ReleaseFuncDesc(fd);
    vtable->Release();
    info->Release();
}

TEST_F(TypeInfo, ClassesListTheirInterfaces) {
    ITypeInfo* info = info_of(CLSID_Square);
    ASSERT_NE(info, nullptr);
    // The order counts, because the index is the position in the class's list. The default
    // interface comes first and is the only one with a flag.
    struct Impl {
        const GUID* iid;
        INT flags;
    } impls[] = {{&IID_ITlSquare, IMPLTYPEFLAG_FDEFAULT}, {&IID_ITlShape, 0}, {&IID_ITlInternal, 0}};
    for (UINT i = 0; i < std::size(impls); ++i) {
        HREFTYPE href;
        ASSERT_EQ(info->GetRefTypeOfImplType(i, &href), S_OK);
        // Preset to -1 because two of the expected values are 0, which an untouched zero would
        // match.
        INT flags = -1;
        EXPECT_EQ(info->GetImplTypeFlags(i, &flags), S_OK);
        EXPECT_EQ(flags, impls[i].flags);
        ITypeInfo* itf = nullptr;
        ASSERT_EQ(info->GetRefTypeInfo(href, &itf), S_OK);
        TYPEATTR* a = nullptr;
        ASSERT_EQ(itf->GetTypeAttr(&a), S_OK);
        EXPECT_EQ(a->guid, *impls[i].iid);
        itf->ReleaseTypeAttr(a);
        itf->Release();
    }
    HREFTYPE href;
    EXPECT_EQ(info->GetRefTypeOfImplType(3, &href), TYPE_E_ELEMENTNOTFOUND);
    // Not null on purpose, so the check below shows that the failed creation cleared the output.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(info->CreateInstance(nullptr, IID_IUnknown, &object), E_NOTIMPL);
    EXPECT_EQ(object, nullptr);
    info->Release();
}

TEST_F(TypeInfo, IsNameAnswersTheLibrarySpelling) {
    // The rows cover a type, a method, an enum constant, a parameter and a name the library lacks,
    // so all these kinds of names have to be searched.
    struct Case {
        const wchar_t* asked;
        BOOL found;
        const wchar_t* spelled;
    } cases[] = {{L"itlshape", TRUE, L"ITlShape"}, {L"DESCRIBE", TRUE, L"Describe"}, {L"tlblue", TRUE, L"tlBlue"},
                 {L"ppclone", TRUE, L"ppClone"}, {L"nothing", FALSE, L"nothing"}};
    for (const Case& k : cases) {
        // The answer is written over the question, so the name has to sit in a writable buffer and
        // not in a literal.
        wchar_t buf[32];
        wcscpy(buf, k.asked);
        // Neither TRUE nor FALSE, so a result that was never written matches no row.
        BOOL found = -1;
        EXPECT_EQ(lib->IsName(buf, 0, &found), S_OK);
        EXPECT_EQ(found, k.found);
        // A name that was found takes the library's upper and lower case; an unknown one stays
        // exactly as it was asked.
        EXPECT_STREQ(buf, k.spelled);
    }
}

}  // namespace
