// Once per test program: COM, and the module with its sibling libraries registered into the
// program's private registry, so that objects and their children are created the way a client's
// process creates them.
#include <gtest/gtest.h>

#include "client/client.h"
#include "platform/com.h"

namespace {

class ModelEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, 0)));
        ASSERT_EQ(tabulon_client::RegisterModules(tabulon_client::ProgramDir()), S_OK);
    }
    void TearDown() override {
        CoFreeUnusedLibraries();
        CoUninitialize();
    }
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new ModelEnvironment);

}  // namespace
