# Type libraries: tabulon_idl(<target> <file.idl> [HEADER_ONLY] [PUBLIC]) runs tools/idlgen at build
# time and adds its output to <target>:
#   <file>.h        interfaces, IIDs, CLSIDs, LIBID and enums;
#   <file>_tlb.cpp  the library's type information, which announces itself to the platform when the
#                   module that contains it loads. Add it to the module itself (a shared library or an
#                   executable), not to a static library, or the linker may drop it.
# HEADER_ONLY adds only the header (for targets that call the interfaces but do not carry the
# library); PUBLIC makes the generated include directory visible to the target's dependants.
# TABLES adds the module's tables taken from the description (idlgen --tables):
#   <file>_classes.h  the object map's class table, the browser compatibility list and the
#                     coclasses that are only described;
#   <file>_tagmaps.h  the enum tag maps, their defaults and their pairs.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(TABULON_IDLGEN ${CMAKE_CURRENT_LIST_DIR}/../tools/idlgen/idlgen.py CACHE INTERNAL "type-library compiler")

function(tabulon_idl target idlfile)
  cmake_parse_arguments(PARSE_ARGV 2 IDL "HEADER_ONLY;PUBLIC;TABLES" "" "")
  get_filename_component(idl ${idlfile} ABSOLUTE)
  get_filename_component(base ${idl} NAME_WE)
  set(outdir ${CMAKE_CURRENT_BINARY_DIR}/${target}_idl)
  set(header ${outdir}/${base}.h)
  set(source ${outdir}/${base}_tlb.cpp)
  set(tables)
  set(tables_option)
  if(IDL_TABLES)
    set(tables ${outdir}/${base}_classes.h ${outdir}/${base}_tagmaps.h)
    set(tables_option --tables)
  endif()
  file(MAKE_DIRECTORY ${outdir})
  add_custom_command(
    OUTPUT ${header} ${source} ${tables}
    COMMAND ${Python3_EXECUTABLE} ${TABULON_IDLGEN} ${idl} --out-dir ${outdir} --depfile ${outdir}/${base}.d
            ${tables_option}
    DEPENDS ${idl} ${TABULON_IDLGEN}
    DEPFILE ${outdir}/${base}.d
    COMMENT "Generating type library ${base}"
    VERBATIM)
  if(IDL_HEADER_ONLY)
    target_sources(${target} PRIVATE ${header} ${tables})
  else()
    target_sources(${target} PRIVATE ${header} ${source} ${tables})
  endif()
  if(IDL_PUBLIC)
    target_include_directories(${target} PUBLIC ${outdir})
  else()
    target_include_directories(${target} PRIVATE ${outdir})
  endif()
endfunction()
