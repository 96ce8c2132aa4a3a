# A really full file system for the disk-full tests: use_full_disk(<test>) mounts a small
# tmpfs before the test runs and removes it afterwards (tests/support/full-disk.sh) and
# names it in DRAV_FULL_DISK; the test fills it (tests/support/FullDisk.h) and skips,
# saying why, where it cannot be mounted.
function(use_full_disk test)
  set(script ${CMAKE_SOURCE_DIR}/tests/support/full-disk.sh)
  set(folder ${CMAKE_BINARY_DIR}/full_disk/${test})
  add_test(NAME ${test}_mount_full_disk COMMAND ${script} mount ${folder})
  add_test(NAME ${test}_unmount_full_disk COMMAND ${script} unmount ${folder})
  set_tests_properties(${test}_mount_full_disk PROPERTIES FIXTURES_SETUP ${test}_full_disk)
  set_tests_properties(${test}_unmount_full_disk PROPERTIES FIXTURES_CLEANUP ${test}_full_disk)
  set_tests_properties(${test} PROPERTIES FIXTURES_REQUIRED ${test}_full_disk
                                          ENVIRONMENT "DRAV_FULL_DISK=Z:${folder}")
endfunction()
