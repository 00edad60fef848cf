# Writes the build stamp header: the version (from VERSION, handed over by the build)
# and the commit the source was built from. Runs at every build, so a new commit shows
# without a new configure; the header is rewritten only when its text changes, so an
# unchanged stamp rebuilds nothing.
#   cmake -DSOURCE_DIR=... -DVERSION=1.1.0 -DOUTPUT=.../BuildStamp.h -P write-build-stamp.cmake
# The commit is the first ten hex digits of HEAD when SOURCE_DIR is the top of a git work
# tree, and "source" otherwise (an unpacked source archive, a copy, no git at all).
foreach(input SOURCE_DIR VERSION OUTPUT)
  if(NOT DEFINED ${input})
    message(FATAL_ERROR "write-build-stamp.cmake needs -D${input}=...")
  endif()
endforeach()
if(NOT VERSION MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)$")
  message(FATAL_ERROR "VERSION must read MAJOR.MINOR.PATCH, not \"${VERSION}\"")
endif()
set(numbers "${CMAKE_MATCH_1},${CMAKE_MATCH_2},${CMAKE_MATCH_3},0")

set(commit source)
find_program(QUENLO_GIT git)
if(QUENLO_GIT)
  # A source folder inside some other work tree is not that tree's commit.
  execute_process(COMMAND "${QUENLO_GIT}" -C "${SOURCE_DIR}" rev-parse --show-toplevel
                  OUTPUT_VARIABLE top RESULT_VARIABLE status OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(status EQUAL 0)
    file(REAL_PATH "${top}" top)
    file(REAL_PATH "${SOURCE_DIR}" source)
    if(top STREQUAL source)
      execute_process(COMMAND "${QUENLO_GIT}" -C "${SOURCE_DIR}" rev-parse --verify --quiet HEAD
                      OUTPUT_VARIABLE head RESULT_VARIABLE status OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      if(status EQUAL 0 AND head MATCHES "^[0-9a-f]+$")
        string(SUBSTRING "${head}" 0 10 commit)
      endif()
    endif()
  endif()
endif()

set(text "// Written by the build (cmake/write-build-stamp.cmake); read by C++ and resource scripts.
#pragma once
#define QUENLO_VERSION_TEXT \"${VERSION}\"
#define QUENLO_VERSION_NUMBERS ${numbers}
#define QUENLO_COMMIT_TEXT \"${commit}\"
#define QUENLO_VERSION_AND_COMMIT \"${VERSION} (${commit})\"
")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
  if(old STREQUAL text)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${text}")
