// A private entry of the SAX reader for a caller that holds its text with its length and has
// made sure that no NUL stands inside it (a std::wstring it has searched): the reader then does
// not measure the text once more, which costs a pass over all of it.
#pragma once

#include "persist/saxpersist.h"

// SaxLoadObjectInto for xml of length characters, xml[length] a NUL and none before it.
STDAPI SaxLoadObjectIntoCounted(LPCOLESTR xml, SIZE_T length, IUnknown* object, PersistenceContext* context,
                                PersistObjectFactory* factory);
