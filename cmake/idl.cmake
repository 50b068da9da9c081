# Type libraries: tabulon_idl(<target> <file.idl> [HEADER_ONLY] [PUBLIC]) runs tools/idlgen at build
# time and adds its output to <target>:
#   <file>.h        interfaces, IIDs, CLSIDs, LIBID and enums;
#   <file>_tlb.cpp  the library's type information, which announces itself to the platform when the
#                   module that contains it loads. Add it to the module itself (a shared library or an
#                   executable), not to a static library, or the linker may drop it.
# HEADER_ONLY adds only the header (for targets that call the interfaces but do not carry the
# library); PUBLIC makes the generated include directory visible to the target's dependants.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(TABULON_IDLGEN ${CMAKE_CURRENT_LIST_DIR}/../tools/idlgen/idlgen.py CACHE INTERNAL "type-library compiler")

function(tabulon_idl target idlfile)
  cmake_parse_arguments(PARSE_ARGV 2 IDL "HEADER_ONLY;PUBLIC" "" "")
  get_filename_component(idl ${idlfile} ABSOLUTE)
  get_filename_component(base ${idl} NAME_WE)
  set(outdir ${CMAKE_CURRENT_BINARY_DIR}/${target}_idl)
  set(header ${outdir}/${base}.h)
  set(source ${outdir}/${base}_tlb.cpp)
  file(MAKE_DIRECTORY ${outdir})
  add_custom_command(
    OUTPUT ${header} ${source}
    COMMAND ${Python3_EXECUTABLE} ${TABULON_IDLGEN} ${idl} --out-dir ${outdir} --depfile ${outdir}/${base}.d
    DEPENDS ${idl} ${TABULON_IDLGEN}
    DEPFILE ${outdir}/${base}.d
    COMMENT "Generating type library ${base}"
    VERBATIM)
  if(IDL_HEADER_ONLY)
    target_sources(${target} PRIVATE ${header})
  else()
    target_sources(${target} PRIVATE ${header} ${source})
  endif()
  if(IDL_PUBLIC)
    target_include_directories(${target} PUBLIC ${outdir})
  else()
    target_include_directories(${target} PRIVATE ${outdir})
  endif()
endfunction()
