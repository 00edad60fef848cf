# The skinning kit, built first as a DLL of its own, and the program's carried copy
# of it and of the default skin.

# skinkit.dll links no C runtime and has no thread-local storage: the in-memory loader
# runs its entry routine and nothing else. Its only imports are Windows' own DLLs.
add_library(skinkit SHARED
  "${CMAKE_SOURCE_DIR}/skinkit/SkinKit.cpp"
  "${CMAKE_SOURCE_DIR}/skinkit/SkinHook.cpp"
  "${CMAKE_SOURCE_DIR}/skinkit/SkinPaint.cpp"
  "${CMAKE_SOURCE_DIR}/skinkit/SkinDpi.cpp")
set_target_properties(skinkit PROPERTIES
  PREFIX "" OUTPUT_NAME skinkit
  RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/skinkit"
  ARCHIVE_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/skinkit")
target_compile_options(skinkit PRIVATE -Os -ffreestanding -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables
  -fno-stack-protector -fno-tree-loop-distribute-patterns -fno-threadsafe-statics)
target_link_options(skinkit PRIVATE -nostdlib -Wl,--entry,_SkinKitEntry@12 -Wl,--kill-at -s)
target_link_libraries(skinkit PRIVATE comctl32 user32 gdi32 kernel32 gcc)

set(QUENLO_SKINKIT_DLL "${CMAKE_BINARY_DIR}/skinkit/skinkit.dll")
set(QUENLO_SKIN_FILE "${CMAKE_SOURCE_DIR}/skinkit/default.qskin")
set_source_files_properties("${CMAKE_SOURCE_DIR}/src/memmodule/CarriedKit_win.cpp" PROPERTIES
  COMPILE_DEFINITIONS "QUENLO_SKINKIT_DLL=\"${QUENLO_SKINKIT_DLL}\";QUENLO_SKIN_FILE=\"${QUENLO_SKIN_FILE}\""
  OBJECT_DEPENDS "${QUENLO_SKINKIT_DLL};${QUENLO_SKIN_FILE}")
add_dependencies(quenlo_core skinkit)
