// Type libraries: ITypeLib and ITypeInfo, the constant records that the type-library compiler
// (tools/idlgen) emits into a module, and the calls that load, register and invoke through them.
//
// A module's generated source registers its library record at load time
// (PlatformRegisterTypeLibRecords); LoadRegTypeLib then finds it in-process, or through the registry
// key HKCR\TypeLib\{libid}\<major.minor>\<lcid>\win64, which names the module to load.
#pragma once

#include "platform/types.h"

using HREFTYPE = DWORD;
// A colour as automation interfaces pass it: 0x00BBGGRR.
using OLE_COLOR = DWORD;

enum TYPEKIND : int32_t {
    TKIND_ENUM = 0,
    TKIND_RECORD,
    TKIND_MODULE,
    TKIND_INTERFACE,
    TKIND_DISPATCH,
    TKIND_COCLASS,
    TKIND_ALIAS,
    TKIND_UNION,
    TKIND_MAX
};
enum SYSKIND : int32_t { SYS_WIN16 = 0, SYS_WIN32, SYS_MAC, SYS_WIN64 };
enum INVOKEKIND : int32_t {
    INVOKE_FUNC = 1,
    INVOKE_PROPERTYGET = 2,
    INVOKE_PROPERTYPUT = 4,
    INVOKE_PROPERTYPUTREF = 8
};
enum FUNCKIND : int32_t { FUNC_VIRTUAL = 0, FUNC_PUREVIRTUAL, FUNC_NONVIRTUAL, FUNC_STATIC, FUNC_DISPATCH };
enum CALLCONV : int32_t { CC_FASTCALL = 0, CC_CDECL = 1, CC_MSCPASCAL = 2, CC_MACPASCAL = 3, CC_STDCALL = 4 };
enum VARKIND : int32_t { VAR_PERINSTANCE = 0, VAR_STATIC, VAR_CONST, VAR_DISPATCH };
enum REGKIND : int32_t { REGKIND_DEFAULT = 0, REGKIND_REGISTER, REGKIND_NONE };

#define MEMBERID_NIL DISPID_UNKNOWN

#define TYPEFLAG_FAPPOBJECT 0x0001
#define TYPEFLAG_FCANCREATE 0x0002
#define TYPEFLAG_FLICENSED 0x0004
#define TYPEFLAG_FPREDECLID 0x0008
#define TYPEFLAG_FHIDDEN 0x0010
#define TYPEFLAG_FCONTROL 0x0020
#define TYPEFLAG_FDUAL 0x0040
#define TYPEFLAG_FNONEXTENSIBLE 0x0080
#define TYPEFLAG_FOLEAUTOMATION 0x0100
#define TYPEFLAG_FRESTRICTED 0x0200
#define TYPEFLAG_FAGGREGATABLE 0x0400
#define TYPEFLAG_FREPLACEABLE 0x0800
#define TYPEFLAG_FDISPATCHABLE 0x1000

#define FUNCFLAG_FRESTRICTED 0x0001
#define FUNCFLAG_FSOURCE 0x0002
#define FUNCFLAG_FBINDABLE 0x0004
#define FUNCFLAG_FHIDDEN 0x0040
#define FUNCFLAG_FDEFAULTCOLLELEM 0x0100
#define FUNCFLAG_FNONBROWSABLE 0x0400

#define PARAMFLAG_NONE 0x00
#define PARAMFLAG_FIN 0x01
#define PARAMFLAG_FOUT 0x02
#define PARAMFLAG_FLCID 0x04
#define PARAMFLAG_FRETVAL 0x08
#define PARAMFLAG_FOPT 0x10
#define PARAMFLAG_FHASDEFAULT 0x20

#define IMPLTYPEFLAG_FDEFAULT 0x1
#define IMPLTYPEFLAG_FSOURCE 0x2
#define IMPLTYPEFLAG_FRESTRICTED 0x4
#define IMPLTYPEFLAG_FDEFAULTVTABLE 0x8

#define VARFLAG_FHIDDEN 0x40

#define LIBFLAG_FRESTRICTED 0x1
#define LIBFLAG_FCONTROL 0x2
#define LIBFLAG_FHIDDEN 0x4
#define LIBFLAG_FHASDISKIMAGE 0x8

struct ARRAYDESC;
struct TYPEDESC {
    union {
        TYPEDESC* lptdesc;
        ARRAYDESC* lpadesc;
        HREFTYPE hreftype;
    };
    VARTYPE vt;
};
struct IDLDESC {
    ULONG_PTR dwReserved;
    USHORT wIDLFlags;
};
struct PARAMDESCEX {
    ULONG cBytes;
    VARIANTARG varDefaultValue;
};
struct PARAMDESC {
    PARAMDESCEX* pparamdescex;
    USHORT wParamFlags;
};
struct ELEMDESC {
    TYPEDESC tdesc;
    union {
        IDLDESC idldesc;
        PARAMDESC paramdesc;
    };
};
struct TYPEATTR {
    GUID guid;
    LCID lcid;
    DWORD dwReserved;
    MEMBERID memidConstructor;
    MEMBERID memidDestructor;
    LPOLESTR lpstrSchema;
    ULONG cbSizeInstance;
    TYPEKIND typekind;
    WORD cFuncs;
    WORD cVars;
    WORD cImplTypes;
    WORD cbSizeVft;
    WORD cbAlignment;
    WORD wTypeFlags;
    WORD wMajorVerNum;
    WORD wMinorVerNum;
    TYPEDESC tdescAlias;
    IDLDESC idldescType;
};
struct FUNCDESC {
    MEMBERID memid;
    SCODE* lprgscode;
    ELEMDESC* lprgelemdescParam;
    FUNCKIND funckind;
    INVOKEKIND invkind;
    CALLCONV callconv;
    SHORT cParams;
    SHORT cParamsOpt;
    SHORT oVft;
    SHORT cScodes;
    ELEMDESC elemdescFunc;
    WORD wFuncFlags;
};
struct VARDESC {
    MEMBERID memid;
    LPOLESTR lpstrSchema;
    union {
        ULONG oInst;
        VARIANT* lpvarValue;
    };
    ELEMDESC elemdescVar;
    WORD wVarFlags;
    VARKIND varkind;
};
struct TLIBATTR {
    GUID guid;
    LCID lcid;
    SYSKIND syskind;
    WORD wMajorVerNum;
    WORD wMinorVerNum;
    WORD wLibFlags;
};

struct ITypeComp;
PLATFORM_INTERFACE_IID(ITypeInfo, "00020401-0000-0000-C000-000000000046");
PLATFORM_INTERFACE_IID(ITypeLib, "00020402-0000-0000-C000-000000000046");

struct ITypeInfo : IUnknown {
    STDMETHOD(GetTypeAttr)(TYPEATTR** ppTypeAttr) PURE;
    STDMETHOD(GetTypeComp)(ITypeComp** ppTComp) PURE;
    STDMETHOD(GetFuncDesc)(UINT index, FUNCDESC** ppFuncDesc) PURE;
    STDMETHOD(GetVarDesc)(UINT index, VARDESC** ppVarDesc) PURE;
    STDMETHOD(GetNames)(MEMBERID memid, BSTR* rgBstrNames, UINT cMaxNames, UINT* pcNames) PURE;
    STDMETHOD(GetRefTypeOfImplType)(UINT index, HREFTYPE* pRefType) PURE;
    STDMETHOD(GetImplTypeFlags)(UINT index, INT* pImplTypeFlags) PURE;
    STDMETHOD(GetIDsOfNames)(LPOLESTR* rgszNames, UINT cNames, MEMBERID* pMemId) PURE;
    STDMETHOD(Invoke)(PVOID pvInstance, MEMBERID memid, WORD wFlags, DISPPARAMS* pDispParams, VARIANT* pVarResult,
                      EXCEPINFO* pExcepInfo, UINT* puArgErr) PURE;
    STDMETHOD(GetDocumentation)(MEMBERID memid, BSTR* pBstrName, BSTR* pBstrDocString, DWORD* pdwHelpContext,
                                BSTR* pBstrHelpFile) PURE;
    STDMETHOD(GetDllEntry)(MEMBERID memid, INVOKEKIND invKind, BSTR* pBstrDllName, BSTR* pBstrName,
                           WORD* pwOrdinal) PURE;
    STDMETHOD(GetRefTypeInfo)(HREFTYPE hRefType, ITypeInfo** ppTInfo) PURE;
    STDMETHOD(AddressOfMember)(MEMBERID memid, INVOKEKIND invKind, PVOID* ppv) PURE;
    STDMETHOD(CreateInstance)(IUnknown* pUnkOuter, REFIID riid, PVOID* ppvObj) PURE;
    STDMETHOD(GetMops)(MEMBERID memid, BSTR* pBstrMops) PURE;
    STDMETHOD(GetContainingTypeLib)(ITypeLib** ppTLib, UINT* pIndex) PURE;
    STDMETHOD_(void, ReleaseTypeAttr)(TYPEATTR* pTypeAttr) PURE;
    STDMETHOD_(void, ReleaseFuncDesc)(FUNCDESC* pFuncDesc) PURE;
    STDMETHOD_(void, ReleaseVarDesc)(VARDESC* pVarDesc) PURE;

protected:
    ~ITypeInfo() = default;
};

struct ITypeLib : IUnknown {
    STDMETHOD_(UINT, GetTypeInfoCount)() PURE;
    STDMETHOD(GetTypeInfo)(UINT index, ITypeInfo** ppTInfo) PURE;
    STDMETHOD(GetTypeInfoType)(UINT index, TYPEKIND* pTKind) PURE;
    STDMETHOD(GetTypeInfoOfGuid)(REFGUID guid, ITypeInfo** ppTinfo) PURE;
    STDMETHOD(GetLibAttr)(TLIBATTR** ppTLibAttr) PURE;
    STDMETHOD(GetTypeComp)(ITypeComp** ppTComp) PURE;
    STDMETHOD(GetDocumentation)(INT index, BSTR* pBstrName, BSTR* pBstrDocString, DWORD* pdwHelpContext,
                                BSTR* pBstrHelpFile) PURE;
    STDMETHOD(IsName)(LPOLESTR szNameBuf, ULONG lHashVal, BOOL* pfName) PURE;
    STDMETHOD(FindName)(LPOLESTR szNameBuf, ULONG lHashVal, ITypeInfo** ppTInfo, MEMBERID* rgMemId,
                        USHORT* pcFound) PURE;
    STDMETHOD_(void, ReleaseTLibAttr)(TLIBATTR* pTLibAttr) PURE;

protected:
    ~ITypeLib() = default;
};

// ---------------------------------------------------------------- generated records
// Everything below is constant data that the type-library compiler emits; the runtime never
// changes it. Type references (HREFTYPE) inside one library record are the index of the type in
// `types`, or TYPELIB_HREF_EXTERNAL | index into `externals` for a type of another library.
#define TYPELIB_NOREF 0xFFFFFFFFu
#define TYPELIB_HREF_EXTERNAL 0x40000000u

// A [defaultvalue]: `vt` says which member holds it (integers and VT_BOOL in i, floating types in d,
// VT_BSTR in s); VT_EMPTY for none.
struct TypeLibDefaultValue {
    VARTYPE vt;
    LONGLONG i;
    DOUBLE d;
    const wchar_t* s;
};

struct TypeLibParamRecord {
    const wchar_t* name;
    VARTYPE vt;       // type of the value: enums VT_I4, interface pointers VT_DISPATCH or VT_UNKNOWN
    BYTE byref;       // 1 when the method takes a pointer to that value ([out], [in, out])
    USHORT flags;     // PARAMFLAG_*
    HREFTYPE href;    // the enum, interface or class named in the declaration; TYPELIB_NOREF for built-in types
    const IID* iid;   // interface parameters: the interface the method expects (NULL: plain IUnknown/IDispatch)
    TypeLibDefaultValue defval;
};

// Calls one interface method: `self` is the interface pointer, args[i] the address of parameter i's
// value in the type the method declares (for interface parameters passed by value: the pointer itself).
using TypeLibThunk = HRESULT (*)(void* self, void* const* args);

struct TypeLibFuncRecord {
    const wchar_t* name;
    MEMBERID memid;
    USHORT invkind;   // INVOKE_*
    USHORT funcflags; // FUNCFLAG_*
    const wchar_t* help;
    const TypeLibParamRecord* params;
    USHORT cParams;
    USHORT vtableSlot;  // 0 is QueryInterface
    VARTYPE retvt;      // VT_HRESULT for every generated method
    TypeLibThunk thunk; // NULL: described only, not callable through the dispatch path
};

struct TypeLibConstRecord {
    const wchar_t* name;
    LONG value;
    const wchar_t* help;
};

struct TypeLibImplRecord {
    HREFTYPE href;
    INT flags;  // IMPLTYPEFLAG_*
};

struct TypeLibTypeRecord {
    TYPEKIND kind;  // TKIND_INTERFACE (a dual one is also seen as TKIND_DISPATCH), TKIND_ENUM or TKIND_COCLASS
    const wchar_t* name;
    const GUID* guid;
    USHORT typeflags;
    const wchar_t* help;
    // interfaces
    HREFTYPE base;                    // TYPELIB_NOREF for IUnknown itself
    const TypeLibFuncRecord* funcs;   // inherited members first (below IDispatch), then the interface's own
    USHORT cFuncs;                    // all of them
    USHORT firstOwnFunc;
    USHORT cVtableSlots;              // inherited slots included
    IUnknown* (*unknown)(void* self); // the interface pointer as IUnknown
    // enums
    const TypeLibConstRecord* consts;
    USHORT cConsts;
    // classes
    const TypeLibImplRecord* impls;
    USHORT cImpls;
};

struct TypeLibExternalRef {
    const GUID* libid;
    WORD major;
    WORD minor;
    const GUID* guid;
};

struct TypeLibRecord {
    const wchar_t* name;
    const GUID* libid;
    WORD major;
    WORD minor;
    LCID lcid;
    USHORT libflags;
    const wchar_t* help;
    const TypeLibTypeRecord* types;
    UINT cTypes;
    const TypeLibExternalRef* externals;
    UINT cExternals;
};

// ---------------------------------------------------------------- calls
// A module announces its library records while it loads and withdraws them when it unloads.
STDAPI PlatformRegisterTypeLibRecords(const TypeLibRecord* lib);
STDAPI PlatformUnregisterTypeLibRecords(const TypeLibRecord* lib);
// The type record of one GUID in a library record, or NULL.
STDAPI_(const TypeLibTypeRecord*) PlatformFindTypeRecord(const TypeLibRecord* lib, REFGUID guid);

// The dispatch path over one interface record, as ITypeInfo::GetIDsOfNames and Invoke run it;
// `instance` is a pointer to that interface.
STDAPI PlatformDispGetIDsOfNames(const TypeLibTypeRecord* type, LPOLESTR* rgszNames, UINT cNames, MEMBERID* pMemId);
STDAPI PlatformDispInvoke(const TypeLibTypeRecord* type, void* instance, MEMBERID memid, WORD wFlags,
                          DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr);

STDAPI LoadRegTypeLib(REFGUID rguid, WORD wVerMajor, WORD wVerMinor, LCID lcid, ITypeLib** pptlib);
STDAPI LoadTypeLib(LPCOLESTR szFile, ITypeLib** pptlib);
STDAPI LoadTypeLibEx(LPCOLESTR szFile, REGKIND regkind, ITypeLib** pptlib);
STDAPI QueryPathOfRegTypeLib(REFGUID guid, WORD wMaj, WORD wMin, LCID lcid, BSTR* lpbstrPathName);
STDAPI RegisterTypeLib(ITypeLib* ptlib, LPCOLESTR szFullPath, LPCOLESTR szHelpDir);
STDAPI UnRegisterTypeLib(REFGUID libID, WORD wVerMajor, WORD wVerMinor, LCID lcid, SYSKIND syskind);

STDAPI DispGetIDsOfNames(ITypeInfo* ptinfo, LPOLESTR* rgszNames, UINT cNames, DISPID* rgdispid);
STDAPI DispInvoke(void* _this, ITypeInfo* ptinfo, DISPID dispidMember, WORD wFlags, DISPPARAMS* pparams,
                  VARIANT* pvarResult, EXCEPINFO* pexcepinfo, UINT* puArgErr);
