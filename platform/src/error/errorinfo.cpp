// The plain error object and the per-thread error information slot.
#include "platform/errorinfo.h"
#include "platform/errorinfoimpl.h"

#include <new>

#include "platform/oleauto.h"
#include "platform/unknown_impl.h"

namespace {

class ErrorObject : public ErrorInfoFieldsImpl {
public:
    // Both bases share one identity: the ICreateErrorInfo face.
    using Interfaces = InterfaceList<ICreateErrorInfo, IErrorInfo>;

protected:
    ~ErrorObject() = default;
};

// The thread's pending error information; released when the thread ends.
struct ThreadErrorSlot {
    IErrorInfo* info = nullptr;
    ~ThreadErrorSlot() {
        if (IErrorInfo* p = info) {
            info = nullptr;
            p->Release();
        }
    }
};
thread_local ThreadErrorSlot t_error;

}  // namespace

STDAPI CreateErrorInfo(ICreateErrorInfo** pperrinfo) {
    if (!pperrinfo) return E_INVALIDARG;
    *pperrinfo = new (std::nothrow) UnknownImpl<ErrorObject>();
    return *pperrinfo ? S_OK : E_OUTOFMEMORY;
}

STDAPI SetErrorInfo(ULONG dwReserved, IErrorInfo* perrinfo) {
    if (dwReserved != 0) return E_INVALIDARG;
    if (perrinfo) perrinfo->AddRef();
    IErrorInfo* old = t_error.info;
    t_error.info = perrinfo;
    // Released last: the old object's destructor may itself touch the slot.
    if (old) old->Release();
    return S_OK;
}

STDAPI GetErrorInfo(ULONG dwReserved, IErrorInfo** pperrinfo) {
    if (!pperrinfo) return E_INVALIDARG;
    *pperrinfo = nullptr;
    if (dwReserved != 0) return E_INVALIDARG;
    *pperrinfo = t_error.info;
    t_error.info = nullptr;
    return *pperrinfo ? S_OK : S_FALSE;
}
