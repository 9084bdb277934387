# What an install and each package hold, and how CPack makes the packages:
# a .tar.gz and a .deb from a Linux build, a .zip from a Windows one. Every
# package ships the editor page of the web build; each is the same, byte
# for byte, from another build of the same commit (cmake/reproducible.cmake
# gives the one date they carry).
#
# Three install components: the files of every install; LICENSE, which the
# .deb leaves to its copyright file; and what only the .deb holds (its
# changelog, copyright and lintian overrides), which an install from
# source does not take (EXCLUDE_FROM_ALL).

# On Windows everything lies in one folder, to unpack beside a template
# folder.
if(WIN32)
  set(ZELVIK_BIN_DIR .)
  set(ZELVIK_DOC_DIR .)
else()
  set(ZELVIK_BIN_DIR ${CMAKE_INSTALL_BINDIR})
  set(ZELVIK_DOC_DIR ${CMAKE_INSTALL_DOCDIR})
endif()
set(ZELVIK_MAINTAINER "The zelvik developers <zelvik@users.noreply.invalid>")
install(TARGETS zelvik zelvik-dump RUNTIME DESTINATION ${ZELVIK_BIN_DIR})
install(FILES README.md CHANGELOG.md DESTINATION ${ZELVIK_DOC_DIR})
install(FILES LICENSE DESTINATION ${ZELVIK_DOC_DIR} COMPONENT license)
install(DIRECTORY examples DESTINATION ${ZELVIK_DOC_DIR})
# The reference pages, where the README's links find them: docs/ beside it.
install(FILES docs/formats.md docs/reliability.md docs/development.md DESTINATION ${ZELVIK_DOC_DIR}/docs)
# The browser editor, made by the emscripten build (see README). An install
# takes it when it has been built; a package cannot be made without it.
set(ZELVIK_EDITOR_HTML ${CMAKE_SOURCE_DIR}/build-web/zelvik-editor.html CACHE FILEPATH
    "The editor page that the packages ship")
if(WIN32)
  set(ZELVIK_EDITOR_DIR .)
else()
  set(ZELVIK_EDITOR_DIR ${CMAKE_INSTALL_DATADIR}/zelvik)
endif()
install(FILES ${ZELVIK_EDITOR_HTML} DESTINATION ${ZELVIK_EDITOR_DIR} OPTIONAL)
set(ZELVIK_EDITOR_HOWTO "build it first, from the source folder ${CMAKE_SOURCE_DIR}:
  emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=MinSizeRel && cmake --build build-web
(Debian: apt-get install --no-install-recommends emscripten), or give the page's path with
  cmake -DZELVIK_EDITOR_HTML=/path/to/zelvik-editor.html ${CMAKE_BINARY_DIR}")
install(CODE "if(NOT EXISTS \"${ZELVIK_EDITOR_HTML}\")
  message(STATUS \"The editor is not installed: ${ZELVIK_EDITOR_HTML} has not been built. To install it, ${ZELVIK_EDITOR_HOWTO}\")
endif()")
configure_file(packaging/check_package.cmake.in ${CMAKE_BINARY_DIR}/check_package.cmake @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_BINARY_DIR}/check_package.cmake)
configure_file(packaging/normalize_package.cmake.in ${CMAKE_BINARY_DIR}/normalize_package.cmake @ONLY)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_BINARY_DIR}/normalize_package.cmake)
configure_file(packaging/cpack_options.cmake.in ${CMAKE_BINARY_DIR}/cpack_options.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/cpack_options.cmake)

# The man pages carry the month of SOURCE_DATE_EPOCH.
string(TIMESTAMP ZELVIK_MAN_DATE "%B %Y" UTC)
set(ZELVIK_MAN_PAGES zelvik zelvik-dump)
if(NOT WIN32)
  list(APPEND ZELVIK_MAN_PAGES zelvik-editor)
endif()
foreach(page ${ZELVIK_MAN_PAGES})
  configure_file(man/${page}.1.in ${CMAKE_BINARY_DIR}/man/${page}.1 @ONLY)
endforeach()

if(NOT WIN32)
  # Completion of the programs' options and files in bash.
  foreach(program zelvik zelvik-dump zelvik-editor)
    install(FILES packaging/completion/zelvik.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
            RENAME ${program})
  endforeach()
  # The editor as an application: "zelvik quest editor" in the menu, with
  # its icon, runs zelvik-editor, which opens the installed page in the
  # default browser.
  configure_file(packaging/zelvik-editor.in ${CMAKE_BINARY_DIR}/zelvik-editor @ONLY)
  install(PROGRAMS ${CMAKE_BINARY_DIR}/zelvik-editor DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES packaging/zelvik-editor.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES packaging/zelvik.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

  # The Debian changelog, made from CHANGELOG.md: the same versions, dates
  # and items.
  string(TIMESTAMP ZELVIK_DEBIAN_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/changelog
    COMMAND sh -c "awk -v version=\"$1\" -v date=\"$2\" -v maintainer=\"$3\" -f \"$4\" \"$5\" > \"$6.new\" && mv \"$6.new\" \"$6\""
            debian_changelog ${PROJECT_VERSION} ${ZELVIK_DEBIAN_DATE} ${ZELVIK_MAINTAINER}
            ${CMAKE_SOURCE_DIR}/packaging/debian_changelog.awk ${CMAKE_SOURCE_DIR}/CHANGELOG.md ${CMAKE_BINARY_DIR}/changelog
    DEPENDS ${CMAKE_SOURCE_DIR}/CHANGELOG.md ${CMAKE_SOURCE_DIR}/packaging/debian_changelog.awk
    COMMENT "Making the Debian changelog from CHANGELOG.md" VERBATIM)

  # As Debian has them: gzipped man pages (man reads them as they are), a
  # gzipped changelog and a machine-readable copyright file.
  set(ZELVIK_GZIPPED)
  foreach(file man/zelvik.1 man/zelvik-dump.1 man/zelvik-editor.1 changelog)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${file}.gz
      COMMAND sh -c "gzip -9nc \"$1\" > \"$2\"" gzip ${CMAKE_BINARY_DIR}/${file} ${CMAKE_BINARY_DIR}/${file}.gz
      DEPENDS ${CMAKE_BINARY_DIR}/${file} VERBATIM)
    list(APPEND ZELVIK_GZIPPED ${CMAKE_BINARY_DIR}/${file}.gz)
  endforeach()
  add_custom_target(gzipped_docs ALL DEPENDS ${ZELVIK_GZIPPED})
  install(FILES ${CMAKE_BINARY_DIR}/man/zelvik.1.gz ${CMAKE_BINARY_DIR}/man/zelvik-dump.1.gz
          ${CMAKE_BINARY_DIR}/man/zelvik-editor.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${CMAKE_BINARY_DIR}/changelog.gz packaging/copyright DESTINATION ${ZELVIK_DOC_DIR}
          COMPONENT debian EXCLUDE_FROM_ALL)
  install(FILES packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME zelvik
          COMPONENT debian EXCLUDE_FROM_ALL)
endif()

set(CPACK_PACKAGE_NAME zelvik)
set(CPACK_PACKAGE_VENDOR "The zelvik developers")
set(CPACK_PACKAGE_CONTACT "${ZELVIK_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Builds custom training quest files for MHP3rd and MHFU")
set(CPACK_PACKAGE_DESCRIPTION [[
zelvik copies a player's own template quest file of MHP3rd or MHFU into
a new quest file and overwrites fixed byte ranges of the copy with up to
five equipment sets (weapon, armour, items) read from a set file and the
quest's details (title, time, monster, texts, description, stars) read
from a details file. zelvik-dump reads a quest file back into those two
text files. The quest editor, zelvik quest editor in the menu, does both
with forms in the browser.]])
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${CMAKE_SOURCE_DIR}/README.md)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# zelvik-editor opens the page with xdg-open.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xdg-utils)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
if(WIN32)
  # Unpacked beside a template folder, the programs find it at once.
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME windows-x86_64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
  set(CPACK_GENERATOR TGZ DEB)
endif()
include(CPack)
