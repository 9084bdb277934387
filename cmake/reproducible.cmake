# Reproducible builds: two builds of the same commit give the same bytes,
# wherever the source and the build folder lie and whenever they run.
#
# SOURCE_DATE_EPOCH (seconds since 1970, UTC) is the one date a build
# writes: the man pages' date, the Debian changelog's date of an
# unreleased version and the time of every entry of the packages. Where it
# is not set, it is the time of the source's last commit; in a source
# without git history, the time of the configure step (and the configure
# step says so).
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ZELVIK_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else()
  find_package(Git QUIET)
  set(ZELVIK_SOURCE_DATE_EPOCH "")
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
                    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                    OUTPUT_VARIABLE ZELVIK_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE git_status ERROR_QUIET)
    if(NOT git_status EQUAL 0)
      set(ZELVIK_SOURCE_DATE_EPOCH "")
    endif()
    # A new commit or checkout gives a new date: the configure step runs
    # again when the history of HEAD changes.
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --path-format=absolute --git-path logs/HEAD
                    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                    OUTPUT_VARIABLE head_log OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(head_log AND EXISTS "${head_log}")
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${head_log}")
    endif()
  endif()
  if(ZELVIK_SOURCE_DATE_EPOCH STREQUAL "")
    string(TIMESTAMP ZELVIK_SOURCE_DATE_EPOCH "%s" UTC)
    message(STATUS "No git history and no SOURCE_DATE_EPOCH: the packages carry the time of this "
                   "configure step, and another build gives other bytes")
  endif()
endif()
if(NOT ZELVIK_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH is \"${ZELVIK_SOURCE_DATE_EPOCH}\": it must be a number of seconds "
                      "since 1970-01-01 00:00 UTC")
endif()
# string(TIMESTAMP) reads the date from there.
set(ENV{SOURCE_DATE_EPOCH} ${ZELVIK_SOURCE_DATE_EPOCH})

# No folder's path in the objects (debug information, file names of
# assertions): the paths are given relative to the source folder. The
# Windows linker leaves out the link time it would write into each .exe.
if(GNU_LIKE)
  add_compile_options("-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=" "-ffile-prefix-map=${CMAKE_BINARY_DIR}/=")
endif()
if(MINGW)
  add_link_options(-Wl,--no-insert-timestamp)
  # The strip of the programs that go into a package (CPACK_STRIP_FILES)
  # would write a link time again, SOURCE_DATE_EPOCH's or its own: with
  # SOURCE_DATE_EPOCH 0 it writes none.
  if(CMAKE_STRIP AND NOT CMAKE_STRIP MATCHES "strip-pe$")
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/strip-pe CONTENT "#!/bin/sh\nSOURCE_DATE_EPOCH=0 exec '${CMAKE_STRIP}' \"$@\"\n")
    file(CHMOD ${CMAKE_BINARY_DIR}/strip-pe PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
         WORLD_READ WORLD_EXECUTE)
    set(CMAKE_STRIP ${CMAKE_BINARY_DIR}/strip-pe)
  endif()
endif()
