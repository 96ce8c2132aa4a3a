# GoogleTest from Debian's googletest package, built with the project's toolchain.
set(GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
add_subdirectory(${GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# Test programs build for speed: GoogleTest and the tests' own files without optimisation,
# and one precompiled header of GoogleTest and <windows.h> that every test program shares.
# The code under test keeps the release flags of its libraries.
set(TEST_COMPILE_OPTIONS -O0)
foreach(library gtest gtest_main gmock gmock_main)
  target_compile_options(${library} PRIVATE ${TEST_COMPILE_OPTIONS})
endforeach()
file(WRITE ${CMAKE_BINARY_DIR}/test_headers.cpp "")
add_library(test_headers STATIC ${CMAKE_BINARY_DIR}/test_headers.cpp)
target_link_libraries(test_headers PRIVATE GTest::gtest GTest::gmock)
target_compile_options(test_headers PRIVATE ${TEST_COMPILE_OPTIONS})
target_precompile_headers(test_headers PRIVATE <windows.h> <gtest/gtest.h> <gmock/gmock.h>)

function(use_test_build_settings name)
  target_compile_options(${name} PRIVATE ${TEST_COMPILE_OPTIONS})
  target_precompile_headers(${name} REUSE_FROM test_headers)
endfunction()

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
  use_test_build_settings(${name})
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
  require_gtest_summary(${name})
endfunction()

# Runs slow cases of a test binary as CTest tests of their own (<name>_<label>), so that
# they run beside the other tests; the binary's own test leaves them out. Arguments:
# label and gtest filter pairs.
function(gtest_cases_apart name)
  set(apart "")
  while(ARGN)
    list(POP_FRONT ARGN label filter)
    add_test(NAME ${name}_${label} COMMAND ${name} --gtest_color=no --gtest_filter=${filter})
    require_gtest_summary(${name}_${label})
    list(APPEND apart ${filter})
  endwhile()
  string(JOIN ":" excluded ${apart})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "GTEST_FILTER=-${excluded}")
endfunction()

# Registers a run of a window test binary: on its own Xvfb display, one at a time in
# each window-test prefix (one per DPI, and per lane). Further arguments are environment
# settings for wine-gui.sh (DRAV_DPI=144, DRAV_GUI_LANE=name). The window tests of a
# prefix together take longer than any other test, so a cost puts them first: their line
# starts at once instead of when a slot frees.
function(register_gui_test testname target)
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${testname}
      COMMAND env DRAV_WINE_ROOT=${WINE_ROOT} WINEPATH=Z:${DIST_DIR} ${ARGN}
              ${CMAKE_SOURCE_DIR}/cmake/wine-gui.sh $<TARGET_FILE:${target}> --gtest_color=no)
  else()
    add_test(NAME ${testname} COMMAND ${target} --gtest_color=no)
  endif()
  set(prefix_lock wine_gui)
  foreach(setting ${ARGN})
    if(setting MATCHES "^DRAV_(DPI|GUI_LANE)=(.*)")
      set(prefix_lock ${prefix_lock}_${CMAKE_MATCH_2})
    endif()
  endforeach()
  set_tests_properties(${testname} PROPERTIES RESOURCE_LOCK ${prefix_lock} COST 400)
  require_gtest_summary(${testname})
endfunction()

# A test binary that opens windows.
function(add_gui_gtest name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE GTest::gtest_main GTest::gmock)
  use_test_build_settings(${name})
  register_gui_test(${name} ${name})
endfunction()

# The same window test once more on a screen at 144 DPI (150 %), as <name>_144dpi.
# Further arguments name cases left out there: ones that wait on the link, whose windows
# the other cases already show at that scale.
function(add_high_dpi_variant name)
  if(CMAKE_CROSSCOMPILING)
    set(filter "")
    if(ARGN)
      string(JOIN ":" excluded ${ARGN})
      set(filter GTEST_FILTER=-${excluded})
    endif()
    register_gui_test(${name}_144dpi ${name} DRAV_DPI=144 ${filter})
  endif()
endfunction()
