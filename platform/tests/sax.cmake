# The SAX writer, reader and namespace sink of the persist library.
target_link_libraries(platform_tests PRIVATE persist)
