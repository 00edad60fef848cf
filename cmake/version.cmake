# The program's version: the VERSION file at the root is its one source (read before
# project(), see CMakeLists.txt). Every build writes generated/base/BuildStamp.h with it
# and the commit; the program's code reads that through base/ProgramVersion.h and the
# resource scripts through their #include. The manifest gets the number at configure time.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/VERSION")
set(QUENLO_GENERATED_DIR "${CMAKE_BINARY_DIR}/generated")
set(QUENLO_BUILD_STAMP "${QUENLO_GENERATED_DIR}/base/BuildStamp.h")
add_custom_target(quenlo_build_stamp
  COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${CMAKE_SOURCE_DIR}" "-DVERSION=${PROJECT_VERSION}"
          "-DOUTPUT=${QUENLO_BUILD_STAMP}" -P "${CMAKE_SOURCE_DIR}/cmake/write-build-stamp.cmake"
  BYPRODUCTS "${QUENLO_BUILD_STAMP}"
  COMMENT "" VERBATIM)

set(QUENLO_VERSION_QUAD "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
set(QUENLO_MANIFEST "${QUENLO_GENERATED_DIR}/app/quenlo.exe.manifest")
configure_file("${CMAKE_SOURCE_DIR}/src/app/quenlo.manifest" "${QUENLO_MANIFEST}" @ONLY)

# quenlo_resources(TARGET SCRIPT): adds a resource script to a target; the script may
# include the build stamp and the headers under src/, and name the generated manifest
# ("app/quenlo.exe.manifest") and the program's icon ("quenlo.ico", from tools/icon/).
function(quenlo_resources target script)
  target_sources(${target} PRIVATE "${script}")
  target_include_directories(${target} PRIVATE
    "$<$<COMPILE_LANGUAGE:RC>:${QUENLO_GENERATED_DIR};${CMAKE_SOURCE_DIR}/src;${CMAKE_SOURCE_DIR}/tools/icon>")
  # The resource compiler reports no dependencies: these are the ones a script may have.
  set_property(SOURCE "${script}" APPEND PROPERTY OBJECT_DEPENDS
    "${QUENLO_BUILD_STAMP};${QUENLO_MANIFEST};${CMAKE_SOURCE_DIR}/tools/icon/quenlo.ico"
    "${CMAKE_SOURCE_DIR}/src/app/ProgramResources.rc;${CMAKE_SOURCE_DIR}/src/ui/ProgramIcon.rc"
    "${CMAKE_SOURCE_DIR}/src/ui/ProgramIcon.h")
  add_dependencies(${target} quenlo_build_stamp)
endfunction()
