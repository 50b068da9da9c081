// Classes that the object-core and collection tests are built from: a shape (numbers, a flag,
// a string, a VARIANT), a frame that holds shapes as children (one created on first get, one
// only set, one whose class is not registered), and collections of shapes by position and by
// name. They are written the way the module's classes are: data holder, interface map, members.
#pragma once

#include <string>
#include <vector>

#include "accessors.h"
#include "atl/atl.h"
#include "cloneable.h"
#include "cloneablecollection.h"
#include "coretest.h"
#include "kocomptrcollectiondispatchimpl.h"
#include "komarshaler.h"
#include "supporterrorinfo.h"

using namespace ATL;

// Created by nobody: a child getter that asks for it fails.
inline constexpr CLSID CLSID_TestNobody = make_guid("3B7E5A20-91C4-4D6B-8F2A-6C1D0E9B4719");

// Dispatch base of the shape and the frame: IDispatch is answered from version 1.0 of the test
// type library, with the description found by the IID of I. The two collections pass the same
// library to their own base instead.
template <class I>
using TestDispatch = IDispatchImpl<I, &InterfaceIID<I>::value, &LIBID_CoreTestLib, 1, 0>;

// Each wide character is cut to one char, which is exact for ASCII names and lossy beyond them.
// NULL gives an empty string, so a shape that was never named can be logged too.
inline std::string Narrow(const wchar_t* s) {
    std::string out;
    for (; s && *s; ++s) out += char(*s);
    return out;
}

// What the test classes did, and the faults they can be told to show.
struct TestLog {
    // Shapes add "shape " and their name, frames add "frame". When a frame holds the last
    // reference to a shape named A, the order is "frame", "shape A": the frame's destructor body
    // runs before its members let go.
    static inline std::vector<std::string> events;  // destructions, in order
    // Shapes constructed less shapes destroyed; the fixture expects 0 at teardown.
    static inline int shapesAlive = 0;
    static inline int shapesMade = 0;
    static inline int copyOrCompareCalls = 0;
    static inline int equalsCalls = 0;
    // While this holds a failure code, every new shape fails to construct. The three fault fields
    // are tested with FAILED, so S_FALSE leaves a fault switched off just as S_OK does.
    static inline HRESULT failFinalConstruct = S_OK;
    static inline HRESULT failPutWidth = S_OK;
    static inline HRESULT failGetName = S_OK;  // with error information "name refused"

    // Leaves shapesAlive alone, because it must match the objects that exist: set to 0 with one
    // shape alive, it would read -1 once that shape goes.
    static void Reset() {
        events.clear();
        shapesMade = copyOrCompareCalls = equalsCalls = 0;
        failFinalConstruct = failPutWidth = failGetName = S_OK;
    }
};

// ---------------------------------------------------------------- shape
struct CTestShapeData {
    // A new shape has a NULL name, width 10, is visible and carries a VT_EMPTY tag. A test of
    // copying has to change these first: two new shapes agree even if a member was never copied.
    CComBSTR m_bsName;
    LONG m_nWidth = 10;
    bool m_bVisible = true;
    CComVariant m_vTag;
};

// A new member needs a field in CTestShapeData and a line in CopyOrCompare, where the members are
// listed once for both copying and comparing.
class CTestShape : public Cloneable<CTestShape, TestDispatch<ITestShape>, ITestShape>,
                   public KOSupportErrorInfoImpl<&IID_ITestShape>,
                   public CComObjectRootEx<CComMultiThreadModel>,
                   public CComCoClass<CTestShape, &CLSID_TestShape>,
                   public CTestShapeData {
public:
    // Nothing is written to the registry; the fixture hands the factory to CoRegisterClassObject,
    // and COM finds the class there.
    DECLARE_NO_REGISTRY()
    DECLARE_KO_CLASS_NAME(TestShape)
    DECLARE_GET_CONTROLLING_UNKNOWN()

    BEGIN_COM_MAP(CTestShape)
        COM_INTERFACE_ENTRY(ITestShape)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    CTestShape() {
        // Counted before FinalConstruct runs, so a shape that fails there still adds to
        // shapesMade, and its destructor takes it off shapesAlive again.
        ++TestLog::shapesAlive;
        ++TestLog::shapesMade;
    }
    // The name can still be read here because it sits in a base, and bases are destroyed after
    // this body.
    virtual ~CTestShape() {
        --TestLog::shapesAlive;
        TestLog::events.push_back("shape " + Narrow(m_bsName));
    }

    // Written out instead of taken from DECLARE_KO_FREE_THREADED_MARSHALER, because the injected
    // fault has to come before the marshaler is made. FinalRelease must then be written out as
    // well.
    HRESULT FinalConstruct() {
        if (FAILED(TestLog::failFinalConstruct)) return TestLog::failFinalConstruct;
        return KOAggregateFreeThreadedMarshaler(GetControllingUnknown(), m_pUnkMarshaler);
    }
    void FinalRelease() { m_pUnkMarshaler.Release(); }

    STDMETHOD(get_Name)(BSTR* out) override {
        // The fault returns before out is touched, so the caller's variable keeps what it held.
        if (FAILED(TestLog::failGetName))
            return SetModuleErrorInfo(0x400, TestLog::failGetName, CComBSTR(L"name refused"), KO_HERE, nullptr);
        return KOGetString(m_bsName, out);
    }
    STDMETHOD(put_Name)(BSTR value) override { return KOPutString(m_bsName, value); }
    STDMETHOD(get_Width)(LONG* out) override { return KOGetValue(m_nWidth, out); }
    STDMETHOD(put_Width)(LONG value) override {
        // Refused before m_nWidth is written, so the old width stands. Unlike the fault of
        // get_Name, this one sets no error information.
        if (FAILED(TestLog::failPutWidth)) return TestLog::failPutWidth;
        return KOPutValue(m_nWidth, value);
    }
    STDMETHOD(get_Visible)(VARIANT_BOOL* out) override { return KOGetFlag(m_bVisible, out); }
    // Everything but VARIANT_FALSE counts as true: 1 is stored as true just as VARIANT_TRUE (-1)
    // is.
    STDMETHOD(put_Visible)(VARIANT_BOOL value) override { return KOPutValue(m_bVisible, value != VARIANT_FALSE); }
    STDMETHOD(get_Tag)(VARIANT* out) override {
        if (!out) return E_POINTER;
        // VariantCopy clears its target before writing, so an uninitialised out must be made
        // VT_EMPTY first; otherwise a stray vt could have it free a pointer that was never set.
        VariantInit(out);
        return VariantCopy(out, &m_vTag);
    }
    // The old tag is cleared and the new one copied, so the caller still owns value and clears it.
    STDMETHOD(put_Tag)(VARIANT value) override { return VariantCopy(&m_vTag, &value); }

    // Each line ties a held value to the getter and setter of the same property, and the outcome
    // is asked for once at the end. The getter and setter go through the interface, so the faults
    // of get_Name and put_Width can act here.
    HRESULT CopyOrCompare(ITestShape* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override {
        ++TestLog::copyOrCompareCalls;
        // Counts the comparing calls among all calls: two copies and one comparison leave
        // copyOrCompareCalls at 3 and equalsCalls at 1.
        if (mode == KOCompareMode) ++TestLog::equalsCalls;
        CopyOrCompareMembers<ITestShape> members(other, deep, equal, mode, KO_HERE);
        members.String(m_bsName, &ITestShape::get_Name, &ITestShape::put_Name);
        members.Value(m_nWidth, &ITestShape::get_Width, &ITestShape::put_Width);
        members.Flag(m_bVisible, &ITestShape::get_Visible, &ITestShape::put_Visible);
        members.Variant(m_vTag, &ITestShape::get_Tag, &ITestShape::put_Tag);
        return members.Result();
    }

    DECLARE_KO_MARSHALER_MEMBER()
};

// ---------------------------------------------------------------- frame
struct CTestFrameData {
    CComBSTR m_bsName;
    CComPtr<ITestShape> m_spShape;
    CComPtr<ITestShape> m_spLink;
    // Has a getter but no setter, and the getter asks for a class that nobody registers, so it
    // stays NULL.
    CComPtr<ITestShape> m_spMissing;
};

// Frames are not counted in TestLog; one left alive shows only in the module's lock count.
class CTestFrame : public Cloneable<CTestFrame, TestDispatch<ITestFrame>, ITestFrame>,
                   public CComObjectRootEx<CComMultiThreadModel>,
                   public CComCoClass<CTestFrame, &CLSID_TestFrame>,
                   public CTestFrameData {
public:
    DECLARE_NO_REGISTRY()
    DECLARE_KO_CLASS_NAME(TestFrame)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(CTestFrame)
        COM_INTERFACE_ENTRY(ITestFrame)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    virtual ~CTestFrame() { TestLog::events.push_back("frame"); }

    STDMETHOD(get_Name)(BSTR* out) override { return KOGetString(m_bsName, out); }
    STDMETHOD(put_Name)(BSTR value) override { return KOPutString(m_bsName, value); }
    // Reading may change the frame: the first get creates the shape by its CLSID, so the factory
    // must be registered by then.
    STDMETHOD(get_Shape)(ITestShape** out) override {
        return KOGetOrCreateChild(m_spShape, CLSID_TestShape, L"TestShape", KO_HERE, out);
    }
    STDMETHOD(putref_Shape)(ITestShape* value) override { return KOPutChild(m_spShape, value); }
    // Only the raw pointer is passed, not its holder, so a read cannot fill the link.
    STDMETHOD(get_Link)(ITestShape** out) override { return KOGetChild(m_spLink.p, out); }
    STDMETHOD(putref_Link)(ITestShape* value) override { return KOPutChild(m_spLink, value); }
    STDMETHOD(get_Missing)(ITestShape** out) override {
        return KOGetOrCreateChild(m_spMissing, CLSID_TestNobody, L"Missing", KO_HERE, out);
    }

    // The shape is passed with the frame itself, since a NULL there may only mean that nobody has
    // asked for it yet, while a NULL link means no link. m_spMissing is left out, as its getter
    // fails.
    HRESULT CopyOrCompare(ITestFrame* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override {
        CopyOrCompareMembers<ITestFrame> members(other, deep, equal, mode, KO_HERE);
        members.String(m_bsName, &ITestFrame::get_Name, &ITestFrame::put_Name);
        members.LazyObject(this, m_spShape.p, &ITestFrame::get_Shape, &ITestFrame::putref_Shape);
        members.Object(m_spLink.p, &ITestFrame::get_Link, &ITestFrame::putref_Link);
        return members.Result();
    }
};

// ---------------------------------------------------------------- collections
class CTestShapes
    : public CloneableCollection<CTestShapes,
                                 IKOComPtrCollectionDispatchImpl<ITestShape, ITestShapes, &IID_ITestShapes,
                                                                 &LIBID_CoreTestLib>,
                                 ITestShapes, ITestShape>,
      public CComObjectRootEx<CComMultiThreadModel>,
      public CComCoClass<CTestShapes, &CLSID_TestShapes> {
public:
    DECLARE_NO_REGISTRY()
    DECLARE_KO_CLASS_NAME(TestShapes)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(CTestShapes)
        COM_INTERFACE_ENTRY(ITestShapes)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ITVOObject)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
    END_COM_MAP()
};

// Adds ISupportErrorInfo to what CTestShapes offers: it answers S_OK for ITestNamedShapes and
// S_FALSE for every other IID.
class CTestNamedShapes
    : public CloneableCollectionVariantIndex<
          CTestNamedShapes,
          IKOComPtrCollectionDispatchImpl<ITestShape, ITestNamedShapes, &IID_ITestNamedShapes, &LIBID_CoreTestLib>,
          ITestNamedShapes, ITestShape>,
      public KOSupportErrorInfoImpl<&IID_ITestNamedShapes>,
      public CComObjectRootEx<CComMultiThreadModel>,
      public CComCoClass<CTestNamedShapes, &CLSID_TestNamedShapes> {
public:
    DECLARE_NO_REGISTRY()
    DECLARE_KO_CLASS_NAME(TestNamedShapes)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(CTestNamedShapes)
        COM_INTERFACE_ENTRY(ITestNamedShapes)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
        COM_INTERFACE_ENTRY(ITVOObject)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
    END_COM_MAP()
};
