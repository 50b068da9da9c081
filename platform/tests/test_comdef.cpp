/*
 * Checks _com_error and _bstr_t, the COM helpers for failed HRESULTs and counted BSTR strings. The
 * error tests compare message texts with the system's own wording and follow the reference count
 * of an error object through copies, assignment and a throw. The string tests compare pointers as
 * well as text, because equal text alone can't tell a shared BSTR from a copied one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/comdef.h"
#include "platform/message.h"

namespace {
// FORMAT_MESSAGE_ALLOCATE_BUFFER makes the call store a new buffer's address through the text
// argument, hence the cast of &text, and that buffer needs LocalFree. If no message is found, text
// stays null and the result is empty.
std::wstring systemText(HRESULT hr) {
    LPWSTR text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM, nullptr, DWORD(hr), 0,
                   reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    std::wstring s = text ? text : L"";
    LocalFree(text);
    return s;
}

// Returns one reference that the caller owns: QueryInterface adds it before create gives up its
// own, so the object never drops to zero in between.
IErrorInfo* makeInfo(const wchar_t* description, const wchar_t* source) {
    ICreateErrorInfo* create = nullptr;
    CreateErrorInfo(&create);
    create->SetDescription(const_cast<LPOLESTR>(description));
    create->SetSource(const_cast<LPOLESTR>(source));
    create->SetHelpContext(42);
    IErrorInfo* info = nullptr;
    create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info));
    create->Release();
    return info;
}
}  // namespace

TEST(ComError, ErrorMessageWordsTheHresult) {
    std::wstring classNotReg = systemText(REGDB_E_CLASSNOTREG);
    // An empty text would make size() - 2 wrap round to a huge unsigned value.
    ASSERT_GE(classNotReg.size(), 2u);
    classNotReg.resize(classNotReg.size() - 2);  // without its line end
    struct Case {
        HRESULT hr;
        std::wstring expected;
    };
    // Dispatch codes are numbered by their distance from 0x80040200: 0x8004FFFF - 0x80040200 =
    // 0xFDFF = 65023.
    const Case cases[] = {
        {REGDB_E_CLASSNOTREG, classNotReg},
        {PLATFORM_HR(0x80040201), L"IDispatch error #1"},
        {PLATFORM_HR(0x8004FFFF), L"IDispatch error #65023"},
        {PLATFORM_HR(0x80040200), L"Unknown error 0x80040200"},  // the first dispatch code has no number
        {PLATFORM_HR(0x80050000), L"Unknown error 0x80050000"},
        {PLATFORM_HR(0xA0001), L"Unknown error 0xA0001"},          // no padding
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.hr);
        _com_error e(c.hr);
        EXPECT_EQ(std::wstring(e.ErrorMessage()), c.expected);
        EXPECT_EQ(e.ErrorMessage(), e.ErrorMessage());  // kept, not rebuilt
        EXPECT_EQ(e.Error(), c.hr);
    }
    EXPECT_EQ(_com_error(PLATFORM_HR(0x80040205)).WCode(), 5);
    EXPECT_EQ(_com_error::WCodeToHRESULT(5), PLATFORM_HR(0x80040205));
}

TEST(ComError, OwnsOneReferenceToItsErrorInfo) {
    IErrorInfo* info = makeInfo(L"it failed", L"tabulon");
    info->AddRef();  // ours, to watch the count
    {
        _com_error e(E_FAIL, info);  // adopts the creation reference
        _com_error copy(e);
        _com_error assigned(E_POINTER);
        assigned = copy;
        EXPECT_EQ(std::wstring(assigned.Description()), L"it failed");
        EXPECT_EQ(std::wstring(assigned.Source()), L"tabulon");
        EXPECT_EQ(assigned.HelpContext(), 42u);
        EXPECT_EQ(assigned.Error(), E_FAIL);
        IErrorInfo* handed = e.ErrorInfo();
        EXPECT_EQ(handed, info);
        // ErrorInfo() returned a counted reference; keeping it would leave the last count at 1
        // instead of 0.
        handed->Release();
        try {
            throw copy;
        } catch (const _com_error& caught) {
            EXPECT_EQ(caught.Error(), E_FAIL);
        }
    }
    EXPECT_EQ(info->Release(), 0u);  // every _com_error gave its reference back

    _com_error bare(E_FAIL);
    EXPECT_EQ(bare.ErrorInfo(), nullptr);
    EXPECT_TRUE(!bare.Description());
    EXPECT_EQ(bare.HelpContext(), 0u);
    EXPECT_THROW(_com_issue_error(E_UNEXPECTED), _com_error);
}

TEST(BstrT, ConvertsSharesAndCompares) {
    _bstr_t empty;
    _bstr_t blank(L"");
    EXPECT_TRUE(!empty);
    EXPECT_EQ(empty.length(), 0u);
    EXPECT_TRUE(empty == blank);  // NULL and "" are equal
    EXPECT_EQ(static_cast<const char*>(empty), nullptr);

    _bstr_t narrow("gr\xC3\xBC\xC3\x9F");
    EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(narrow)), L"gr\u00fc\u00df");
    _bstr_t wide(L"\u20ac5");
    // The literal is split because a hex escape takes in every hex digit that follows, so \xAC5
    // would be read as one escape.
    EXPECT_STREQ(static_cast<const char*>(wide), "\xE2\x82\xAC" "5");

    _bstr_t a(L"abc");
    _bstr_t shared = a;
    EXPECT_EQ(static_cast<const wchar_t*>(shared), static_cast<const wchar_t*>(a));  // one BSTR, counted
    shared += L"def";
    EXPECT_TRUE(a == L"abc");
    EXPECT_TRUE(shared == L"abcdef");
    EXPECT_TRUE(L"x" + a + "y" == _bstr_t(L"xabcy"));

    struct Case {
        const wchar_t* x;
        const wchar_t* y;
        int order;
    };
    // Comparison goes by character code, so L"A" (0x41) sorts before L"a" (0x61), and a longer
    // string follows its own prefix.
    const Case cases[] = {{L"a", L"b", -1}, {L"b", L"a", 1}, {L"ab", L"a", 1}, {L"", nullptr, 0}, {L"A", L"a", -1}};
    for (const Case& c : cases) {
        _bstr_t x(c.x), y(c.y);
        EXPECT_EQ(x.compare(y), c.order);
        EXPECT_EQ(x == y, c.order == 0);
        EXPECT_EQ(x < y, c.order < 0);
        EXPECT_EQ(x >= y, c.order >= 0);
    }

    const OLECHAR raw[] = {L'a', 0, L'b'};
    _bstr_t withNul(SysAllocStringLen(raw, 3), false);  // adopted
    EXPECT_EQ(withNul.length(), 3u);
    EXPECT_FALSE(withNul == L"a");  // stored length counts
    BSTR copy = withNul.copy();
    EXPECT_EQ(SysStringLen(copy), 3u);
    // copy(false) returns the held BSTR itself, so only the result of copy() is ours to free.
    EXPECT_NE(copy, withNul.copy(false));
    SysFreeString(copy);
}

TEST(BstrT, HandsOverItsBstr) {
    _bstr_t a(L"text");
    _bstr_t b = a;
    BSTR detached = a.Detach();  // shared: a copy is handed over
    EXPECT_STREQ(detached, L"text");
    EXPECT_NE(detached, static_cast<const wchar_t*>(b));
    EXPECT_TRUE(!a);
    // Attach takes over the pointer without copying, so detached must not be freed here.
    a.Attach(detached);
    EXPECT_EQ(static_cast<const wchar_t*>(a), detached);

    BSTR* slot = b.GetAddress();  // frees the text and answers an empty slot
    EXPECT_EQ(*slot, nullptr);
    *slot = SysAllocString(L"filled");
    EXPECT_TRUE(b == L"filled");
    EXPECT_TRUE(a == L"text");

    _bstr_t c = b;
    BSTR& own = c.GetBSTR();  // unshared first
    EXPECT_NE(own, static_cast<const wchar_t*>(b));
    // Builds the narrow text while c still reads "filled", so the later check would catch an
    // outdated conversion.
    const char* before = c;
    (void)before;
    SysReAllocString(&own, L"changed");
    EXPECT_STREQ(static_cast<const char*>(c), "changed");
    EXPECT_TRUE(b == L"filled");
    // The argument is the BSTR c already holds, so Assign must not free it before reading it.
    c.Assign(own);
    EXPECT_TRUE(c == L"changed");
}
