# The registration tool: loads a module and runs its DllRegisterServer or DllUnregisterServer.
add_executable(regsvr ${CMAKE_CURRENT_SOURCE_DIR}/tools/regsvr/regsvr.cpp)
target_link_libraries(regsvr PRIVATE platform)
