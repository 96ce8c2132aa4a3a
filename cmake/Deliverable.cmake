# Puts a target's file into the program folder instead of the test binaries folder.
function(install_into_dist target)
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${DIST_DIR}
    LIBRARY_OUTPUT_DIRECTORY ${DIST_DIR})
endfunction()
