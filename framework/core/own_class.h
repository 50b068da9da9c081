// The object of this module's class X behind an interface pointer, for the few copies that must
// carry members as they are held, past the rule of the target's setter (a loaded value that a
// setter would refuse, or change through a coupling). Inside the class, last in its map:
//
//     BEGIN_COM_MAP(CKOFont) ... COM_INTERFACE_ENTRY_KO_OWN_CLASS(ITVOFont) END_COM_MAP()
//
// and in its copy:
//
//     if (CKOFont* target = KOOwnClassObject<CKOFont>(other)) target->m_Weight = m_Weight;
//
// An object of X answers X's CLSID, asked as an IID, with its class interface; nothing else does
// (a CLSID names no interface), so any other object, or an object of another class, gives NULL
// and the copy keeps to the setters. The entry names no IID, so GetSupportedIIDs leaves it out.
#pragma once

#include "atl/objroot.h"
#include "platform/com.h"

#define COM_INTERFACE_ENTRY_KO_OWN_CLASS(I)                                                    \
    {::ATL::_ATL_INTMAP_ENTRY::Delegating, nullptr, nullptr,                                  \
     [](void* p, REFIID riid, void** ppv) -> HRESULT {                                        \
         if (riid != _ComMapClass::GetObjectCLSID()) return E_NOINTERFACE;                     \
         I* face = static_cast<I*>(static_cast<_ComMapClass*>(p));                             \
         face->AddRef();                                                                       \
         *ppv = face;                                                                          \
         return S_OK;                                                                          \
     }},

// other as an object of X, or NULL. No reference is added: the caller's hold on other keeps it.
template <class X, class I>
X* KOOwnClassObject(I* other) {
    if (!other) return nullptr;
    I* face = nullptr;
    if (FAILED(other->QueryInterface(X::GetObjectCLSID(), reinterpret_cast<void**>(&face))) || !face) return nullptr;
    face->Release();
    return static_cast<X*>(face);
}
