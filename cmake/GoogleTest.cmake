# GoogleTest from Debian's googletest package, built with the project's toolchain.
set(GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
add_subdirectory(${GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# A test binary passes only when it reaches GoogleTest's summary without a failure: Wine
# ends a process whose stack overflows with exit code 0, which would otherwise pass.
function(require_gtest_summary name)
  set_tests_properties(${name} PROPERTIES PASS_REGULAR_EXPRESSION "\\[  PASSED  \\]"
                                          FAIL_REGULAR_EXPRESSION "\\[  FAILED  \\]")
endfunction()

# One test binary per folder of tests; it runs under the emulator through CTest.
function(add_gtest name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE GTest::gtest_main GTest::gmock)
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
  require_gtest_summary(${name})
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
  require_gtest_summary(${name})
endfunction()
