/*
 * Starts GoogleTest and runs all tests under the framework's shared test environment.
 */
#include "GuiTest.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new guitest::FrameworkEnvironment);
    return RUN_ALL_TESTS();
}
