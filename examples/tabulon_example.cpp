// Shows what the system can do so far; grows into the typical request of a report client.
#include <cstdio>

#include "platform/oleauto.h"

int main() {
    BSTR s = SysAllocString(L"report definition model");
    std::printf("BSTR of %u characters\n", SysStringLen(s));
    SysFreeString(s);
    return 0;
}
