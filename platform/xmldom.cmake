# pugixml parses and holds the trees behind our XML DOM; only the platform library sees it. Its
# static archive is linked in where the distribution ships one, with its symbols kept local, so
# that the node accessors of a walk are direct calls rather than calls into another library.
find_package(pugixml CONFIG QUIET)
if(TARGET pugixml::static)
  target_link_libraries(platform PRIVATE pugixml::static)
  target_link_options(platform PRIVATE "LINKER:--exclude-libs,libpugixml.a")
elseif(TARGET pugixml::pugixml)
  target_link_libraries(platform PRIVATE pugixml::pugixml)
elseif(TARGET pugixml)
  target_link_libraries(platform PRIVATE pugixml)
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(PUGIXML REQUIRED IMPORTED_TARGET pugixml)
  target_link_libraries(platform PRIVATE PkgConfig::PUGIXML)
endif()
