// Helpers of the SAX writer and reader tests: an object that writes what a test tells it to
// and records every event the reader hands it, and a factory that makes such objects.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "persist/saxpersist.h"
#include "platform/com.h"
#include "platform/errorinfo.h"
#include "platform/oleauto.h"

namespace saxplatformtest {

// An owning interface pointer.
template <class T>
class Ref {
public:
    Ref() = default;
    // Takes over the caller's reference without AddRef. A fresh TestObject starts with a count of
    // one, so it can go straight in and the destructor balances it.
    explicit Ref(T* adopted) : p_(adopted) {}
    Ref(const Ref& o) : p_(o.p_) {
        if (p_) p_->AddRef();
    }
    // The parameter is a copy that already holds its own reference. After the swap it carries the
    // old pointer and releases it on return, so assigning a Ref to itself keeps the count right.
    // The declared copy constructor suppresses a move constructor, so std::move into this also
    // copies.
    Ref& operator=(Ref o) {
        std::swap(p_, o.p_);
        return *this;
    }
    ~Ref() {
        if (p_) p_->Release();
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // Hands out the bare slot without releasing what it holds, so call it on an empty Ref; a
    // pointer already there would be overwritten and its reference lost.
    T** out() { return &p_; }
    void** out_void() { return reinterpret_cast<void**>(&p_); }

private:
    T* p_ = nullptr;
};

// Owns one BSTR and frees it at the end. Copying is deleted because two owners would free the same
// string twice.
class Bstr {
public:
    Bstr() = default;
    // Null stays a null BSTR, not an empty one, and the copy ends at the first zero character. The
    // wstring overload below passes the length and so keeps embedded zeros.
    explicit Bstr(const wchar_t* s) : s_(s ? SysAllocString(s) : nullptr) {}
    explicit Bstr(const std::wstring& s) : s_(SysAllocStringLen(s.data(), UINT(s.size()))) {}
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    ~Bstr() { SysFreeString(s_); }
    BSTR get() const { return s_; }
    BSTR* out() { return &s_; }
    // Reads by the stored length, so embedded zeros survive. A null BSTR becomes the text <null>,
    // which tells it from an empty string.
    std::wstring str() const { return s_ ? std::wstring(s_, SysStringLen(s_)) : std::wstring(L"<null>"); }

private:
    BSTR s_ = nullptr;
};

// For messages alone, since it loses information: zero, 0x7F and anything above or negative
// becomes '?', while control characters such as 0x01 pass through. Two different texts can
// therefore print alike in a trace.
inline std::string Narrow(const std::wstring& s) {
    std::string out;
    for (wchar_t c : s) out += (c > 0 && c < 0x7F) ? char(c) : '?';
    return out;
}

// The description of the thread's error information (empty without one).
inline std::wstring ErrorDescription() {
    IErrorInfo* info = nullptr;
    std::wstring text;
    // By COM's rule this takes the error object off the thread, so a second call in a row finds
    // nothing. Tests that stream the description into an assertion can still check it afterwards,
    // because gtest evaluates the streamed part on failure only.
    if (GetErrorInfo(0, &info) == S_OK && info) {
        BSTR d = nullptr;
        info->GetDescription(&d);
        if (d) text = d;
        SysFreeString(d);
        info->Release();
    }
    return text;
}

// What a test object answers and does, and where all of them record the reader's events.
struct Script {
    // Writing.
    std::wstring className = L"Test.Object";
    // Null is allowed and makes GetVersion hand out a null BSTR.
    const wchar_t* version = L"2";
    HRESULT classNameResult = S_OK;
    std::vector<std::pair<std::wstring, std::wstring>> namespaces;  // name ("xmlns:p"), value
    // Reading: the kind (and answer) of each path; paths not listed answer S_FALSE.
    std::map<std::wstring, std::pair<HRESULT, ValueKind>> kinds;
    // Paths not listed here answer S_OK.
    std::map<std::wstring, HRESULT> valueResults;  // per path, the answer of its value callback
    // One log for all objects that share the script, so it also shows the order of events between
    // a parent and its children.
    std::vector<std::wstring> log;
    // Raised by each TestObject constructor and used as that object's number; the first object of
    // a script is #1.
    int created = 0;
};

// Lives on the heap and deletes itself in Release; the private destructor keeps it off the stack.
class TestObject final : public IVOXmlSerialize, public IVOSAXEventHandler {
public:
    TestObject(std::shared_ptr<Script> script, std::function<HRESULT(XmlWriter*, PersistenceContext*)> body = {})
        : script_(std::move(script)), body_(std::move(body)), number_(++script_->created) {}

    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        // Both bases derive from IUnknown, so the identity pointer has to be taken through one
        // fixed base; here it is IVOXmlSerialize.
        if (riid == IID_IUnknown || riid == IID_IVOXmlSerialize)
            *ppv = static_cast<IVOXmlSerialize*>(this);
        else if (riid == IID_IVOSAXEventHandler)
            *ppv = static_cast<IVOSAXEventHandler*>(this);
        else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++refs_; }
    STDMETHOD_(ULONG, Release)() override {
        // The new count is kept in a local because refs_ is gone once the object is deleted.
        const ULONG n = --refs_;
        if (!n) delete this;
        return n;
    }

    // IVOXmlSerialize
    STDMETHOD(GetClassName)(BSTR* name) override {
        *name = nullptr;
        if (FAILED(script_->classNameResult)) return script_->classNameResult;
        *name = SysAllocStringLen(script_->className.data(), UINT(script_->className.size()));
        return S_OK;
    }
    STDMETHOD(GetVersion)(BSTR* version) override {
        *version = script_->version ? SysAllocString(script_->version) : nullptr;
        return S_OK;
    }
    STDMETHOD(DeclareNamespaces)(NamespaceSink* sink) override {
        for (const auto& [name, value] : script_->namespaces) {
            Bstr n(name), v(value);
            sink->AddNamespaceDeclaration(n.get(), v.get(), 0);
        }
        return S_OK;
    }
    // An object made without a body writes nothing and succeeds.
    STDMETHOD(Serialize)(XmlWriter* writer, PersistenceContext* context) override {
        return body_ ? body_(writer, context) : S_OK;
    }

    // IVOSAXEventHandler: every event goes to the log, prefixed with the object's number.
    STDMETHOD(StartElement)(LPCWSTR name, void*, ValueKind* kind) override {
        // The empty path stands for the object itself. It needs no entry in kinds and is answered
        // with S_OK and ValueKindObject.
        const std::wstring path = name ? name : L"";
        auto found = script_->kinds.find(path);
        const HRESULT hr = path.empty() ? S_OK : found == script_->kinds.end() ? S_FALSE : found->second.first;
        *kind = path.empty() ? ValueKindObject : found == script_->kinds.end() ? ValueKindNone : found->second.second;
        Log(L"Start(" + path + L")");
        return hr;
    }
    STDMETHOD(EndElement)(LPCWSTR name) override {
        Log(L"End(" + std::wstring(name ? name : L"") + L")");
        return S_OK;
    }
    STDMETHOD(Characters)(LPCWSTR, LONG) override { return E_NOTIMPL; }
    STDMETHOD(ObjectValue)(LPCWSTR name, IUnknown* object) override {
        std::wstring what = L"null";
        if (object) {
            IVOXmlSerialize* s = nullptr;
            object->QueryInterface(IID_IVOXmlSerialize, reinterpret_cast<void**>(&s));
            // The downcast relies on every object that answers IVOXmlSerialize in these tests
            // being a TestObject. One that does not answer it is logged as "?".
            what = s ? L"#" + std::to_wstring(static_cast<TestObject*>(s)->number_) : L"?";
            if (s) s->Release();
        }
        return Value(name, L"Object", what);
    }
    STDMETHOD(StringValue)(LPCWSTR name, BSTR value) override {
        // The quotes tell an empty string ('') from a null one (null).
        return Value(name, L"String", value ? L"'" + std::wstring(value, SysStringLen(value)) + L"'" : L"null");
    }
    STDMETHOD(LongValue)(LPCWSTR name, LONG value) override { return Value(name, L"Long", std::to_wstring(value)); }
    STDMETHOD(ULongValue)(LPCWSTR name, ULONG value) override { return Value(name, L"ULong", std::to_wstring(value)); }
    // std::to_wstring prints six decimals: -0.5 is logged as -0.500000 and 1e-300 as 0.000000.
    STDMETHOD(DoubleValue)(LPCWSTR name, DOUBLE value) override { return Value(name, L"Double", std::to_wstring(value)); }
    STDMETHOD(VariantValue)(LPCWSTR name, VARIANT value) override {
        std::wstring text = std::to_wstring(value.vt);
        VARIANT s;
        VariantInit(&s);
        // Object types are not converted to text. A value that has no string form, such as
        // VT_NULL, leaves just its type number in the log.
        if (value.vt != VT_UNKNOWN && value.vt != VT_DISPATCH && SUCCEEDED(VariantChangeType(&s, &value, 0, VT_BSTR)))
            text += L":" + std::wstring(s.bstrVal ? s.bstrVal : L"");
        VariantClear(&s);
        // punkVal and pdispVal share one place in the union, so a single test serves both types.
        if ((value.vt == VT_UNKNOWN || value.vt == VT_DISPATCH) && !value.punkVal) text += L":null";
        return Value(name, L"Variant", text);
    }
    // VARIANT_TRUE is -1, so true is logged as -1 and not as 1.
    STDMETHOD(BoolValue)(LPCWSTR name, VARIANT_BOOL value) override { return Value(name, L"Bool", std::to_wstring(value)); }
    STDMETHOD(ResetElements)(void*, LONG) override { return S_OK; }

    int Number() const { return number_; }

private:
    ~TestObject() = default;

    void Log(const std::wstring& event) { script_->log.push_back(L"#" + std::to_wstring(number_) + L" " + event); }
    // Logs first and answers afterwards, so a value that the script refuses still appears in the
    // log.
    HRESULT Value(LPCWSTR name, const wchar_t* kind, const std::wstring& text) {
        const std::wstring path = name ? name : L"";
        Log(std::wstring(kind) + L"(" + path + L"=" + text + L")");
        auto found = script_->valueResults.find(path);
        return found == script_->valueResults.end() ? S_OK : found->second;
    }

    std::atomic<ULONG> refs_{1};
    // Must stay declared before number_: members are initialised in this order, and the number is
    // counted through script_ after the constructor's parameter has been moved from.
    std::shared_ptr<Script> script_;
    std::function<HRESULT(XmlWriter*, PersistenceContext*)> body_;
    int number_;
};

// Makes test objects for the type names that begin with "Test."; others are not its business.
class TestFactory : public PersistObjectFactory {
public:
    explicit TestFactory(std::shared_ptr<Script> script) : script_(std::move(script)) {}

    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override {
        *ppv = (riid == IID_IUnknown || riid == IID_PersistObjectFactory) ? this : nullptr;
        if (!*ppv) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++refs_; }
    // Does not delete at zero, because the tests hold the factory as a local or a member.
    STDMETHOD_(ULONG, Release)() override { return --refs_; }
    STDMETHOD(CreateObject)(BSTR type, BSTR version, REFIID riid, void** object) override {
        *object = nullptr;
        const std::wstring t = type ? type : L"";
        // Recorded before any refusal. A null version is written as "-", so "Test.Object/-" had
        // none and "Test.Object/" had an empty one.
        requests.push_back(t + L"/" + (version ? version : L"-"));
        // Has to come before the prefix test, which this name would pass as well.
        if (t == L"Test.Plain") return CreatePlain(riid, object);
        if (t.rfind(L"Test.", 0) != 0) return CLASS_E_CLASSNOTAVAILABLE;
        TestObject* created = new TestObject(script_);
        HRESULT hr = created->QueryInterface(riid, object);
        // Drops the creator's reference. After a successful query the caller's reference remains;
        // after a failed one this deletes the object.
        created->Release();
        return hr;
    }

    std::vector<std::wstring> requests;
    std::atomic<ULONG> refs_{1};

private:
    // An object that has nothing for the reader.
    static HRESULT CreatePlain(REFIID riid, void** object) {
        // Answers IUnknown alone, so a request for another interface ends in E_NOINTERFACE and the
        // Release below deletes it.
        struct Plain final : IUnknown {
            std::atomic<ULONG> refs{1};
            STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override {
                *ppv = iid == IID_IUnknown ? this : nullptr;
                if (!*ppv) return E_NOINTERFACE;
                AddRef();
                return S_OK;
            }
            STDMETHOD_(ULONG, AddRef)() override { return ++refs; }
            STDMETHOD_(ULONG, Release)() override {
                const ULONG n = --refs;
                if (!n) delete this;
                return n;
            }
        };
        Plain* p = new Plain();
        HRESULT hr = p->QueryInterface(riid, object);
        p->Release();
        return hr;
    }

    std::shared_ptr<Script> script_;
};

}  // namespace saxplatformtest
