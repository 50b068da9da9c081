# The platform tests use the extended error object directly and load its module.
target_link_libraries(platform_tests PRIVATE extendederror)
add_dependencies(platform_tests extendederrormodule)
