# The extended error object: a library for direct use, and the same code as a COM module
# (DllGetClassObject, DllCanUnloadNow) for creation by CLSID.
file(GLOB EXTENDEDERROR_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/extendederror/src/*.cpp)
list(FILTER EXTENDEDERROR_SOURCES EXCLUDE REGEX "/module\\.cpp$")

add_library(extendederror_headers INTERFACE)
target_include_directories(extendederror_headers INTERFACE ${CMAKE_CURRENT_LIST_DIR}/extendederror/include)
target_link_libraries(extendederror_headers INTERFACE platform)

add_library(extendederror SHARED ${EXTENDEDERROR_SOURCES})
target_link_libraries(extendederror PUBLIC extendederror_headers)

add_library(extendederrormodule SHARED ${EXTENDEDERROR_SOURCES} ${CMAKE_CURRENT_LIST_DIR}/extendederror/src/module.cpp)
target_link_libraries(extendederrormodule PRIVATE extendederror_headers)
