# The ATL-style layer: templates for COM objects, their class factories, the module object and
# its registrar. Header-only; every binary that uses it owns its own module object.
add_library(atl INTERFACE)
target_include_directories(atl INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/atl/include)
target_link_libraries(atl INTERFACE platform)

if(TABULON_TESTS)
  file(GLOB ATL_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/atl/tests/*.cpp)
  add_executable(atl_tests ${ATL_TEST_SOURCES})
  target_link_libraries(atl_tests PRIVATE atl)
  tabulon_idl(atl_tests ${CMAKE_CURRENT_SOURCE_DIR}/atl/tests/idl/atltest.idl)
  tabulon_add_gtest(atl_tests)
endif()
