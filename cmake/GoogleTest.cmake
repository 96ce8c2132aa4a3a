# GoogleTest from Debian's googletest package, built with the project's toolchain.
set(GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
add_subdirectory(${GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# One test binary per folder of tests; it runs under the emulator through CTest.
function(add_gtest name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE GTest::gtest_main GTest::gmock)
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
endfunction()

# A test binary that opens windows: it runs on its own Xvfb display, one at a time.
function(add_gui_gtest name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE GTest::gtest_main GTest::gmock)
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${name}
      COMMAND env DRAV_WINE_ROOT=${WINE_ROOT} WINEPATH=Z:${DIST_DIR}
              ${CMAKE_SOURCE_DIR}/cmake/wine-gui.sh $<TARGET_FILE:${name}> --gtest_color=no)
  else()
    add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
  endif()
  set_tests_properties(${name} PROPERTIES RESOURCE_LOCK wine_gui)
endfunction()

# The same window test once more on a screen at 144 DPI (150 %), as <name>_144dpi.
function(add_high_dpi_variant name)
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${name}_144dpi
      COMMAND env DRAV_WINE_ROOT=${WINE_ROOT} WINEPATH=Z:${DIST_DIR} DRAV_DPI=144
              ${CMAKE_SOURCE_DIR}/cmake/wine-gui.sh $<TARGET_FILE:${name}> --gtest_color=no)
    set_tests_properties(${name}_144dpi PROPERTIES RESOURCE_LOCK wine_gui)
  endif()
endfunction()
