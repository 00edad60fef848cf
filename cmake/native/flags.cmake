# Compiler flags of the native build (host compiler, no Windows): the pure code with
# AddressSanitizer and UndefinedBehaviorSanitizer (QUENLO_SANITIZE), or instrumented
# for libFuzzer with the same sanitizers (QUENLO_FUZZ, clang). Set before any target,
# so that the program's code, GoogleTest and the test programs all carry them.
option(QUENLO_SANITIZE "Native build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(QUENLO_FUZZ "Native build of the libFuzzer harnesses (clang)" OFF)

set(QUENLO_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
if(QUENLO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "QUENLO_FUZZ needs clang (CMAKE_CXX_COMPILER=clang++-14)")
  endif()
  # Coverage for libFuzzer in the code under test; the harnesses link the fuzzer itself.
  add_compile_options(-fsanitize=fuzzer-no-link ${QUENLO_SANITIZER_FLAGS})
  add_link_options(${QUENLO_SANITIZER_FLAGS})
elseif(QUENLO_SANITIZE)
  add_compile_options(${QUENLO_SANITIZER_FLAGS})
  add_link_options(${QUENLO_SANITIZER_FLAGS})
endif()
