// An interface-map entry for a face that only this system's own code asks for: it stands under no
// IID of its own in the map, so GetSupportedIIDs never lists it, and it answers faceId with the
// object's Face base.
#pragma once

#include "atl/atl.h"

#define COM_INTERFACE_ENTRY_KO_PRIVATE_FACE(Face, faceId)                                        \
    {::ATL::_ATL_INTMAP_ENTRY::Delegating, nullptr, nullptr,                                    \
     [](void* p, REFIID riid, void** ppv) -> HRESULT {                                          \
         if (riid != (faceId)) return E_NOINTERFACE;                                            \
         Face* face = static_cast<Face*>(static_cast<_ComMapClass*>(p));                        \
         face->AddRef();                                                                        \
         *ppv = face;                                                                           \
         return S_OK;                                                                           \
     }},
