# File transfer through telecom.dll to termsim.exe against bare PING round trips:
# cmake --build build --target run_transfer_benchmark
# It starts the simulator with the tests' helpers, so it comes with the tests.
if(DRAVLINK_TESTS OR NOT DEFINED DRAVLINK_TESTS)
  add_executable(transfer_benchmark ${CMAKE_CURRENT_LIST_DIR}/TransferBenchmark.cpp)
  target_link_libraries(transfer_benchmark PRIVATE updater_core test_support)
  if(NOT MSVC)
    target_link_options(transfer_benchmark PRIVATE -municode)
  endif()
  add_custom_target(run_transfer_benchmark
    COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:transfer_benchmark>
    DEPENDS transfer_benchmark telecom termsim
    USES_TERMINAL
    VERBATIM)
endif()
