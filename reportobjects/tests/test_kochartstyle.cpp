// The chart style: its two faces, the defaults, the subtype rule of the type setter, text options
// that are always there (and a failure to make them that is never dropped), the copy through the
// internal face that leaves an object of another class alone, and both persistence paths.
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <new>

#include "chart_test_support.h"

// Allocation failures on demand: while armed, the n-th call of the global operator new from now
// fails (std::bad_alloc), the module's allocations included. The sanitizer's allocator keeps its
// own operator new, so there the test that needs this is skipped.
namespace {
// Disarmed while negative. A value n lets n allocations pass and fails the one after them: armed
// with 2, two calls count it down to 0 and the third throws and leaves -1, so one arming causes at
// most one failure. Being thread_local, it leaves allocations on other threads alone.
thread_local long g_failCountdown = -1;
// Records that the armed failure really fired. The sweep needs it because a call may finish before
// the countdown reaches its allocation, and the result code alone would not show that.
thread_local bool g_failed = false;
}  // namespace

#ifndef KO_UNDER_ASAN
// Replaces the global operator new of the whole program, so it must behave like the standard one
// while disarmed: return memory or throw std::bad_alloc, never null.
void* operator new(std::size_t size) {
    // The test for a negative value comes first, so a disarmed countdown is not decremented any
    // further. The post-decrement compares the old value, which makes 0 mean that this very call
    // fails.
    if (g_failCountdown >= 0 && g_failCountdown-- == 0) {
        g_failed = true;
        throw std::bad_alloc();
    }
    // A request for 0 bytes becomes 1 because malloc(0) may return null, which would be taken for
    // exhausted memory here, while operator new has to give a real pointer for size 0.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// The standard operator delete frees with free, which fits.
#endif

namespace chart_test {
namespace {

using Style = ITVOChartStyle;
using Internal = ITVOChartStyleInternal;

// Runs call with the n-th allocation failing, for n = 0, 1, ... until the call runs without any
// failing; check sees each run's result and whether an allocation failed in it.
void SweepAllocationFailures(const std::function<HRESULT()>& call, const std::function<void(HRESULT, bool)>& check) {
    // A call that makes three allocations fails at n = 0, 1 and 2 and ends the sweep at n = 3. The
    // bound of 2000 stops a call that would meet a failure in every run; the test then fails below
    // instead of looping forever.
    for (long n = 0; n < 2000; ++n) {
        g_failed = false;
        g_failCountdown = n;
        const HRESULT hr = call();
        // Disarms before the check runs. When the call made fewer than n + 1 allocations the
        // countdown is still armed, and the next allocation, perhaps one in the check or in a test
        // message, would fail instead.
        g_failCountdown = -1;
        check(hr, g_failed);
        // A run without a failure means that n has passed the last allocation of the call, so
        // larger values would test nothing new. The check has already seen this undisturbed run.
        if (!g_failed) return;
    }
    ADD_FAILURE() << "the call never ran without a failing allocation";
}

// An ITVOChartStyle of another class: it has no internal face.
class ForeignStyle : public ITVOChartStyle {
public:
    using Interfaces = InterfaceList<ITVOChartStyle, IDispatch>;
    // The text options may be null. The member is a CComPtr, so the object holds its own reference
    // and the caller keeps the one it had.
    explicit ForeignStyle(ITVOChartTextOptions* options) : m_options(options) {}

    STDMETHOD(GetTypeInfoCount)(UINT*) override { return E_NOTIMPL; }
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHOD(Invoke)(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }
    // Copying, cloning and comparing are not implemented on this side: the tests call them on the
    // real style and pass this object as the other party, where its type and its text options are
    // what can be observed.
    STDMETHOD(Clone)(VARIANT_BOOL, ITVOChartStyle**) override { return E_NOTIMPL; }
    STDMETHOD(CopyTo)(ITVOChartStyle*, VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHOD(Equals)(ITVOChartStyle*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHOD(get_ClassName)(BSTR*) override { return E_NOTIMPL; }
    STDMETHOD(get_Type)(VoChartStyleTypeEnum* out) override {
        *out = m_type;
        return S_OK;
    }
    STDMETHOD(put_Type)(VoChartStyleTypeEnum value) override {
        m_type = value;
        return S_OK;
    }
    STDMETHOD(get_TextOptions)(ITVOChartTextOptions** out) override {
        *out = m_options;
        // The caller receives a reference of its own, as COM requires for an interface handed out.
        // Without the AddRef, the caller's release would take away the reference that m_options
        // holds.
        if (m_options) m_options->AddRef();
        return S_OK;
    }
    STDMETHOD(put_TextOptions)(ITVOChartTextOptions* value) override {
        // The smart pointer takes a reference to the new value and releases the old one. Null is
        // accepted and empties the member.
        m_options = value;
        return S_OK;
    }

protected:
    // Protected and not virtual: the object can be destroyed only by way of a derived class, here
    // the UnknownImpl wrapper the copy test creates it with.
    ~ForeignStyle() = default;

private:
    CComPtr<ITVOChartTextOptions> m_options;
    // Differs from the Pie that Populated() sets, so a copy that wrote the type into this object
    // before failing would be noticed.
    VoChartStyleTypeEnum m_type = voChartStyleTypeLine;
};

// One member of the internal face: how it reads as a number and how a test value is put.
struct Member {
    // Used in failure messages and to recognise the Type and Subtype rows in the setter test.
    const wchar_t* name;
    double fresh;  // a new style's value (booleans: -1 for TRUE)
    // Reading as double lets one table hold enums, integers, booleans and floating point members,
    // and a plain comparison of two numbers serves them all.
    std::function<double(Internal*)> get;
    std::function<HRESULT(Internal*)> putOther;  // puts a value unlike the default
};

// Wraps a getter into a function that reads a number. T is deduced from the getter's out
// parameter, so enum, int, VARIANT_BOOL and double getters share this code. The value starts at
// zero and the getter must answer S_OK, so a failing getter is reported here and not mistaken for
// a member that reads 0.
template <class T>
std::function<double(Internal*)> Reader(HRESULT (STDMETHODCALLTYPE Internal::*get)(T*)) {
    return [get](Internal* i) {
        T v{};
        EXPECT_EQ((i->*get)(&v), S_OK);
        return double(v);
    };
}
// Binds a setter and the value to put, to be run later on whichever style is passed in. T is
// deduced from both arguments and the two must agree, so the value needs the setter's exact type:
// a plain 2 for a double setter would not compile, while 2.5 does.
template <class T>
std::function<HRESULT(Internal*)> Putter(HRESULT (STDMETHODCALLTYPE Internal::*put)(T), T value) {
    return [put, value](Internal* i) { return (i->*put)(value); };
}
// Builds a table row from the bare member name: the wide string for messages, the getter get_name
// and the setter put_name. A name that lacks either method on the internal face fails to compile.
#define CHART_MEMBER(name, fresh, other) \
    Member { L## #name, double(fresh), Reader(&Internal::get_##name), Putter(&Internal::put_##name, other) }

// The table that drives the default, setter, copy and compare tests; a member added here is
// covered by all of them. Type must stay ahead of Subtype: Populated() runs the rows in order, and
// the type setter would turn an earlier subtype 7 into 30, the start of Pie's block.
const std::vector<Member>& Members() {
    using E = int;  // enums are written as numbers below
    // Built once and then shared, so the rows keep their addresses. The setter test relies on that
    // when it tells the changed row from the others by comparing pointers.
    static const std::vector<Member> members = {
        CHART_MEMBER(Type, 0, voChartStyleTypePie),
        CHART_MEMBER(Subtype, 0, 7),
        CHART_MEMBER(TextDefaultOption, 0, VARIANT_BOOL(VARIANT_TRUE)),
        CHART_MEMBER(ChartColor, 0, voChartColorBW),
        CHART_MEMBER(ShowLegend, -1, VARIANT_BOOL(VARIANT_FALSE)),
        CHART_MEMBER(LegendPosition, 0, voLegendPositionLeft),
        CHART_MEMBER(IsVerticalBar, -1, VARIANT_BOOL(VARIANT_FALSE)),
        CHART_MEMBER(BarSize, 3, voBarSizeSmall),
        CHART_MEMBER(PieSize, 16, voPieSizeMin),
        CHART_MEMBER(SliceDetachment, 0, voSliceDetachmentLargestSlice),
        CHART_MEMBER(MarkerSize, 0, voMarkerSizeMedium),
        CHART_MEMBER(MarkerShape, 1, voMarkerShapeDiamond),
        CHART_MEMBER(GroupAxisXGridLine, 0, voGridTypeMinor),
        CHART_MEMBER(SeriesAxisGridLine, 0, voGridTypeBoth),
        CHART_MEMBER(AxisYGridLine, 2, voGridTypeNone),
        CHART_MEMBER(AxisY2GridLine, 2, voGridTypeMinor),
        CHART_MEMBER(YMinValue, 0, -1.5),
        CHART_MEMBER(YMaxValue, 0, 2.5),
        CHART_MEMBER(Y2MinValue, 0, -3.5),
        CHART_MEMBER(Y2MaxValue, 0, 4.5),
        CHART_MEMBER(SeriesMinValue, 0, -5.5),
        CHART_MEMBER(SeriesMaxValue, 0, 6.5),
        CHART_MEMBER(YNumberFormat, 0, voNumberFormatOneDecimal),
        CHART_MEMBER(Y2NumberFormat, 0, voNumberFormatTwoDecimal),
        CHART_MEMBER(SeriesNumberFormat, 0, voNumberFormatPercentNoDecimal),
        CHART_MEMBER(YAutoRange, -1, VARIANT_BOOL(VARIANT_FALSE)),
        CHART_MEMBER(Y2AutoRange, -1, VARIANT_BOOL(VARIANT_FALSE)),
        CHART_MEMBER(SeriesAutoRange, -1, VARIANT_BOOL(VARIANT_FALSE)),
        CHART_MEMBER(YAutoScale, 0, VARIANT_BOOL(VARIANT_TRUE)),
        CHART_MEMBER(Y2AutoScale, 0, VARIANT_BOOL(VARIANT_TRUE)),
        CHART_MEMBER(SeriesAutoScale, 0, VARIANT_BOOL(VARIANT_TRUE)),
        CHART_MEMBER(YDivisionMethod, 0, voDivisionMethodManual),
        CHART_MEMBER(Y2DivisionMethod, 0, voDivisionMethodManual),
        CHART_MEMBER(SeriesDivisionMethod, 0, voDivisionMethodManual),
        CHART_MEMBER(YManualDivision, 1, 4),
        CHART_MEMBER(Y2ManualDivision, 1, 5),
        CHART_MEMBER(SeriesManualDivision, 1, 6),
        CHART_MEMBER(ChartDataPoint, 0, voChartDataPointShowValue),
        CHART_MEMBER(DataValueNumberFormat, 0, voNumberFormatCurrencyTwoDecimal),
        CHART_MEMBER(ViewingAngle, 1, voViewingAngleBirdsEyeView),
        CHART_MEMBER(LegendLayout, 0, voLegendLayoutInvalid),
    };
    (void)sizeof(E);
    return members;
}

// Fixture of the chart style tests. Its helpers make new objects, reach the internal face of a
// style and read back the two values that the type setter may touch, the subtype and the template.
class ChartStyleTest : public ChartTest {
protected:
    CComPtr<Style> NewStyle() { return New<Style>(CLSID_ChartStyle); }
    // The internal face is a second interface of the same object, so changes made through the
    // result are seen through the style as well. The returned pointer holds a reference and keeps
    // the style alive even when the caller passed in a temporary.
    static CComPtr<Internal> InternalOf(IUnknown* s) {
        CComPtr<Internal> i;
        EXPECT_EQ(s->QueryInterface(IID_ITVOChartStyleInternal, reinterpret_cast<void**>(&i)), S_OK);
        return i;
    }
    CComPtr<ITVOStorageObject> NewStorage() { return New<ITVOStorageObject>(CLSID_StorageObject); }
    static int SubtypeOf(Internal* i) {
        // A start value that no test expects, so a getter that leaves its out parameter untouched
        // cannot pass for a subtype of 0.
        int s = -99;
        EXPECT_EQ(i->get_Subtype(&s), S_OK);
        return s;
    }
    // A style without a template answers S_OK and a null pointer, so callers test the returned
    // pointer and not a result code.
    static CComPtr<ITVOStorageObject> TemplateOf(Internal* i) {
        CComPtr<ITVOStorageObject> t;
        EXPECT_EQ(i->get_Template(&t), S_OK);
        return t;
    }
    // A style with every member of the internal face changed, a title and a template.
    CComPtr<Style> Populated() {
        CComPtr<Style> s = NewStyle();
        CComPtr<Internal> i = InternalOf(s);
        // Runs in table order: Type becomes Pie and moves the subtype to 30, then Subtype puts 7.
        // The style ends with a subtype outside Pie's block, 30 to 39, which lets the copy and
        // load tests notice a normalisation that should not take place.
        for (const Member& m : Members()) EXPECT_EQ(m.putOther(i), S_OK) << Narrow(m.name);
        // Has to follow the loop, since putting another type drops the template.
        EXPECT_EQ(i->put_Template(NewStorage()), S_OK);
        CComPtr<ITVOChartTextOptions> options = ChildOf(s.p, &Style::get_TextOptions);
        // The getter hands out the object the style holds, not a copy, so changing its title
        // changes the style without a put_TextOptions.
        EXPECT_EQ(options->put_Title(CComBSTR(L"Revenue")), S_OK);
        return s;
    }
};

TEST_F(ChartStyleTest, NewStyleAnswersItsDefaultsOnBothFaces) {
    CComPtr<Style> s = NewStyle();
    ASSERT_TRUE(s);
    com_test::ExpectClassName(s, L"VireoRuvozov.ChartStyle");
    EXPECT_EQ(SupportedIIDs(s),
              (std::vector<IID>{IID_ITVOChartStyle, IID_ITVOChartStyleInternal, IID_IDispatch, IID_IVOSAXEventHandler,
                                IID_IVOXmlSerialize, IID_ISPersistXml, IID_IMarshal, IID_ITVOObject}));
    CComPtr<IUnknown> none;
    // The style offers no rich error information; callers have the result code alone.
    EXPECT_EQ(s->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&none)), E_NOINTERFACE);
    CComPtr<Internal> i = InternalOf(s);
    for (const Member& m : Members()) EXPECT_EQ(m.get(i), m.fresh) << Narrow(m.name);
    EXPECT_FALSE(TemplateOf(i));
    CComPtr<ITVOChartTextOptions> options = ChildOf(s.p, &Style::get_TextOptions);
    ASSERT_TRUE(options);
    // Compares by content with a text options object created on its own, so a new style starts
    // with the defaults of that class.
    EXPECT_TRUE(EqualObjects(options, New<ITVOChartTextOptions>(CLSID_ChartTextOptions)));

    // NULL outs: E_POINTER, but E_INVALIDARG for the template.
    EXPECT_EQ(i->get_Template(nullptr), E_INVALIDARG);
    EXPECT_EQ(s->get_TextOptions(nullptr), E_POINTER);
    EXPECT_EQ(s->get_Type(nullptr), E_POINTER);
    EXPECT_EQ(i->get_Type(nullptr), E_POINTER);
    EXPECT_EQ(i->get_SeriesMaxValue(nullptr), E_POINTER);
    EXPECT_EQ(i->get_ShowLegend(nullptr), E_POINTER);

    // The ProgID can be looked up only after the module has written its registration, and the
    // unregister call at the end takes that registration away again for the tests that follow.
    ASSERT_EQ(ModuleFunction("DllRegisterServer")(), S_OK);
    CLSID clsid = GUID_NULL;
    EXPECT_EQ(CLSIDFromProgID(L"VireoRuvozov.ChartStyle", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_ChartStyle);
    EXPECT_EQ(ModuleFunction("DllUnregisterServer")(), S_OK);
}

// Each setter changes its own member alone; a boolean put of any non-zero value reads TRUE.
TEST_F(ChartStyleTest, EachInternalSetterChangesOnlyItsMember) {
    // Each row starts from a new style, so the effects of one setter cannot hide those of another.
    // The inner loop then reads the whole table back against the defaults.
    for (const Member& changed : Members()) {
        CComPtr<Style> s = NewStyle();
        CComPtr<Internal> i = InternalOf(s);
        ASSERT_EQ(changed.putOther(i), S_OK);
        for (const Member& m : Members()) {
            // Compares with the default and not with the value that was put. For the Type row two
            // members differ: Type itself, now 3, and Subtype, moved from 0 to 30.
            const bool differs = m.get(i) != m.fresh;
            // Another type normalises the subtype (Pie: 30).
            const bool expected = &m == &changed || (changed.name == std::wstring(L"Type") && m.name == std::wstring(L"Subtype"));
            EXPECT_EQ(differs, expected) << Narrow(changed.name) << " changed " << Narrow(m.name);
        }
        // Also ties the setter to the compare: a changed member has to make the style unequal to a
        // new one.
        EXPECT_FALSE(EqualObjects(s, NewStyle())) << Narrow(changed.name);
    }
    CComPtr<Internal> i = InternalOf(NewStyle());
    // The setter stores a truth value, not the number given: 1 goes in and VARIANT_TRUE, which is
    // -1, comes out.
    EXPECT_EQ(i->put_YAutoScale(VARIANT_BOOL(1)), S_OK);
    VARIANT_BOOL v = 0;
    EXPECT_EQ(i->get_YAutoScale(&v), S_OK);
    EXPECT_EQ(v, VARIANT_TRUE);
    // No range is checked.
    EXPECT_EQ(i->put_MarkerShape(VoMarkerShapeEnum(3)), S_OK);
    EXPECT_EQ(i->put_YManualDivision(-7), S_OK);
    EXPECT_EQ(i->put_YMinValue(9.0), S_OK);
    // Leaves the minimum at 9 and the maximum at 1, which is accepted: the two setters do not
    // check against each other.
    EXPECT_EQ(i->put_YMaxValue(1.0), S_OK);
}

// The type setter and the subtype rule, one step after another on one style.
TEST_F(ChartStyleTest, TypeSetterNormalisesTheSubtype) {
    // Each step starts from the type and subtype the previous one left, so rows cannot be moved or
    // removed alone. For a type t that has a block, it runs from 10 * t to 10 * t + 9: a subtype
    // inside is kept, another becomes the first. Line is 1, so 13 stays 13, and Area, which is 2,
    // then moves it to 20. The rows marked as keeping have no such rule and leave even 1000 as it
    // is.
    const struct {
        const char* step;
        std::function<HRESULT(Internal*)> put;
        int subtype;
    } kSteps[] = {
        {"Line on a new style", Putter(&Internal::put_Type, voChartStyleTypeLine), 10},
        {"subtype 13", Putter(&Internal::put_Subtype, 13), 13},
        {"Line again", Putter(&Internal::put_Type, voChartStyleTypeLine), 13},
        {"Area", Putter(&Internal::put_Type, voChartStyleTypeArea), 20},
        {"subtype 35", Putter(&Internal::put_Subtype, 35), 35},
        {"Pie keeps a subtype of its block", Putter(&Internal::put_Type, voChartStyleTypePie), 35},
        {"Stocked, block 100 to 109", Putter(&Internal::put_Type, voChartStyleTypeStocked), 100},
        {"Bar", Putter(&Internal::put_Type, voChartStyleTypeBar), 0},
        {"subtype 9, the last of Bar", Putter(&Internal::put_Subtype, 9), 9},
        {"Line: 9 is outside its block", Putter(&Internal::put_Type, voChartStyleTypeLine), 10},
        {"Unknown", Putter(&Internal::put_Type, voChartStyleTypeUnknown), 1000},
        {"Gauge keeps", Putter(&Internal::put_Type, voChartStyleTypeGauge), 1000},
        {"150 keeps", Putter(&Internal::put_Type, VoChartStyleTypeEnum(150)), 1000},
        {"-1 keeps", Putter(&Internal::put_Type, VoChartStyleTypeEnum(-1)), 1000},
        {"UserDefined keeps", Putter(&Internal::put_Type, voChartStyleTypeUserDefined), 1000},
        {"Bubble", Putter(&Internal::put_Type, voChartStyleTypeBubble), 90},
        {"subtype at the int limit", Putter(&Internal::put_Subtype, std::numeric_limits<int>::max()), 2147483647},
        {"Radar", Putter(&Internal::put_Type, voChartStyleTypeRadar), 80},
    };
    CComPtr<Style> s = NewStyle();
    CComPtr<Internal> i = InternalOf(s);
    for (const auto& step : kSteps) {
        // Asserted, because after a failed step the expected subtypes of the later rows would no
        // longer hold.
        ASSERT_EQ(step.put(i), S_OK) << step.step;
        EXPECT_EQ(SubtypeOf(i), step.subtype) << step.step;
    }
}

// The subtype enums name the ends of each type's block: a type set on a style keeps each of
// its named subtypes and moves the subtype before First or after Last to First.
TEST_F(ChartStyleTest, SubtypeEnumsNameTheBlocksTheTypeSetterKeeps) {
    // For each type with named subtypes: the ends of its block and two of its constants, the first
    // of which must be the start of the block.
    const struct {
        VoChartStyleTypeEnum type;
        int first, last;
        std::vector<int> named;
    } kBlocks[] = {
        {voChartStyleTypeBar, voBarChartStyleSubtypeFirst, voBarChartStyleSubtypeLast,
         {voBarChartStyleSubtypeSideBySide, voBarChartStyleSubtypeFaked3DPercent}},
        {voChartStyleTypeLine, voLineChartStyleSubtypeFirst, voLineChartStyleSubtypeLast,
         {voLineChartStyleSubtypeRegular, voLineChartStyleSubtypePercentageWithMarkers}},
        {voChartStyleTypeArea, voAreaChartStyleSubtypeFirst, voAreaChartStyleSubtypeLast,
         {voAreaChartStyleSubtypeAbsolute, voAreaChartStyleSubtypeFaked3DPercent}},
        {voChartStyleTypePie, voPieChartStyleSubtypeFirst, voPieChartStyleSubtypeLast,
         {voPieChartStyleSubtypeRegular, voPieChartStyleSubtypeMultipleProportional}},
        {voChartStyleTypeDoughnut, voDoughnutChartStyleSubtypeFirst, voDoughnutChartStyleSubtypeLast,
         {voDoughnutChartStyleSubtypeRegular, voDoughnutChartStyleSubtypeMultipleProportional}},
        {voChartStyleType3DRiser, vo3DRiserChartStyleSubtypeFirst, vo3DRiserChartStyleSubtypeLast,
         {vo3DRiserChartStyleSubtypeRegular, vo3DRiserChartStyleSubtypeCutcorners}},
        {voChartStyleType3DSurface, vo3DSurfaceChartStyleSubtypeFirst, vo3DSurfaceChartStyleSubtypeLast,
         {vo3DSurfaceChartStyleSubtypeRegular, vo3DSurfaceChartStyleSubtypeHoneycomb}},
        {voChartStyleTypeXYScatter, voXYScatterChartStyleSubtypeFirst, voXYScatterChartStyleSubtypeLast,
         {voXYScatterChartStyleSubtypeRegular, voXYScatterChartStyleSubtypeDualAxisWithLabels}},
        {voChartStyleTypeRadar, voRadarChartStyleSubtypeFirst, voRadarChartStyleSubtypeLast,
         {voRadarChartStyleSubtypeRegular, voRadarChartStyleSubtypeDualAxis}},
        {voChartStyleTypeBubble, voBubbleChartStyleSubtypeFirst, voBubbleChartStyleSubtypeLast,
         {voBubbleChartStyleSubtypeRegular, voBubbleChartStyleSubtypeDualAxis}},
        {voChartStyleTypeStocked, voStockedChartStyleSubtypeFirst, voStockedChartStyleSubtypeLast,
         {voStockedChartStyleSubtypeHighLow, voStockedChartStyleSubtypeHighLowOpenClose}},
    };
    for (const auto& b : kBlocks) {
        // Ties the constants to the arithmetic of the type setter. Pie is 3, so its block must be
        // 30 to 39; a constant out of line would be caught here even if no style used it.
        EXPECT_EQ(b.first, 10 * int(b.type));
        EXPECT_EQ(b.last, b.first + 9);
        EXPECT_EQ(b.named.front(), b.first);
        std::vector<int> kept = b.named;
        // The upper end is tested too, although it need not be a named subtype: the setter goes by
        // the range, not by a list of names.
        kept.push_back(b.last);
        for (int subtype : kept) {
            CComPtr<Internal> i = InternalOf(NewStyle());
            // A new style is already a Bar, so in the Bar row the last put would set the type the
            // style has. Starting from Gantt, which has no row here, makes that put a real change
            // of type for every row.
            ASSERT_EQ(i->put_Type(voChartStyleTypeGantt), S_OK);
            // The subtype setter stores the number as given, whatever the type, so a subtype of
            // another type's block can be put in place before the type changes.
            ASSERT_EQ(i->put_Subtype(subtype), S_OK);
            ASSERT_EQ(i->put_Type(b.type), S_OK);
            EXPECT_EQ(SubtypeOf(i), subtype) << int(b.type);
        }
        // The nearest values on either side of the block: for Pie 29 and 40, which must both
        // become 30, and for Bar -1 and 10, which must both become 0.
        for (int outside : {b.first - 1, b.last + 1}) {
            CComPtr<Internal> i = InternalOf(NewStyle());
            ASSERT_EQ(i->put_Type(voChartStyleTypeGantt), S_OK);
            ASSERT_EQ(i->put_Subtype(outside), S_OK);
            ASSERT_EQ(i->put_Type(b.type), S_OK);
            EXPECT_EQ(SubtypeOf(i), b.first) << int(b.type) << " " << outside;
        }
    }
}

TEST_F(ChartStyleTest, TypeIsOneMemberOnBothFacesAndAnotherTypeDropsTheTemplate) {
    CComPtr<Style> s = NewStyle();
    CComPtr<Internal> i = InternalOf(s);
    ASSERT_EQ(s->put_Type(voChartStyleTypeDoughnut), S_OK);
    // Preset to a type other than the expected one, so a getter that writes nothing is noticed.
    VoChartStyleTypeEnum t = voChartStyleTypeBar;
    EXPECT_EQ(i->get_Type(&t), S_OK);
    EXPECT_EQ(t, voChartStyleTypeDoughnut);
    // The public setter normalises as well: Doughnut is 4, so the subtype 0 of a new style moves
    // to 40.
    EXPECT_EQ(SubtypeOf(i), 40);
    ASSERT_EQ(i->put_Type(voChartStyleTypeRadar), S_OK);
    EXPECT_EQ(s->get_Type(&t), S_OK);
    EXPECT_EQ(t, voChartStyleTypeRadar);

    CComPtr<ITVOStorageObject> storage = NewStorage();
    ASSERT_EQ(i->put_Template(storage), S_OK);
    // Putting the type the style already has is no change: the same template object is still there
    // afterwards. The next put, to Bar, is a change and drops it.
    ASSERT_EQ(s->put_Type(voChartStyleTypeRadar), S_OK);
    EXPECT_EQ(TemplateOf(i), storage);
    ASSERT_EQ(s->put_Type(voChartStyleTypeBar), S_OK);
    EXPECT_FALSE(TemplateOf(i));
    // Put again because the change to Bar dropped it. This round changes the type through the
    // internal face, which must drop the template just as the public one does.
    ASSERT_EQ(i->put_Template(storage), S_OK);
    ASSERT_EQ(i->put_Type(voChartStyleTypeUnknown), S_OK);
    EXPECT_FALSE(TemplateOf(i));
}

TEST_F(ChartStyleTest, TextOptionsAreHeldAsPutAndComeBackAtTheNextLoadSaveOrElementEnd) {
    CComPtr<Style> s = NewStyle();
    CComPtr<ITVOChartTextOptions> mine = New<ITVOChartTextOptions>(CLSID_ChartTextOptions);
    ASSERT_EQ(s->put_TextOptions(mine), S_OK);
    // Compares pointers: the style holds the very object it was given, not a copy.
    EXPECT_EQ(ChildOf(s.p, &Style::get_TextOptions), mine);

    // The operations that must make missing text options again. The SAX callback counts even for
    // an element name the style does not know.
    const struct {
        const char* what;
        std::function<HRESULT(Style*)> run;
    } kWays[] = {
        {"DOM save", [this](Style* x) { return SaveInto(x, NewRoot()); }},
        {"DOM load", [this](Style* x) { return LoadFrom(x, Element(L"")); }},
        {"SAX element end", [](Style* x) {
             CComPtr<IVOSAXEventHandler> h;
             EXPECT_EQ(x->QueryInterface(IID_IVOSAXEventHandler, reinterpret_cast<void**>(&h)), S_OK);
             return h->EndElement(L"NoSuchElement");
         }},
        {"SAX load", [this](Style* x) { return SaxLoad(SaxText(L"ChartStyle", L"<Subtype>3</Subtype>"), x); }},
    };
    for (const auto& way : kWays) {
        // Empties the text options before each way, since the previous way has just made new ones.
        // The null is accepted and stays visible through the getter until one of the listed
        // operations runs.
        ASSERT_EQ(s->put_TextOptions(nullptr), S_OK);
        EXPECT_FALSE(ChildOf(s.p, &Style::get_TextOptions)) << way.what;
        EXPECT_TRUE(SUCCEEDED(way.run(s))) << way.what;
        CComPtr<ITVOChartTextOptions> made = ChildOf(s.p, &Style::get_TextOptions);
        ASSERT_TRUE(made) << way.what;
        // The replacement has default content; the object put at the start of the test does not
        // come back.
        EXPECT_TRUE(EqualObjects(made, New<ITVOChartTextOptions>(CLSID_ChartTextOptions))) << way.what;
    }
}

// A creation, a DOM load or a SAX load whose text options cannot be made fails: no style ever
// stands without text options after one of them.
TEST_F(ChartStyleTest, FailureToMakeTextOptionsIsNeverDropped) {
#ifdef KO_UNDER_ASAN
    GTEST_SKIP() << "the sanitizer's allocator keeps its own operator new";
#endif
    SweepAllocationFailures(
        [&] {
            CComPtr<Style> s;
            // The whole creation runs with the failure armed, from the class lookup to the making
            // of the text options, so the sweep reaches allocations in all of its stages.
            HRESULT hr = CoCreateInstance(CLSID_ChartStyle, nullptr, CLSCTX_INPROC_SERVER, IID_ITVOChartStyle,
                                          reinterpret_cast<void**>(&s));
            if (SUCCEEDED(hr) && !ChildOf(s.p, &Style::get_TextOptions)) hr = E_UNEXPECTED;
            if (FAILED(hr) && s) hr = E_ABORT;
            return hr;
        },
        [](HRESULT hr, bool failed) {
            EXPECT_NE(hr, E_UNEXPECTED) << "a style without text options";
            EXPECT_NE(hr, E_ABORT) << "a failed creation handed out an object";
            if (!failed) {
                // S_OK is required only of the run in which no allocation failed. In the other
                // runs the code itself is left open, apart from the two that the checks above
                // refuse.
                EXPECT_EQ(hr, S_OK);
            }
        });

    // The SAX end-element callback and the DOM load, each called straight on the style.
    CComPtr<Style> s = NewStyle();
    // The handler, the document and the context are made before the sweeps, so that the armed
    // failures fall into the calls under test and not into the preparation.
    CComPtr<IVOSAXEventHandler> handler;
    ASSERT_EQ(s->QueryInterface(IID_IVOSAXEventHandler, reinterpret_cast<void**>(&handler)), S_OK);
    CComPtr<ISPersistXml> persist = xml_test::PersistOf(s);
    CComPtr<IXMLDOMElement> dom = Element(L"<Subtype>3</Subtype>");
    CComPtr<PersistenceContext> context = NewContext();
    const struct {
        const char* what;
        std::function<HRESULT()> load;
    } kLoads[] = {
        {"SAX element end", [&] { return handler->EndElement(L"Subtype"); }},
        {"SAX end of its own element", [&] { return handler->EndElement(L""); }},
        {"DOM load", [&] { return persist->Load(dom, context); }},
    };
    for (const auto& load : kLoads) {
        SweepAllocationFailures(
            [&] {
                // All runs share one style, and a successful run leaves text options behind.
                // Without emptying them each time, a later run would have nothing to make and
                // would prove nothing.
                EXPECT_EQ(s->put_TextOptions(nullptr), S_OK);
                return load.load();
            },
            [&](HRESULT hr, bool failed) {
                // A failure code is a valid answer to a failed allocation. What must not happen is
                // a success that leaves the style without text options.
                if (SUCCEEDED(hr)) {
                    EXPECT_TRUE(ChildOf(s.p, &Style::get_TextOptions)) << load.what;
                }
                if (!failed) {
                    EXPECT_EQ(hr, S_OK) << load.what;
                }
            });
    }
}

TEST_F(ChartStyleTest, CopyOntoAnotherClassLeavesItAsItWas) {
    CComPtr<ITVOChartTextOptions> theirs = New<ITVOChartTextOptions>(CLSID_ChartTextOptions);
    CComPtr<Style> foreign;
    // Attach takes over the reference of the new object without adding another, so the smart
    // pointer is its owner. The wrapper passes the text options on to the ForeignStyle
    // constructor.
    foreign.Attach(new UnknownImpl<ForeignStyle>(theirs.p));
    CComPtr<Style> s = Populated();
    for (VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
        // The copy needs the target's internal face and reports its absence. The checks below show
        // that it does so before it writes anything, even the members the public face could have
        // taken.
        EXPECT_EQ(s->CopyTo(foreign, deep), E_NOINTERFACE);
        EXPECT_EQ(ChildOf(foreign.p, &Style::get_TextOptions), theirs);
        VoChartStyleTypeEnum t = voChartStyleTypeBar;
        EXPECT_EQ(foreign->get_Type(&t), S_OK);
        EXPECT_EQ(t, voChartStyleTypeLine);
    }
    // A compare looks at the text options first: different ones answer FALSE, equal ones lead
    // on to the internal face, which such an object lacks.
    VARIANT_BOOL equal = VARIANT_TRUE;
    // The source's title is "Revenue" and the other options are new, so the compare ends with a
    // plain FALSE and never asks for the internal face.
    EXPECT_EQ(s->Equals(foreign, &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_FALSE);
    CComPtr<ITVOChartTextOptions> same;
    // A deep clone is a separate object with equal content, which lets the compare get past the
    // text options to the face that is missing.
    ASSERT_EQ(ChildOf(s.p, &Style::get_TextOptions)->Clone(VARIANT_TRUE, &same), S_OK);
    ASSERT_EQ(foreign->put_TextOptions(same), S_OK);
    EXPECT_EQ(s->Equals(foreign, &equal), E_NOINTERFACE);
    com_test::ExpectCompareRefusesNull(s, NewStyle());
    EXPECT_EQ(s->CopyTo(nullptr, VARIANT_TRUE), E_POINTER);
}

TEST_F(ChartStyleTest, CopyEndsEqualThoughTheTypeSetterRuns) {
    CComPtr<Style> source = Populated();
    CComPtr<Internal> si = InternalOf(source);
    // The copy has to put the type before the subtype: in the other order the setter would turn 77
    // into 30 when Pie arrives. The same holds for the template, which a later change of type
    // would drop.
    ASSERT_EQ(si->put_Subtype(77), S_OK);  // outside Pie's block
    for (VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
        CComPtr<Style> target = NewStyle();
        ASSERT_EQ(source->CopyTo(target, deep), S_OK);
        CComPtr<Internal> ti = InternalOf(target);
        for (const Member& m : Members()) EXPECT_EQ(m.get(ti), m.get(si)) << Narrow(m.name);
        EXPECT_EQ(SubtypeOf(ti), 77);
        EXPECT_TRUE(EqualObjects(target, source));
        CComPtr<ITVOChartTextOptions> mine = ChildOf(source.p, &Style::get_TextOptions);
        CComPtr<ITVOChartTextOptions> copied = ChildOf(target.p, &Style::get_TextOptions);
        // A deep copy gives the target text options of its own and a shallow one shares the
        // object, so after a shallow copy a title changed on one style shows on both. The template
        // follows the same rule.
        EXPECT_EQ(copied == mine, deep == VARIANT_FALSE);
        EXPECT_EQ(TemplateOf(ti) == TemplateOf(si), deep == VARIANT_FALSE);
        // Makes the comparison above meaningful: two null templates would also count as the same
        // object.
        EXPECT_TRUE(TemplateOf(ti));
    }
    CComPtr<Style> clone;
    ASSERT_EQ(source->Clone(VARIANT_TRUE, &clone), S_OK);
    EXPECT_TRUE(EqualObjects(clone, source));
    EXPECT_NE(ChildOf(clone.p, &Style::get_TextOptions), ChildOf(source.p, &Style::get_TextOptions));
    CComPtr<Style> shallow;
    ASSERT_EQ(source->Clone(VARIANT_FALSE, &shallow), S_OK);
    EXPECT_EQ(ChildOf(shallow.p, &Style::get_TextOptions), ChildOf(source.p, &Style::get_TextOptions));
}

TEST_F(ChartStyleTest, CompareLooksAtEveryMember) {
    EXPECT_TRUE(EqualObjects(NewStyle(), NewStyle()));
    for (const Member& m : Members()) {
        CComPtr<Style> a = NewStyle(), b = NewStyle();
        // The changed style is compared from both sides, so a member that is looked at in one
        // direction only would be found.
        ASSERT_EQ(m.putOther(InternalOf(b)), S_OK);
        EXPECT_FALSE(EqualObjects(a, b)) << Narrow(m.name);
        EXPECT_FALSE(EqualObjects(b, a)) << Narrow(m.name);
    }
    // Cases that one changed number per style cannot express. The arrange function gets two new
    // styles, which are equal until it alters one or both.
    const struct {
        const char* what;
        std::function<void(Style*, Style*)> arrange;
        bool equal;
    } kCases[] = {
        {"booleans by truth", [](Style* a, Style*) { InternalOf(a)->put_ShowLegend(VARIANT_BOOL(1)); }, true},
        {"NaN equals nothing",
         [](Style* a, Style* b) {
             // Both sides hold NaN, yet the styles are unequal, because floating point compares
             // NaN unequal even to itself. A style with a NaN limit therefore never equals its own
             // copy.
             InternalOf(a)->put_YMinValue(std::nan(""));
             InternalOf(b)->put_YMinValue(std::nan(""));
         },
         false},
        {"equal templates", [this](Style* a, Style* b) {
             // Two separate storage objects with the same content: templates are compared by what
             // they hold, not by pointer.
             InternalOf(a)->put_Template(NewStorage());
             InternalOf(b)->put_Template(NewStorage());
         }, true},
        {"a template and none", [this](Style* a, Style*) { InternalOf(a)->put_Template(NewStorage()); }, false},
        {"other title", [](Style* a, Style*) { ChildOf(a, &Style::get_TextOptions)->put_Title(CComBSTR(L"x")); }, false},
        {"no text options on one side", [](Style* a, Style*) { a->put_TextOptions(nullptr); }, false},
    };
    for (const auto& c : kCases) {
        CComPtr<Style> a = NewStyle(), b = NewStyle();
        c.arrange(a, b);
        EXPECT_EQ(EqualObjects(a, b), c.equal) << c.what;
        // Several cases alter the first style alone, so swapping the two also tests the altered
        // style as the other operand, for example when only one side has text options.
        EXPECT_EQ(EqualObjects(b, a), c.equal) << c.what;
    }
}

TEST_F(ChartStyleTest, DomPathWritesEveryMemberInOrderAndLoadsPastTheSetters) {
    CComPtr<Style> source = Populated();
    CComPtr<IXMLDOMElement> root = Saved(source);
    EXPECT_EQ(VersionOf(root), L"2");
    // The list fixes the order of the elements as well as their names. It is not quite the order
    // of the member table: TextOptions stands third and Template comes last.
    EXPECT_EQ(ChildNames(root),
              (std::vector<std::wstring>{
                  L"Type", L"Subtype", L"TextOptions", L"TextDefaultOption", L"ChartColor", L"ShowLegend",
                  L"LegendPosition", L"IsVerticalBar", L"BarSize", L"PieSize", L"SliceDetachment", L"MarkerSize",
                  L"MarkerShape", L"GroupAxisXGridLine", L"SeriesAxisGridLine", L"AxisYGridLine", L"AxisY2GridLine",
                  L"YMinValue", L"YMaxValue", L"Y2MinValue", L"Y2MaxValue", L"SeriesMinValue", L"SeriesMaxValue",
                  L"YNumberFormat", L"Y2NumberFormat", L"SeriesNumberFormat", L"YAutoRange", L"Y2AutoRange",
                  L"SeriesAutoRange", L"YAutoScale", L"Y2AutoScale", L"SeriesAutoScale", L"YDivisionMethod",
                  L"Y2DivisionMethod", L"SeriesDivisionMethod", L"YManualDivision", L"Y2ManualDivision",
                  L"SeriesManualDivision", L"ChartDataPoint", L"DataValueNumberFormat", L"ViewingAngle",
                  L"LegendLayout", L"Template"}));
    // Enum values are written as tags from a map, and booleans as words, not as numbers.
    EXPECT_EQ(ChildText(root, L"Type"), L"Pie");
    EXPECT_EQ(ChildText(root, L"PieSize"), L"Min");
    EXPECT_EQ(ChildText(root, L"LegendLayout"), L"Invalid");
    EXPECT_EQ(ChildText(root, L"ShowLegend"), L"false");
    CComPtr<Style> loaded = NewStyle();
    // Goes through text and a new parse, so the load sees nothing but what was really written. The
    // source's subtype 7 under Pie survives, which a load through the type setter would have
    // turned into 30.
    ASSERT_EQ(LoadFrom(loaded, Parse(XmlOf(root))), S_OK);
    EXPECT_TRUE(EqualObjects(loaded, source));

    // The numbers are the expected members after the load: 3 is Pie, 10 is Stocked and 100 is
    // Unknown. An unread or missing type becomes 100 and not the 0 of a new style, and the subtype
    // stays as loaded instead of moving to 1000.
    const struct {
        const char* what;
        const wchar_t* body;
        int type, subtype;
        int legendPosition;
    } kLoads[] = {
        {"Pie without a subtype: no normalisation", L"<Type>Pie</Type>", 3, 0, 0},
        {"tags compare case-sensitively", L"<Type>pie</Type><Subtype>5</Subtype>", 100, 5, 0},
        {"no type is the map's default", L"<Subtype>31</Subtype>", 100, 31, 0},
        {"the ending of the constant is no tag", L"<Type>Stocked</Type>", 100, 0, 0},
        {"Stock", L"<Type>Stock</Type><Subtype>3</Subtype>", 10, 3, 0},
        {"an unknown position keeps the current one", L"<LegendPosition>Custom</LegendPosition>", 100, 0, 4},
    };
    for (const auto& c : kLoads) {
        CComPtr<Style> s = NewStyle();
        CComPtr<Internal> i = InternalOf(s);
        // A position other than the default, so that keeping the current value and falling back to
        // the default can be told apart.
        ASSERT_EQ(i->put_LegendPosition(voLegendPositionLeft), S_OK);
        // Put before the load so that the missing Template element has something to clear.
        ASSERT_EQ(i->put_Template(NewStorage()), S_OK);
        ASSERT_EQ(LoadFrom(s, Element(c.body)), S_OK) << c.what;
        VoChartStyleTypeEnum t = voChartStyleTypeBar;
        EXPECT_EQ(i->get_Type(&t), S_OK);
        EXPECT_EQ(int(t), c.type) << c.what;
        EXPECT_EQ(SubtypeOf(i), c.subtype) << c.what;
        VoLegendPositionEnum p = voLegendPositionUpperRight;
        EXPECT_EQ(i->get_LegendPosition(&p), S_OK);
        // A 0 in the table means that the row expects the position put before the load, Left,
        // which is 4.
        EXPECT_EQ(int(p), c.legendPosition == 0 ? 4 : c.legendPosition) << c.what;
        EXPECT_FALSE(TemplateOf(i)) << c.what;  // a missing object element leaves NULL
        EXPECT_TRUE(ChildOf(s.p, &Style::get_TextOptions)) << c.what;
    }
}

// Values without a tag: the chart type 17 goes out as "Unknown", the custom legend position as
// no text, which the reading style answers with its own position.
TEST_F(ChartStyleTest, ValuesWithoutATagTravelAsTheirMapsSay) {
    CComPtr<Style> s = NewStyle();
    CComPtr<Internal> i = InternalOf(s);
    ASSERT_EQ(i->put_Type(VoChartStyleTypeEnum(17)), S_OK);
    // Unlike the type, this value has no substitute text, so the reader cannot tell it from an
    // unknown position and keeps what it has.
    ASSERT_EQ(i->put_LegendPosition(voLegendPositionCustom), S_OK);
    CComPtr<IXMLDOMElement> root = Saved(s);
    EXPECT_EQ(ChildText(root, L"Type"), L"Unknown");
    CComPtr<Style> loaded = NewStyle();
    ASSERT_EQ(LoadFrom(loaded, Parse(XmlOf(root))), S_OK);
    VoChartStyleTypeEnum t = voChartStyleTypeBar;
    VoLegendPositionEnum p = voLegendPositionCustom;
    EXPECT_EQ(InternalOf(loaded)->get_Type(&t), S_OK);
    EXPECT_EQ(InternalOf(loaded)->get_LegendPosition(&p), S_OK);
    EXPECT_EQ(t, voChartStyleTypeUnknown);
    // The reading style is new, so the position it keeps is its default.
    EXPECT_EQ(p, voLegendPositionUpperRight);

    CComPtr<Style> viaSax = NewStyle();
    // Differs both from the default and from the position in the source, so the check below can
    // pass only if the reader's own value was kept.
    ASSERT_EQ(InternalOf(viaSax)->put_LegendPosition(voLegendPositionRight), S_OK);
    ASSERT_EQ(SaxCopy(s, viaSax), S_OK);
    EXPECT_EQ(InternalOf(viaSax)->get_LegendPosition(&p), S_OK);
    EXPECT_EQ(p, voLegendPositionRight);
    EXPECT_EQ(InternalOf(viaSax)->get_Type(&t), S_OK);
    EXPECT_EQ(t, voChartStyleTypeUnknown);
}

TEST_F(ChartStyleTest, SaxPathCarriesEveryMemberAndKeepsWhatDoesNotArrive) {
    CComPtr<Style> source = Populated();
    CComPtr<Style> loaded = NewStyle();
    ASSERT_EQ(SaxCopy(source, loaded), S_OK);
    // The subtype 7 under Pie and the template both arrive, so the SAX load writes the members
    // directly, as the DOM load does.
    EXPECT_TRUE(EqualObjects(loaded, source));
    EXPECT_TRUE(TemplateOf(InternalOf(loaded)));

    // Starts with a template, which shows whether the type setter ran: going from Pie to Bar
    // through it would have dropped the template. It also marks the difference from the DOM load,
    // where a missing Template element leaves none.
    CComPtr<Style> kept = Populated();
    ASSERT_EQ(SaxLoad(SaxText(L"ChartStyle", L"<Type>Bar</Type>"), kept), S_OK);
    CComPtr<Internal> i = InternalOf(kept);
    VoChartStyleTypeEnum t = voChartStyleTypePie;
    EXPECT_EQ(i->get_Type(&t), S_OK);
    EXPECT_EQ(t, voChartStyleTypeBar);
    EXPECT_EQ(SubtypeOf(i), 7);        // no setter runs on a load
    EXPECT_TRUE(TemplateOf(i));        // nor is the template dropped
}

}  // namespace
}  // namespace chart_test
