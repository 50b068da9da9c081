// The dispatch base of a collection class: the collection methods over the item store, with
// IDispatch from the type library (by default the module's own, version 1.0).
#pragma once

#include "atl/dispatch.h"
#include "kocomptrcollectionimpl.h"

template <class IItem, class ICollection, const IID* piid = &InterfaceIID<ICollection>::value,
          const GUID* plibid = &::ATL::CAtlModule::m_libid, WORD wMajor = 1, WORD wMinor = 0>
class IKOComPtrCollectionDispatchImpl
    : public IKOComPtrCollectionImpl<IItem, ::ATL::IDispatchImpl<ICollection, piid, plibid, wMajor, wMinor>> {
protected:
    ~IKOComPtrCollectionDispatchImpl() = default;
};
