// COM initialised on the calling thread for the length of a call: the export options create their
// format options in-process between CoInitialize and a balancing CoUninitialize, whatever the
// thread has done before.
#pragma once

#include "platform/com.h"

class ComInitializedForCall {
public:
    ComInitializedForCall() : m_initialized(SUCCEEDED(CoInitialize(nullptr))) {}
    // One CoUninitialize for a CoInitialize that succeeded (S_OK or S_FALSE), none otherwise.
    ~ComInitializedForCall() {
        if (m_initialized) CoUninitialize();
    }
    ComInitializedForCall(const ComInitializedForCall&) = delete;
    ComInitializedForCall& operator=(const ComInitializedForCall&) = delete;

private:
    bool m_initialized;
};
