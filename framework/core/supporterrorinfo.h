// ISupportErrorInfo of a class: only its class interface reports error information.
#pragma once

#include "platform/errorinfo.h"

inline HRESULT KOInterfaceSupportsErrorInfo(REFIID iid, REFIID classIid) noexcept {
    return iid == classIid ? S_OK : S_FALSE;
}

template <const IID* piid>
class KOSupportErrorInfoImpl : public ISupportErrorInfo {
public:
    STDMETHOD(InterfaceSupportsErrorInfo)(REFIID iid) override { return KOInterfaceSupportsErrorInfo(iid, *piid); }

protected:
    ~KOSupportErrorInfoImpl() = default;
};
