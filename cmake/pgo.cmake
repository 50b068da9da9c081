# Profile-guided optimisation of a Release build with GCC. The build first makes an instrumented
# copy of the module, its libraries and the example (in pgo/ under the build folder), runs the
# example's walk over a generated report and over the samples with it, and compiles the build
# proper with the profile that run leaves: the compiler then lays out and inlines the paths a
# client's requests take. -DTABULON_PGO=OFF builds without.
set(tabulon_pgo_default OFF)
if(CMAKE_BUILD_TYPE STREQUAL "Release" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT TABULON_SANITIZE
   AND NOT TABULON_FUZZ)
  set(tabulon_pgo_default ON)
endif()
option(TABULON_PGO "Profile-guided optimisation (Release builds with GCC)" ${tabulon_pgo_default})
# Given by the build proper to its training build: where the profile goes.
set(TABULON_PGO_GENERATE "" CACHE PATH "Where an instrumented training build writes its profile (internal)")
mark_as_advanced(TABULON_PGO_GENERATE)

# The profile's files are named after the objects' paths below the build folder, which the two
# builds share.
if(TABULON_PGO_GENERATE)
  add_compile_options(-fprofile-generate=${TABULON_PGO_GENERATE} -fprofile-update=single
                      -fprofile-prefix-path=${CMAKE_BINARY_DIR})
  add_link_options(-fprofile-generate=${TABULON_PGO_GENERATE})
elseif(TABULON_PGO)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    message(FATAL_ERROR "TABULON_PGO needs GCC: configure with -DTABULON_PGO=OFF")
  endif()
  set(tabulon_pgo_dir ${CMAKE_BINARY_DIR}/pgo)
  include(ExternalProject)
  # Under make the training build shares the build's job slots; elsewhere it takes every core.
  if(CMAKE_GENERATOR MATCHES "Makefiles")
    set(tabulon_pgo_build $(MAKE) tabulon_example)
  else()
    cmake_host_system_information(RESULT tabulon_pgo_jobs QUERY NUMBER_OF_LOGICAL_CORES)
    set(tabulon_pgo_build ${CMAKE_COMMAND} --build <BINARY_DIR> --target tabulon_example --parallel ${tabulon_pgo_jobs})
  endif()
  ExternalProject_Add(pgo_training
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    PREFIX ${tabulon_pgo_dir}
    BINARY_DIR ${tabulon_pgo_dir}/build
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DTABULON_PGO=OFF -DTABULON_TESTS=OFF
               -DTABULON_PGO_GENERATE=${tabulon_pgo_dir}/profile -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}
               "-DCMAKE_CXX_FLAGS=${CMAKE_CXX_FLAGS}"
    BUILD_COMMAND ${tabulon_pgo_build}
    INSTALL_COMMAND ${CMAKE_COMMAND} -DBIN=<BINARY_DIR>/bin -DPROFILE=${tabulon_pgo_dir}/profile
                    -P ${CMAKE_SOURCE_DIR}/cmake/pgo_train.cmake
    BUILD_ALWAYS ON)
  # A source changed while the build ran no longer matches its profile: the compiler says so and
  # builds that function without it.
  set(TABULON_PGO_USE -fprofile-use=${tabulon_pgo_dir}/profile -fprofile-prefix-path=${CMAKE_BINARY_DIR}
                      -fprofile-partial-training -Wno-missing-profile -Wno-error=coverage-mismatch)
endif()

# Every target of the build proper waits for the training's profile; the profile is for what the
# training ran, which leaves out the tests and their helpers.
function(tabulon_pgo_wait_for_training)
  if(NOT TARGET pgo_training)
    return()
  endif()
  set(dirs ${CMAKE_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(type ${target} TYPE)
      if(target STREQUAL "pgo_training" OR type STREQUAL "INTERFACE_LIBRARY")
        continue()
      endif()
      add_dependencies(${target} pgo_training)
      if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$"
         AND NOT target MATCHES "_tests$" AND NOT dir MATCHES "/tests(/|$)")
        target_compile_options(${target} PRIVATE ${TABULON_PGO_USE})
      endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
  endwhile()
endfunction()
