# The caller's side of DOM persistence: a persistence context and an object factory that any
# client can hand to ISPersistXml::Save and Load. The interfaces come from the framework's
# persistence header.
file(GLOB PERSIST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/persist/src/*.cpp)
add_library(persist SHARED ${PERSIST_SOURCES})
target_include_directories(persist PUBLIC ${CMAKE_CURRENT_LIST_DIR}/persist/include)
target_link_libraries(persist PUBLIC platform persist_interfaces)
