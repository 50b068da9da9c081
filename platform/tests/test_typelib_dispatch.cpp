// Late-bound calls through IDispatch into an object whose dispatch comes from generated type
// information: names, properties, methods, optional arguments, by-reference arguments, errors.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "typelib_test_shape.h"

namespace {

// Calls one shape object late-bound through its IDispatch pointer and checks both what the caller
// gets back and what the object recorded in its own fields. The fixture creates a fresh object for
// each test and gives up the creation reference afterwards; disp is a second view of that object,
// with no reference of its own. The tests wrap disp in a DispClient and read the outcome of the
// latest call from its hr, argErr and excep, so these must be checked before the next call. The
// last test goes through ITypeInfo::Invoke instead, with an interface that has no IDispatch.
class Dispatch : public ::testing::Test {
protected:
    void SetUp() override {
        shape = TlShapeObject::create();
        // The cast path matters: later tests compare returned pointers with the IDispatch reached
        // through ITlSquare, and COM pointers to one object differ by interface.
        disp = static_cast<ITlSquare*>(shape);
    }
    void TearDown() override { shape->Release(); }

    TlShapeObject* shape = nullptr;
    IDispatch* disp = nullptr;
};

// Reads the text of a BSTR result. Another type records a failure and yields an empty string, so
// the wrong union member is never read; a null BSTR also counts as empty text.
std::wstring bstr_of(const Var& v) {
    // This has to be EXPECT, since the ASSERT macros need a function that returns void.
    EXPECT_EQ(v.v.vt, VT_BSTR);
    return v.v.vt == VT_BSTR && v.v.bstrVal ? std::wstring(v.v.bstrVal) : std::wstring();
}

TEST_F(Dispatch, NamesAreFoundWithoutRegardToCase) {
    struct Case {
        const wchar_t* name;
        DISPID id;
    } cases[] = {{L"Left", 1}, {L"left", 1}, {L"LEFT", 1}, {L"Side", 100}, {L"_NewEnum", DISPID_NEWENUM},
                 {L"item", DISPID_VALUE}, {L"Clone", 1001}, {L"grow", 0x60030002}};
    DispClient c(disp);
    for (const Case& k : cases) {
        EXPECT_EQ(c.id(k.name), k.id) << testing::PrintToString(std::wstring(k.name));
        EXPECT_EQ(c.hr, S_OK);
    }
}

TEST_F(Dispatch, UnknownNamesAnswerUnknownName) {
    LPOLESTR names[] = {const_cast<LPOLESTR>(L"Nowhere")};
    // Preset to a value other than DISPID_UNKNOWN, so the check below proves that the failed
    // lookup wrote the slot.
    DISPID id = 7;
    EXPECT_EQ(disp->GetIDsOfNames(IID_NULL, names, 1, 0, &id), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(id, DISPID_UNKNOWN);

    // A known member with one known and one unknown argument name.
    LPOLESTR withArgs[] = {const_cast<LPOLESTR>(L"move"), const_cast<LPOLESTR>(L"DY"),
                           const_cast<LPOLESTR>(L"dz")};
    // Slot 0 takes the member and the later slots take its arguments, as zero-based parameter
    // positions: DY is the second parameter of Move, hence 1. One unknown name fails the whole
    // call, yet the names that were found still get their ids.
    DISPID ids[3] = {};
    EXPECT_EQ(disp->GetIDsOfNames(IID_NULL, withArgs, 3, 0, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], 8);
    EXPECT_EQ(ids[1], 1);
    EXPECT_EQ(ids[2], DISPID_UNKNOWN);
}

TEST_F(Dispatch, PropertiesRoundTripByName) {
    // vt is the type the getter must answer with. Colour is an enum, but it travels as a plain
    // VT_I4 in both directions.
    struct Case {
        const wchar_t* name;
        Var put;
        VARTYPE vt;
    } cases[] = {
        {L"Left", Var::i4(-17), VT_I4},
        {L"Name", Var::str(L"box"), VT_BSTR},
        {L"Colour", Var::i4(tlBlue), VT_I4},
        {L"Ratio", Var::r8(0.25), VT_R8},
        {L"Visible", Var::boolean(true), VT_BOOL},
        {L"Tag", Var::str(L"anything"), VT_BSTR},
        {L"Side", Var::i4(9), VT_I4},
    };
    DispClient c(disp);
    for (Case& k : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(k.name)));
        EXPECT_EQ(c.put(k.name, k.put), S_OK);
        Var got = c.get(k.name);
        // Both checks are fatal because the switch below picks the union member by type and would
        // otherwise compare meaningless data.
        ASSERT_EQ(c.hr, S_OK);
        ASSERT_EQ(got.v.vt, k.vt);
        Var want = k.put;
        switch (k.vt) {
        case VT_I4: EXPECT_EQ(got.v.lVal, want.v.lVal); break;
        case VT_BSTR: EXPECT_STREQ(got.v.bstrVal, want.v.bstrVal); break;
        case VT_R8: EXPECT_EQ(got.v.dblVal, want.v.dblVal); break;
        case VT_BOOL: EXPECT_EQ(got.v.boolVal, want.v.boolVal); break;
        // A new row with a type not handled here fails instead of passing without a comparison.
        default: FAIL();
        }
    }
    // Looking at the fields directly shows that the values reached the object with the right
    // meaning, which a matching put and get alone would not prove.
    EXPECT_EQ(shape->left, -17);
    EXPECT_EQ(shape->colour, tlBlue);
    EXPECT_EQ(shape->side, 9);
}

TEST_F(Dispatch, OptionalArgumentsTakeTheirDefaults) {
    // Scale multiplies this by its factor: 4.0 * 1.5 = 6.0 by default and 4.0 * 0.5 = 2.0 when
    // given. The second result also shows that the first call left ratio alone. All these values
    // are exact in binary, so plain equality works.
    shape->ratio = 4.0;
    // Move answers dx + dy, so 3 alone gives 3 + 5 = 8. In the text from Describe, the part after
    // the bar reports the VARIANT: an argument of value 1 shows as 3, which is the number of
    // VT_I4, and an omitted one shows as missing.
    struct Case {
        const wchar_t* method;
        std::vector<Var> args;
        Var expect;
    } cases[] = {
        {L"Move", {Var::i4(3)}, Var::i4(8)},                             // dy defaults to 5
        {L"Move", {Var::i4(3), Var::i4(4)}, Var::i4(7)},
        {L"Move", {Var::i4(3), Var::missing()}, Var::i4(8)},              // marked as left out
        {L"Describe", {}, Var::str(L"none|missing")},                     // BSTR default, VARIANT without
        {L"Describe", {Var::str(L"x")}, Var::str(L"x|missing")},
        {L"Describe", {Var::missing(), Var::i4(1)}, Var::str(L"none|3")},
        {L"Scale", {}, Var::r8(6.0)},                                     // double default 1.5
        {L"Scale", {Var::r8(0.5)}, Var::r8(2.0)},
    };
    DispClient c(disp);
    for (Case& k : cases) {
        Var r = c.call(k.method, k.args);
        // Several rows share a method, so the argument count helps to tell which one failed.
        ASSERT_EQ(c.hr, S_OK) << k.args.size();
        ASSERT_EQ(r.v.vt, k.expect.v.vt);
        if (r.v.vt == VT_BSTR)
            EXPECT_STREQ(r.v.bstrVal, k.expect.v.bstrVal);
        else if (r.v.vt == VT_R8)
            EXPECT_EQ(r.v.dblVal, k.expect.v.dblVal);
        else
            EXPECT_EQ(r.v.lVal, k.expect.v.lVal);
    }
}

TEST_F(Dispatch, CloneWithoutArgumentIsDeep) {
    DispClient c(disp);
    shape->left = 5;
    Var r = c.call(L"Clone");
    ASSERT_EQ(c.hr, S_OK);
    ASSERT_EQ(r.v.vt, VT_DISPATCH);
    // Nothing was passed, so this value can only be the declared default of the parameter.
    EXPECT_EQ(shape->lastDeep, VARIANT_TRUE);
    DispClient copy(r.v.pdispVal);
    Var left = copy.get(L"Left");
    // The copy carries the state the object had at the time of the call.
    EXPECT_EQ(left.v.lVal, 5);

    // An explicit false differs from the default, which shows that a given argument is not
    // overridden by it.
    Var shallow = c.call(L"Clone", {Var::boolean(false)});
    ASSERT_EQ(c.hr, S_OK);
    EXPECT_EQ(shape->lastDeep, VARIANT_FALSE);
}

// Names resolve to parameter positions, here dy to 1 and dx to 0, and the arguments are then
// matched by those ids and not by the order in which they are given.
TEST_F(Dispatch, NamedArgumentsFindTheirParameters) {
    DispClient c(disp);
    LPOLESTR names[] = {const_cast<LPOLESTR>(L"Move"), const_cast<LPOLESTR>(L"dy"), const_cast<LPOLESTR>(L"dx")};
    DISPID ids[3];
    ASSERT_EQ(disp->GetIDsOfNames(IID_NULL, names, 3, 0, ids), S_OK);
    // Both arguments are named and dy comes first: 1 + 10 = 11.
    Var r = c.invoke_id(ids[0], DISPATCH_METHOD, {}, {{ids[1], Var::i4(10)}, {ids[2], Var::i4(1)}});
    EXPECT_EQ(c.hr, S_OK);
    EXPECT_EQ(r.v.lVal, 11);
    // A positional argument fills dx and the named one fills dy: 2 + 20 = 22.
    r = c.invoke_id(ids[0], DISPATCH_METHOD, {Var::i4(2)}, {{ids[1], Var::i4(20)}});
    EXPECT_EQ(r.v.lVal, 22);
}

TEST_F(Dispatch, PropertyPutWithAnIndexAndDispidValue) {
    TlShapeObject* other = TlShapeObject::create();
    other->left = 42;
    DispClient c(disp);
    // Item is the value member: put with the index positional and the value named.
    c.invoke_id(DISPID_VALUE, DISPATCH_PROPERTYPUT, {Var::i4(1)},
                {{DISPID_PROPERTYPUT, Var::dispatch(static_cast<ITlSquare*>(other))}});
    EXPECT_EQ(c.hr, S_OK);
    // The value was handed over as an IDispatch and is stored as an ITlShape, so the comparison
    // uses the pointer of that interface.
    EXPECT_EQ(shape->items[1], static_cast<ITlShape*>(other));
    // Callers that cannot tell a method from an indexed property set both flags; the getter must
    // answer to the combination.
    Var item = c.invoke_id(DISPID_VALUE, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {Var::i4(1)});
    ASSERT_EQ(c.hr, S_OK);
    ASSERT_EQ(item.v.vt, VT_DISPATCH);
    EXPECT_EQ(item.v.pdispVal, static_cast<IDispatch*>(static_cast<ITlSquare*>(other)));
    // The index checked by the object itself comes back as its failure; the object supports error
    // information, so as an exception.
    c.invoke_id(DISPID_VALUE, DISPATCH_PROPERTYGET, {Var::i4(7)});
    // The outer code says only that an exception was raised; the code the object returned moves to
    // scode.
    EXPECT_EQ(c.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(c.excep.scode, DISP_E_BADINDEX);
    // With the support switched off, the same failing call must hand back the object's own code
    // directly.
    shape->errorInfoSupported = false;
    c.invoke_id(DISPID_VALUE, DISPATCH_PROPERTYGET, {Var::i4(7)});
    EXPECT_EQ(c.hr, DISP_E_BADINDEX);
    other->Release();

    // This is the member that enumeration loops ask for. Its result is typed as IUnknown, so the
    // caller has to query for the enumerator interface.
    Var e = c.invoke_id(DISPID_NEWENUM, DISPATCH_PROPERTYGET, {});
    ASSERT_EQ(c.hr, S_OK);
    ASSERT_EQ(e.v.vt, VT_UNKNOWN);
    EXPECT_NE(e.v.punkVal, nullptr);
}

TEST_F(Dispatch, ObjectPropertyQueriesForTheDeclaredInterface) {
    TlShapeObject* other = TlShapeObject::create();
    DispClient c(disp);
    // Handed as IUnknown, received as ITlShape.
    EXPECT_EQ(c.put(L"Next", Var::unknown(static_cast<ITlInternal*>(other))), S_OK);
    // The pointer passed in belongs to ITlInternal, which has a different vtable. Equality with
    // the ITlShape pointer shows that the interface was queried for; storing the argument as it
    // came would make later calls land in the wrong methods.
    EXPECT_EQ(shape->next, static_cast<ITlShape*>(other));
    Var got = c.get(L"Next");
    ASSERT_EQ(got.v.vt, VT_DISPATCH);
    EXPECT_EQ(got.v.pdispVal, static_cast<IDispatch*>(static_cast<ITlSquare*>(other)));
    // NULL clears it.
    EXPECT_EQ(c.put(L"Next", Var::dispatch(nullptr)), S_OK);
    // NULL is a legal object value and needs no query.
    EXPECT_EQ(shape->next, nullptr);
    // Assigned by reference, as scripts set objects: the put takes it.
    c.invoke_id(7, DISPATCH_PROPERTYPUTREF, {}, {{DISPID_PROPERTYPUT, Var::dispatch(static_cast<ITlSquare*>(other))}});
    // Member 7 is Next. A by-reference assignment is accepted by the ordinary put, so the outcome
    // must equal that of the put above.
    EXPECT_EQ(c.hr, S_OK);
    EXPECT_EQ(shape->next, static_cast<ITlShape*>(other));
    other->Release();
}

TEST_F(Dispatch, ByReferenceArgumentsAreWrittenBack) {
    DispClient c(disp);
    LONG n = 21;
    // An in-out BSTR may be freed and replaced by the method, so it has to come from the BSTR
    // allocator; a literal would not do.
    BSTR s = SysAllocString(L"abc");
    c.call(L"Swap", {Var::byref(VT_I4, &n), Var::byref(VT_BSTR, &s)});
    EXPECT_EQ(c.hr, S_OK);
    // Swap doubles the number and reverses the text, so values left unwritten are noticed: 21
    // becomes 42 and abc becomes cba.
    EXPECT_EQ(n, 42);
    EXPECT_STREQ(s, L"cba");
    SysFreeString(s);

    // The slots start out with values different from the expected ones. The enum parameter is
    // received in an ordinary LONG.
    LONG count = 0;
    IDispatch* obj = nullptr;
    LONG colour = 0;
    c.call(L"Fetch", {Var::byref(VT_I4, &count), Var::byref(VT_DISPATCH, &obj), Var::byref(VT_I4, &colour)});
    EXPECT_EQ(c.hr, S_OK);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(obj, disp);
    EXPECT_EQ(colour, tlBlue);
    // An out interface pointer arrives with a reference that belongs to the caller, even though
    // here it is the very object under test.
    if (obj) obj->Release();

    // An IUnknown slot receives the object too.
    IUnknown* unk = nullptr;
    c.call(L"Fetch", {Var::byref(VT_I4, &count), Var::byref(VT_UNKNOWN, &unk), Var::byref(VT_I4, &colour)});
    EXPECT_EQ(c.hr, S_OK);
    // The object has an IUnknown base under ITlInternal as well, so the cast must name the path to
    // be unambiguous.
    EXPECT_EQ(unk, static_cast<IUnknown*>(static_cast<ITlSquare*>(shape)));
    if (unk) unk->Release();
}

TEST_F(Dispatch, InOutObjectsAreReadOrReplaced) {
    TlShapeObject* other = TlShapeObject::create();
    other->left = 61;
    IDispatch* slot = static_cast<ITlSquare*>(other);
    // From here other has two references, one for the local variable and one for the slot.
    other->AddRef();  // the slot's own reference
    DispClient c(disp);
    c.call(L"Exchange", {Var::byref(VT_DISPATCH, &slot), Var::boolean(false)});
    EXPECT_EQ(c.hr, S_OK);
    EXPECT_EQ(shape->left, 61);  // read through the object handed in
    // With false the object is read and the slot keeps both its pointer and its reference.
    EXPECT_EQ(slot, static_cast<IDispatch*>(static_cast<ITlSquare*>(other)));
    c.call(L"Exchange", {Var::byref(VT_DISPATCH, &slot), Var::boolean(true)});
    EXPECT_EQ(c.hr, S_OK);
    EXPECT_EQ(slot, disp);  // replaced; the slot's reference to the other object was given up
    // The replacement came with a reference to the shape, which now belongs to the slot.
    slot->Release();
    // A count of zero proves the balance: the exchange gave up the slot's reference and this call
    // gives up the creation reference. A leak would leave the count above zero.
    EXPECT_EQ(other->Release(), 0u);

    // An empty slot, a slot of the wrong kind, an object without the interface.
    slot = nullptr;
    c.call(L"Exchange", {Var::byref(VT_DISPATCH, &slot), Var::boolean(false)});
    // S_FALSE is a success code from the method and must come through unchanged instead of being
    // flattened to S_OK.
    EXPECT_EQ(c.hr, S_FALSE);
    IUnknown* unk = nullptr;
    c.call(L"Exchange", {Var::byref(VT_UNKNOWN, &unk), Var::boolean(false)});
    // An in-out slot is stricter than the pure out slot of Fetch, which does accept VT_UNKNOWN.
    EXPECT_EQ(c.hr, DISP_E_TYPEMISMATCH);
    // Argument indexes count in the order of DISPPARAMS, which stores arguments last to first. The
    // first of two arguments therefore has index 1.
    EXPECT_EQ(c.argErr, 1u);
    // An automation object that denies every interface but IUnknown and IDispatch, so the query
    // for the shape interface fails. It lives on the stack, so the reference methods return
    // constants and nothing is ever deleted.
    struct NoShape final : IDispatch {
        STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
            *ppv = riid == IID_IUnknown || riid == IID_IDispatch ? this : nullptr;
            return *ppv ? S_OK : E_NOINTERFACE;
        }
        STDMETHODIMP_(ULONG) AddRef() override { return 2; }
        STDMETHODIMP_(ULONG) Release() override { return 1; }
        STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
        STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
        STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
        STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
            return E_NOTIMPL;
        }
    } stranger;
    slot = &stranger;
    c.call(L"Exchange", {Var::byref(VT_DISPATCH, &slot), Var::boolean(true)});
    EXPECT_EQ(c.hr, DISP_E_TYPEMISMATCH);
    // A refused argument must leave the caller's slot as it was, neither cleared nor replaced.
    EXPECT_EQ(slot, static_cast<IDispatch*>(&stranger));
}

// A method that reads its out parameter finds it cleared: NULL for an interface pointer, an
// empty VARIANT with no data. The calls before it leave their values in memory that the next
// call's slots may take over.
TEST_F(Dispatch, OutSlotsReachTheMethodCleared) {
    DispClient c(disp);
    EXPECT_EQ(c.put(L"Next", Var::dispatch(disp)), S_OK);
    // Later rounds also run after Peek and PeekTag themselves, so reuse of their own slots is
    // covered too.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        Var next = c.get(L"Next");  // a retval slot that held an object
        ASSERT_EQ(next.v.vt, VT_DISPATCH);
        // Leaves a string result behind, as the property get above leaves an object pointer.
        Var text = c.call(L"Describe", {Var::str(L"left over")});
        ASSERT_EQ(c.hr, S_OK);

        Var seen = c.call(L"Peek");
        EXPECT_EQ(c.hr, S_OK);
        // peeked holds what the method found in its out parameter on entry.
        EXPECT_EQ(shape->peeked, nullptr);
        c.call(L"PeekTag");
        EXPECT_EQ(c.hr, S_OK);
        VARIANT cleared;
        // VariantInit promises only an empty type tag. The comparison covers every byte, including
        // the reserved fields and the payload, so the reference value is zeroed completely.
        std::memset(&cleared, 0, sizeof cleared);
        EXPECT_EQ(std::memcmp(&shape->peekedTag, &cleared, sizeof cleared), 0);
    }
    // The object was made to refer to itself above; clear that link before the fixture releases
    // the object.
    EXPECT_EQ(c.put(L"Next", Var::dispatch(nullptr)), S_OK);
}

TEST_F(Dispatch, EveryAutomationTypeReachesTheMethod) {
    DispClient c(disp);
    // These variants are filled by hand, so the type tag and the union member must be kept in
    // step.
    Var d;
    d.v.vt = VT_DATE;
    d.v.date = 2.5;
    Var cy;
    cy.v.vt = VT_CY;
    // VT_CY holds an integer scaled by 10000, so this is 1.2345 as currency. The method reports
    // the raw integer.
    cy.v.cyVal.int64 = 12345;
    Var b;
    b.v.vt = VT_UI1;
    // Above 127, so treating the byte as signed would give -56.
    b.v.bVal = 200;
    Var ul;
    ul.v.vt = VT_UI4;
    // Above the largest LONG, so a signed reading would give -294967296.
    ul.v.ulVal = 4000000000u;
    Var f;
    f.v.vt = VT_R4;
    f.v.fltVal = 0.5f;
    Var i;
    i.v.vt = VT_INT;
    i.v.intVal = -3;
    Var r = c.call(L"Mix", {Var::i2(-2), b, ul, f, d, cy, Var::unknown(static_cast<ITlSquare*>(shape)),
                            Var::dispatch(disp), i});
    ASSERT_EQ(c.hr, S_OK);
    // Each value carries its label, so arguments that change places are noticed. Nine arguments go
    // in but ten values come out: colour was not passed, and 16 is tlBlue.
    EXPECT_EQ(bstr_of(r), L"s=-2 b=200 ul=4000000000 f=0.5 d=2.5 cy=12345 unk=1 disp=1 i=-3 colour=16");
}

TEST_F(Dispatch, ArgumentsOfTheSameValueInOtherTypesAreConverted) {
    DispClient c(disp);
    // The parameter is a LONG, so each value is coerced to VT_I4. True becomes -1 and not 1,
    // because VARIANT_TRUE has all bits set.
    struct Case {
        Var value;
        LONG expect;
    } cases[] = {{Var::i2(12), 12}, {Var::r8(7.0), 7}, {Var::str(L"42"), 42}, {Var::boolean(true), -1}};
    for (Case& k : cases) {
        EXPECT_EQ(c.put(L"Left", k.value), S_OK);
        EXPECT_EQ(shape->left, k.expect);
    }
    // A by-reference argument to a by-value parameter is read through.
    LONG n = 77;
    EXPECT_EQ(c.put(L"Left", Var::byref(VT_I4, &n)), S_OK);
    EXPECT_EQ(shape->left, 77);
    Var inner = Var::i4(78);
    // Two steps are needed here: from the reference to the inner VARIANT, and from there to its
    // number.
    EXPECT_EQ(c.put(L"Left", Var::byref(VT_VARIANT, &inner.v)), S_OK);
    EXPECT_EQ(shape->left, 78);
}

TEST_F(Dispatch, WrongCallsAnswerTheirErrors) {
    TlShapeObject* other = TlShapeObject::create();
    // argErr is the index of the offending argument, with the last one at 0, and UINT(-1) where no
    // argument is blamed. Named arguments come before positional ones in that order, so the named
    // one in the out-of-range row has index 0. A required argument that was never given has no
    // index to report. In the row named twice, the positional 1 and the named 0 both claim dx.
    struct Case {
        const char* what;
        DISPID member;
        WORD flags;
        std::vector<Var> args;
        std::vector<std::pair<DISPID, Var>> named;
        HRESULT hr;
        UINT argErr;
    } cases[] = {
        {"unknown member", 555, DISPATCH_METHOD, {}, {}, DISP_E_MEMBERNOTFOUND, UINT(-1)},
        {"get of a method", 8, DISPATCH_PROPERTYGET, {Var::i4(1)}, {}, DISP_E_MEMBERNOTFOUND, UINT(-1)},
        {"method call of a get-only property", 1004, DISPATCH_METHOD, {}, {}, DISP_E_MEMBERNOTFOUND, UINT(-1)},
        {"put of a get-only property", 1004, DISPATCH_PROPERTYPUT, {}, {{DISPID_PROPERTYPUT, Var::str(L"x")}},
         DISP_E_MEMBERNOTFOUND, UINT(-1)},
        {"too many arguments", 1, DISPATCH_PROPERTYGET, {Var::i4(1)}, {}, DISP_E_BADPARAMCOUNT, UINT(-1)},
        {"too few arguments", 8, DISPATCH_METHOD, {}, {}, DISP_E_BADPARAMCOUNT, UINT(-1)},
        {"required one marked as left out", 8, DISPATCH_METHOD, {Var::missing()}, {}, DISP_E_PARAMNOTOPTIONAL, 0},
        {"required one not named", 8, DISPATCH_METHOD, {}, {{1, Var::i4(2)}}, DISP_E_PARAMNOTOPTIONAL, UINT(-1)},
        {"named parameter out of range", 8, DISPATCH_METHOD, {Var::i4(1)}, {{5, Var::i4(2)}}, DISP_E_PARAMNOTFOUND, 0},
        {"named twice", 8, DISPATCH_METHOD, {Var::i4(1)}, {{0, Var::i4(2)}}, DISP_E_PARAMNOTFOUND, 0},
        {"text that is no number", 1, DISPATCH_PROPERTYPUT, {}, {{DISPID_PROPERTYPUT, Var::str(L"abc")}},
         DISP_E_TYPEMISMATCH, 0},
        {"second argument of the wrong type", 8, DISPATCH_METHOD, {Var::i4(1), Var::str(L"x")}, {},
         DISP_E_TYPEMISMATCH, 0},
        {"NULL object", 7, DISPATCH_PROPERTYPUT, {},
         {{DISPID_PROPERTYPUT, Var::unknown(static_cast<ISupportErrorInfo*>(nullptr))}}, S_OK, UINT(-1)},
        {"number for an object", 7, DISPATCH_PROPERTYPUT, {}, {{DISPID_PROPERTYPUT, Var::i4(3)}},
         DISP_E_TYPEMISMATCH, 0},
        {"by value for by reference", 10, DISPATCH_METHOD, {Var::i4(1), Var::str(L"x")}, {}, DISP_E_TYPEMISMATCH,
         1},
        {"by reference of another type", 10, DISPATCH_METHOD, {Var::byref(VT_I2, nullptr), Var::str(L"x")}, {},
         DISP_E_TYPEMISMATCH, 1},
    };
    DispClient c(disp);
    for (Case& k : cases) {
        SCOPED_TRACE(k.what);
        c.invoke_id(k.member, k.flags, k.args, k.named);
        EXPECT_EQ(c.hr, k.hr);
        EXPECT_EQ(c.argErr, k.argErr);
    }
    // An object without ITlShape given for Next.
    struct Plain final : IUnknown {
        // Answers to IUnknown alone, so it passes as an object but fails the query for ITlShape.
        STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
            if (riid == IID_IUnknown) {
                *ppv = this;
                return S_OK;
            }
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        // The object is on the stack, so the count is a constant.
        STDMETHODIMP_(ULONG) AddRef() override { return 2; }
        STDMETHODIMP_(ULONG) Release() override { return 1; }
    } plain;
    c.invoke_id(7, DISPATCH_PROPERTYPUT, {}, {{DISPID_PROPERTYPUT, Var::unknown(&plain)}});
    EXPECT_EQ(c.hr, DISP_E_TYPEMISMATCH);
    EXPECT_EQ(c.argErr, 0u);
    // The NULL row of the table left Next empty, and none of the refused puts may have changed
    // that.
    EXPECT_EQ(shape->next, nullptr);
    other->Release();
}

TEST_F(Dispatch, FailuresCarryTheErrorInformation) {
    DispClient c(disp);
    c.call(L"Fail", {Var::i4(E_INVALIDARG)});
    EXPECT_EQ(c.hr, DISP_E_EXCEPTION);
    // Fail returns the code it is given, so the code must reappear in scode together with the
    // texts from the error object.
    EXPECT_EQ(c.excep.scode, E_INVALIDARG);
    EXPECT_STREQ(c.excep.bstrDescription, L"failed on purpose");
    EXPECT_STREQ(c.excep.bstrSource, L"Tabulon.Shape");
    IErrorInfo* left = nullptr;
    // S_FALSE means that the thread holds no error object. One left behind could be mistaken for
    // the details of a later failure.
    EXPECT_EQ(GetErrorInfo(0, &left), S_FALSE);  // taken over by the call

    // Without error-information support for the interface the failure comes back as it is.
    shape->errorInfoSupported = false;
    c.call(L"Fail", {Var::i4(E_ACCESSDENIED)});
    EXPECT_EQ(c.hr, E_ACCESSDENIED);
    // The error object belongs to the thread and not to the shape, so anything still set would
    // outlive this test.
    SetErrorInfo(0, nullptr);
}

// Implements both interfaces declared outside the library.
class Referenced final : public ITlReferenced, public ITlOutside {
public:
    // Both bases bring their own IUnknown. IUnknown is answered through ITlReferenced so that the
    // identity pointer stays the same, and each interface needs its own cast because the result is
    // an untyped pointer.
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IUnknown || riid == IID_ITlReferenced) {
            *ppv = static_cast<ITlReferenced*>(this);
        } else if (riid == IID_ITlOutside) {
            *ppv = static_cast<ITlOutside*>(this);
        } else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        return S_OK;
    }
    // Instances live on the stack, so counting is replaced by constants.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP Label(const wchar_t*, REFIID, void** ppv) override {
        *ppv = nullptr;
        return E_NOTIMPL;
    }
    // The number is unusual enough to show in the Link test that the call really arrived here.
    STDMETHODIMP Value(LONG* v) override {
        *v = 5150;
        return S_OK;
    }
    STDMETHODIMP GetIds(ULONG* count, IID** ids) override {
        *count = 0;
        *ids = nullptr;
        return S_OK;
    }
    STDMETHODIMP Count(LONG* n) override {
        *n = 0;
        return S_OK;
    }
};

TEST_F(Dispatch, PlainInterfaceIsCallableThroughItsTypeInfo) {
    ITypeLib* lib = nullptr;
    ASSERT_EQ(LoadRegTypeLib(LIBID_TabulonTypeLibTest, 1, 0, 0, &lib), S_OK);
    ITypeInfo* info = nullptr;
    ASSERT_EQ(lib->GetTypeInfoOfGuid(IID_ITlInternal, &info), S_OK);
    // ITypeInfo::Invoke takes a void pointer, so the compiler cannot adjust it. The conversion has
    // to happen here, or the call would go through the vtable of another interface.
    ITlInternal* internal = shape;
    Var v = Var::i4(31);
    // The value of a property put must be a named argument with this id, even when it is the only
    // argument.
    DISPID putId = DISPID_PROPERTYPUT;
    DISPPARAMS put{&v.v, &putId, 1, 1};
    EXPECT_EQ(info->Invoke(internal, 1, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(shape->secret, 31);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    Var r;
    EXPECT_EQ(info->Invoke(internal, 1, DISPATCH_PROPERTYGET, &none, &r.v, nullptr, nullptr), S_OK);
    // The getter keeps the declared type, so INT comes back as VT_INT although VT_I4 has the same
    // size.
    EXPECT_EQ(r.v.vt, VT_INT);
    EXPECT_EQ(r.v.intVal, 31);
    LPOLESTR names[] = {const_cast<LPOLESTR>(L"touch")};
    DISPID id;
    ASSERT_EQ(info->GetIDsOfNames(names, 1, &id), S_OK);
    EXPECT_EQ(info->Invoke(internal, id, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(shape->touched, 1);
    // Without an instance there is no vtable to call through, so this is refused as a bad
    // argument.
    EXPECT_EQ(info->Invoke(nullptr, id, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr), E_INVALIDARG);

    // An argument of an interface declared outside the library.
    Referenced ref;
    Var arg = Var::unknown(static_cast<ITlReferenced*>(&ref));
    DISPPARAMS one{&arg.v, nullptr, 1, 0};
    names[0] = const_cast<LPOLESTR>(L"Link");
    ASSERT_EQ(info->GetIDsOfNames(names, 1, &id), S_OK);
    Var linked;
    EXPECT_EQ(info->Invoke(internal, id, DISPATCH_METHOD, &one, &linked.v, nullptr, nullptr), S_OK);
    // The number comes from Referenced::Value, so Link received a usable pointer of the outside
    // interface.
    EXPECT_EQ(linked.v.lVal, 5150);
    info->Release();

    // Members with types beyond automation are described but not callable.
    ASSERT_EQ(lib->GetTypeInfoOfGuid(IID_ITlReferenced, &info), S_OK);
    names[0] = const_cast<LPOLESTR>(L"Label");
    ASSERT_EQ(info->GetIDsOfNames(names, 1, &id), S_OK);
    // The empty argument list does not fit Label either, but the answer is about the member and
    // not the argument count: whether a member can be called is decided first.
    EXPECT_EQ(info->Invoke(static_cast<ITlReferenced*>(&ref), id, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
              DISP_E_MEMBERNOTFOUND);
    info->Release();
    lib->Release();
}

}  // namespace
