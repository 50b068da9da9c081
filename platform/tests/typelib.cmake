# Type-library tests: the test library is compiled into the test program itself; a second one lives
# in a module that the tests load by path or through the registry.
tabulon_idl(platform_tests ${CMAKE_CURRENT_SOURCE_DIR}/idl/tltest.idl)

add_library(typelib_test_module SHARED ${CMAKE_CURRENT_SOURCE_DIR}/typelib_module/tlmodule.cpp)
target_link_libraries(typelib_test_module PRIVATE platform)
target_include_directories(typelib_test_module PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
tabulon_idl(typelib_test_module ${CMAKE_CURRENT_SOURCE_DIR}/idl/tlmodule.idl)

add_dependencies(platform_tests typelib_test_module)
target_compile_definitions(platform_tests PRIVATE TL_TEST_MODULE_PATH="$<TARGET_FILE:typelib_test_module>")

# The compiler's diagnostics are tested by running it.
target_compile_definitions(platform_tests PRIVATE PYTHON_EXECUTABLE="${Python3_EXECUTABLE}"
                                                  IDLGEN_SCRIPT="${TABULON_IDLGEN}")
