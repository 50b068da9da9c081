// Small owners for interface pointers, strings and VARIANTs in the XML DOM tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/xmldom.h"

namespace xmltest {

// Keeps COM references and strings alive just as long as a test needs them, and reads documents
// and parse errors into plain values. Ptr and Bstr release in their destructors, and their out
// methods first drop what they hold, ready for a call that writes a new pointer. The helpers
// further down use them to create a document, load text and pick up results; parse_error_of is
// meant to follow a load.
template <class T>
class Ptr {
public:
    Ptr() = default;
    explicit Ptr(T* p) : p_(p) {}
    Ptr(const Ptr& o) : p_(o.p_) {
        if (p_) p_->AddRef();
    }
    Ptr(Ptr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    // Taken by value: the swap leaves the old pointer in the parameter, which releases it, and
    // self-assignment works without a test.
    Ptr& operator=(Ptr o) {
        std::swap(p_, o.p_);
        return *this;
    }
    ~Ptr() { reset(); }
    void reset() {
        // The member is null before Release runs, so code reached from there cannot find the old
        // pointer here.
        if (p_) std::exchange(p_, nullptr)->Release();
    }
    T** out() {
        reset();
        return &p_;
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    template <class Q>
    Ptr<Q> as() const {
        Ptr<Q> q;
        // A null source asks nothing and gives an empty Ptr.
        if (p_) p_->QueryInterface(q.out());
        return q;
    }

private:
    T* p_ = nullptr;
};

class Bstr {
public:
    Bstr() = default;
    explicit Bstr(const wchar_t* s) : b_(SysAllocString(s)) {}
    // Takes the length from the string, so an embedded NUL and what follows it are kept; the
    // constructor above stops at the first NUL.
    explicit Bstr(const std::wstring& s) : b_(SysAllocStringLen(s.data(), UINT(s.size()))) {}
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    ~Bstr() { SysFreeString(b_); }
    BSTR* out() {
        SysFreeString(b_);
        b_ = nullptr;
        return &b_;
    }
    BSTR get() const { return b_; }
    // Lends the string to a call; ownership stays here, so the receiver must not free it.
    operator BSTR() const { return b_; }
    std::wstring str() const { return b_ ? std::wstring(b_, SysStringLen(b_)) : std::wstring(); }

private:
    BSTR b_ = nullptr;
};

inline Ptr<IXMLDOMDocument> new_document() {
    Ptr<IXMLDOMDocument> d;
    EXPECT_EQ(CreateXmlDocument(d.out()), S_OK);
    return d;
}

inline bool load_xml(IXMLDOMDocument* d, const std::wstring& text) {
    Bstr b(text);
    VARIANT_BOOL ok = VARIANT_FALSE;
    HRESULT hr = d->loadXML(b, &ok);
    // The HRESULT and the flag must tell the same story: S_OK with true, anything else without it.
    EXPECT_EQ(hr == S_OK, ok == VARIANT_TRUE);
    return hr == S_OK;
}

inline std::wstring xml_of(IXMLDOMNode* n) {
    Bstr b;
    EXPECT_EQ(n->get_xml(b.out()), S_OK);
    return b.str();
}

inline std::wstring text_of(IXMLDOMNode* n) {
    Bstr b;
    EXPECT_EQ(n->get_text(b.out()), S_OK);
    return b.str();
}

inline Ptr<IXMLDOMElement> root_of(IXMLDOMDocument* d) {
    Ptr<IXMLDOMElement> e;
    d->get_documentElement(e.out());
    return e;
}

// The result borrows b. Clearing the VARIANT while a Bstr still owns the string would free it
// twice.
inline VARIANT bstr_variant(BSTR b) {
    VARIANT v;
    v.vt = VT_BSTR;
    v.bstrVal = b;
    return v;
}

// The identity of a COM object: its IUnknown pointer.
template <class T>
IUnknown* identity(T* p) {
    IUnknown* u = nullptr;
    // The reference is given back at once, so the pointer is good for comparing only, while p
    // itself is still held.
    if (p && SUCCEEDED(p->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&u)))) u->Release();
    return u;
}

struct ParseOutcome {
    LONG code = 0;
    LONG line = 0;
    LONG linepos = 0;
    LONG filepos = 0;
    std::wstring reason;
    std::wstring src;
    std::wstring url;
};

inline ParseOutcome parse_error_of(IXMLDOMDocument* d) {
    ParseOutcome o;
    Ptr<IXMLDOMParseError> e;
    EXPECT_EQ(d->get_parseError(e.out()), S_OK);
    // Without an error object the zeros and empty strings set above are returned.
    if (!e) return o;
    e->get_errorCode(&o.code);
    e->get_line(&o.line);
    e->get_linepos(&o.linepos);
    e->get_filepos(&o.filepos);
    Bstr r, s, u;
    e->get_reason(r.out());
    e->get_srcText(s.out());
    e->get_url(u.out());
    o.reason = r.str();
    o.src = s.str();
    o.url = u.str();
    return o;
}

}  // namespace xmltest

using namespace xmltest;
