# The native test programs and the fuzz harnesses. A test source runs natively when it
# needs no Windows: its name does not end in _win.cpp and it includes no Windows header
# and no _win header, itself or through the headers of tests/ and src/ it includes.
# Such sources form one program per test folder (native_<folder>_tests), their cases
# named "native.<suite>.<case>" in CTest. Pure sources without a test case (builders,
# stand-ins for the platform) are the helpers that the programs and harnesses share.
# Each folder tests/fuzz/<name>/ is a libFuzzer harness with its seeds/ and regressions/:
# the sanitizer build replays both (native.fuzz.<name>), the clang build fuzzes.
find_package(ZLIB REQUIRED)
target_link_libraries(quenlo_pure PUBLIC ZLIB::ZLIB)

set(QUENLO_TESTS_DIR "${CMAKE_SOURCE_DIR}/tests")
set(QUENLO_FUZZ_DIR "${CMAKE_SOURCE_DIR}/tests/fuzz")
set(QUENLO_PLATFORM_HEADER_REGEX
    "<(win[a-z0-9]*|ole2|objbase|shellapi|shlobj|shlwapi|commctrl|psapi|tlhelp32|mmsystem)\\.h>|_win\\.h\"")

# Sets result to TRUE when file reaches a Windows header, remembering every answer.
function(quenlo_needs_platform file result)
  get_property(known GLOBAL PROPERTY "QUENLO_PLATFORM:${file}" SET)
  if(known)
    get_property(value GLOBAL PROPERTY "QUENLO_PLATFORM:${file}")
    set(${result} ${value} PARENT_SCOPE)
    return()
  endif()
  set_property(GLOBAL PROPERTY "QUENLO_PLATFORM:${file}" FALSE)  # a header met again ends the walk
  file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include")
  get_filename_component(here "${file}" DIRECTORY)
  set(value FALSE)
  foreach(line IN LISTS includes)
    if(line MATCHES "${QUENLO_PLATFORM_HEADER_REGEX}")
      set(value TRUE)
    elseif(line MATCHES "\"([^\"]+)\"")
      set(name "${CMAKE_MATCH_1}")
      foreach(candidate "${here}/${name}" "${QUENLO_TESTS_DIR}/${name}" "${CMAKE_SOURCE_DIR}/src/${name}")
        if(EXISTS "${candidate}" AND NOT IS_DIRECTORY "${candidate}")
          quenlo_needs_platform("${candidate}" value)
          break()
        endif()
      endforeach()
    endif()
    if(value)
      break()
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY "QUENLO_PLATFORM:${file}" ${value})
  set(${result} ${value} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE candidates CONFIGURE_DEPENDS "${QUENLO_TESTS_DIR}/*.cpp")
list(FILTER candidates EXCLUDE REGEX "_win\\.cpp$|/node_modules/|^${QUENLO_TESTS_DIR}/(harness|fuzz)/")
set(QUENLO_NATIVE_TEST_AREAS "")
set(QUENLO_NATIVE_TEST_HELPERS "")
foreach(source IN LISTS candidates)
  quenlo_needs_platform("${source}" platform)
  if(platform)
    continue()
  endif()
  file(STRINGS "${source}" cases REGEX "^(TEST|TEST_F|TEST_P|TYPED_TEST)\\(")
  if(NOT cases)
    list(APPEND QUENLO_NATIVE_TEST_HELPERS "${source}")
    continue()
  endif()
  file(RELATIVE_PATH relative "${QUENLO_TESTS_DIR}" "${source}")
  string(REGEX REPLACE "/.*" "" area "${relative}")
  list(APPEND QUENLO_NATIVE_TEST_AREAS ${area})
  list(APPEND "QUENLO_NATIVE_TESTS_${area}" "${source}")
endforeach()
list(REMOVE_DUPLICATES QUENLO_NATIVE_TEST_AREAS)

add_library(quenlo_native_helpers STATIC ${QUENLO_NATIVE_TEST_HELPERS} "${QUENLO_TESTS_DIR}/harness/FuzzCheck.cpp")
target_include_directories(quenlo_native_helpers PUBLIC "${QUENLO_TESTS_DIR}" "${CMAKE_SOURCE_DIR}")
target_link_libraries(quenlo_native_helpers PUBLIC quenlo_pure)

file(GLOB QUENLO_FUZZ_HARNESSES LIST_DIRECTORIES true RELATIVE "${QUENLO_FUZZ_DIR}" "${QUENLO_FUZZ_DIR}/*")
list(FILTER QUENLO_FUZZ_HARNESSES EXCLUDE REGEX "\\.")

if(QUENLO_FUZZ)
  # One libFuzzer program per harness; tools/run-fuzz.sh runs them.
  foreach(harness IN LISTS QUENLO_FUZZ_HARNESSES)
    file(GLOB sources CONFIGURE_DEPENDS "${QUENLO_FUZZ_DIR}/${harness}/*.cpp")
    add_executable(fuzz_${harness} ${sources})
    target_link_libraries(fuzz_${harness} PRIVATE quenlo_native_helpers)
    target_link_options(fuzz_${harness} PRIVATE -fsanitize=fuzzer)
  endforeach()
  return()
endif()

include(CTest)
if(NOT BUILD_TESTING OR NOT EXISTS /usr/src/googletest/CMakeLists.txt)
  return()
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
include(GoogleTest)

add_library(quenlo_native_testsupport STATIC "${QUENLO_TESTS_DIR}/harness/TestMain.cpp"
            "${QUENLO_TESTS_DIR}/harness/TestSupport_native.cpp" "${QUENLO_TESTS_DIR}/harness/Seed.cpp")
target_link_libraries(quenlo_native_testsupport PUBLIC quenlo_native_helpers GTest::gtest GTest::gmock)

foreach(area IN LISTS QUENLO_NATIVE_TEST_AREAS)
  add_executable(native_${area}_tests ${QUENLO_NATIVE_TESTS_${area}})
  target_link_libraries(native_${area}_tests PRIVATE quenlo_native_testsupport)
  gtest_discover_tests(native_${area}_tests TEST_PREFIX "native." DISCOVERY_MODE PRE_TEST
                       DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 300)
endforeach()

# The harnesses over their seeds and regression inputs, once each, under the sanitizers.
foreach(harness IN LISTS QUENLO_FUZZ_HARNESSES)
  file(GLOB sources CONFIGURE_DEPENDS "${QUENLO_FUZZ_DIR}/${harness}/*.cpp")
  add_executable(native_fuzz_${harness} ${sources} "${QUENLO_TESTS_DIR}/harness/FuzzReplay.cpp")
  target_link_libraries(native_fuzz_${harness} PRIVATE quenlo_native_helpers)
  add_test(NAME native.fuzz.${harness}
           COMMAND native_fuzz_${harness} "${QUENLO_FUZZ_DIR}/${harness}/seeds" "${QUENLO_FUZZ_DIR}/${harness}/regressions")
  set_tests_properties(native.fuzz.${harness} PROPERTIES TIMEOUT 300)
endforeach()
