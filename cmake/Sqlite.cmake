# sqlite_dll.dll, compiled from the amalgamation that Debian's sqlite3 source
# package generates. SQLITE_AMALGAMATION_DIR may name a folder that already holds
# sqlite3.c and sqlite3.h (for example on Windows); otherwise the amalgamation is
# generated once into the build tree and kept there.
set(SQLITE_AMALGAMATION_DIR "" CACHE PATH "Folder with sqlite3.c and sqlite3.h")

if(SQLITE_AMALGAMATION_DIR)
  set(SQLITE_SOURCE ${SQLITE_AMALGAMATION_DIR}/sqlite3.c)
  set(SQLITE_INCLUDE_DIR ${SQLITE_AMALGAMATION_DIR})
else()
  set(SQLITE_WORK ${CMAKE_BINARY_DIR}/sqlite-src)
  set(SQLITE_SOURCE ${SQLITE_WORK}/sqlite3.c)
  set(SQLITE_INCLUDE_DIR ${SQLITE_WORK})
  add_custom_command(
    OUTPUT ${SQLITE_SOURCE} ${SQLITE_WORK}/sqlite3.h
    COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/make-sqlite-amalgamation.sh ${SQLITE_WORK}
    COMMENT "Generating the SQLite amalgamation from Debian's source package"
    VERBATIM)
endif()

add_library(sqlite_dll SHARED ${SQLITE_SOURCE})
target_compile_definitions(sqlite_dll PRIVATE
  "SQLITE_API=__declspec(dllexport)" SQLITE_THREADSAFE=1 SQLITE_OMIT_LOAD_EXTENSION)
if(NOT MSVC)
  target_compile_options(sqlite_dll PRIVATE -O2 -w)
endif()
set_target_properties(sqlite_dll PROPERTIES PREFIX "" OUTPUT_NAME sqlite_dll)
install_into_dist(sqlite_dll)
