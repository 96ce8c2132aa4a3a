# 32-bit Windows: the programs as they ship (build/dist).
set(CMAKE_SYSTEM_PROCESSOR x86)
set(TOOLCHAIN_PREFIX i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)

# A 32-bit program may use 4 GB of address space on 64-bit Windows (the grid editor's
# million-row files).
string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -Wl,--large-address-aware")
# The component's exports are WINAPI functions named undecorated in telecom.def.
string(APPEND CMAKE_SHARED_LINKER_FLAGS_INIT " -Wl,--enable-stdcall-fixup")
