/*
 * Adapts a plain IVOSAXEventHandler to the SaxKnownNameHandler interface. The public calls pass
 * straight through with their answers, while the known-name calls drop the name's length or number
 * and go on by name alone. The adapter's only state is the wrapped pointer, on which it holds one
 * reference for its whole life.
 */
#include "sax_foreign_handler.h"

#include <new>

#include "platform/unknown_impl.h"

namespace sax {

namespace {

class ForeignHandler : public SaxKnownNameHandler {
public:
    using Interfaces = InterfaceList<SaxKnownNameHandler, IVOSAXEventHandler>;
    explicit ForeignHandler(IVOSAXEventHandler* handler) : h_(handler) { h_->AddRef(); }
    // A copy would hold the pointer without an AddRef of its own, yet its destructor would release
    // it.
    ForeignHandler(const ForeignHandler&) = delete;
    ForeignHandler& operator=(const ForeignHandler&) = delete;

    STDMETHOD(StartElement)(LPCWSTR name, void* attributes, ValueKind* kind) override {
        return h_->StartElement(name, attributes, kind);
    }
    STDMETHOD(EndElement)(LPCWSTR name) override { return h_->EndElement(name); }
    STDMETHOD(Characters)(LPCWSTR chars, LONG count) override { return h_->Characters(chars, count); }
    STDMETHOD(ObjectValue)(LPCWSTR name, IUnknown* object) override { return h_->ObjectValue(name, object); }
    STDMETHOD(StringValue)(LPCWSTR name, BSTR value) override { return h_->StringValue(name, value); }
    STDMETHOD(LongValue)(LPCWSTR name, LONG value) override { return h_->LongValue(name, value); }
    STDMETHOD(ULongValue)(LPCWSTR name, ULONG value) override { return h_->ULongValue(name, value); }
    STDMETHOD(DoubleValue)(LPCWSTR name, DOUBLE value) override { return h_->DoubleValue(name, value); }
    STDMETHOD(VariantValue)(LPCWSTR name, VARIANT value) override { return h_->VariantValue(name, value); }
    STDMETHOD(BoolValue)(LPCWSTR name, VARIANT_BOOL value) override { return h_->BoolValue(name, value); }
    STDMETHOD(ResetElements)(void* map, LONG baseOffset) override { return h_->ResetElements(map, baseOffset); }

    HRESULT StartKnown(LPCWSTR name, size_t, ValueKind* kind, uint32_t* known) override {
        *known = kSaxNoKnownName;
        // This call receives no attributes, so the handler gets null for them.
        return h_->StartElement(name, nullptr, kind);
    }
    HRESULT EndKnown(LPCWSTR name, uint32_t) override { return h_->EndElement(name); }
    HRESULT ValueKnown(LPCWSTR name, uint32_t, const void* value, ValueKind kind) override {
        // The kind goes along because value is an untyped pointer.
        return SaxPublicValue(h_, name, value, kind);
    }

protected:
    ~ForeignHandler() { h_->Release(); }

private:
    IVOSAXEventHandler* h_;
};

}  // namespace

// The handler must not be null, since the constructor calls AddRef on it. When memory runs out the
// constructor does not run, and the handler's count stays as it was.
SaxKnownNameHandler* NewForeignHandler(IVOSAXEventHandler* handler) noexcept {
    return new (std::nothrow) UnknownImpl<ForeignHandler>(handler);
}

}  // namespace sax
