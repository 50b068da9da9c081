// A private helper of the platform for code that builds a large BSTR piece by piece: the string
// grows in place where the allocator can, so that the text is never copied whole to be handed out.
#pragma once

#include "platform/oleauto.h"

// Makes *bstr hold len characters (a NULL *bstr is allocated); the first characters up to the
// shorter length are kept, the others are not set, and a NUL follows the last. FALSE when
// there is no memory (then *bstr is unchanged).
STDAPI_(INT) SysResizeStringLen(BSTR* bstr, UINT len);

// Sets the length of bstr to len characters in place and puts a NUL after them, for code that
// reuses one BSTR for values in turn; len must not pass the length bstr was allocated with.
STDAPI_(void) SysSetStringLenWithin(BSTR bstr, UINT len);
