# Helpers of the platform tests: a test in-process server in three builds, a client process and an
# argument dumper, with their paths handed to the tests.
foreach(variant test_com_module test_com_module_refusing test_com_module_noentry)
  add_library(${variant} SHARED ${CMAKE_CURRENT_SOURCE_DIR}/module/test_module.cpp)
  target_link_libraries(${variant} PRIVATE platform)
endforeach()
target_compile_definitions(test_com_module_refusing PRIVATE TEST_MODULE_REFUSE_ATTACH)
target_compile_definitions(test_com_module_noentry PRIVATE TEST_MODULE_NO_ENTRY)

add_executable(test_com_client ${CMAKE_CURRENT_SOURCE_DIR}/module/com_client.cpp)
target_link_libraries(test_com_client PRIVATE platform)
target_include_directories(test_com_client PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
add_executable(test_argdump ${CMAKE_CURRENT_SOURCE_DIR}/module/argdump.cpp)

add_dependencies(platform_tests test_com_module test_com_module_refusing test_com_module_noentry
                 test_com_client test_argdump regsvr)
target_include_directories(platform_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/module)
target_compile_definitions(platform_tests PRIVATE
  TEST_COM_MODULE="$<TARGET_FILE:test_com_module>"
  TEST_COM_MODULE_REFUSING="$<TARGET_FILE:test_com_module_refusing>"
  TEST_COM_MODULE_NOENTRY="$<TARGET_FILE:test_com_module_noentry>"
  TEST_COM_CLIENT="$<TARGET_FILE:test_com_client>"
  TEST_ARGDUMP="$<TARGET_FILE:test_argdump>"
  TEST_REGSVR="$<TARGET_FILE:regsvr>"
  TEST_PLATFORM_LIBRARY="$<TARGET_FILE:platform>")
