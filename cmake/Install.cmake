# What `cmake --install` puts where, the orbis CMake package and pkg-config
# file, and the packages that CPack makes from the same rules.
#
# On Windows: one flat directory with quill.exe, the README, the man page as
# HTML and the batch example with its profile (the ZIP archive).
# Elsewhere, component "program": bin/quill, its man page (gzipped) and its
# bash completion. Component "development": the orbis library, its public
# headers under include/orbis/, the CMake package (find_package(orbis) ->
# orbis::orbis) and orbis.pc. The Debian packages get each a doc directory
# with the copyright and the Debian changelog besides.
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/WindowsInstall.cmake)
  return()
endif()

# Debian puts the files of an architecture in lib/<multiarch>: the linker,
# pkg-config (the cross one only looks there) and find_package all search it.
if(CMAKE_LIBRARY_ARCHITECTURE AND NOT DEFINED CACHE{CMAKE_INSTALL_LIBDIR})
  set(CMAKE_INSTALL_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE} CACHE PATH
    "Object code libraries (lib/<multiarch> on a multiarch system)")
endif()
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(ORBIS_VERSION 1.8)

install(TARGETS quill RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
# The man page is installed compressed, as man reads it and Debian wants it.
set(QUILL_MAN_PAGE_GZ ${CMAKE_BINARY_DIR}/quill.1.gz)
add_custom_command(OUTPUT ${QUILL_MAN_PAGE_GZ}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/doc/quill.1 -DOUTPUT=${QUILL_MAN_PAGE_GZ}
          -P ${CMAKE_CURRENT_LIST_DIR}/GzipFile.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/doc/quill.1 ${CMAKE_CURRENT_LIST_DIR}/GzipFile.cmake
  COMMENT "Compressing the man page" VERBATIM)
install(FILES ${QUILL_MAN_PAGE_GZ}
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)
install(FILES ${PROJECT_SOURCE_DIR}/completion/quill
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions COMPONENT program)

# The installed library is one archive holding the profile engine, the parent
# environment and the host layer under them, so a consumer links one file.
add_library(orbis_installed STATIC
  $<TARGET_OBJECTS:orbis_profile> $<TARGET_OBJECTS:orbis_env> $<TARGET_OBJECTS:quill_platform>)
set_target_properties(orbis_installed PROPERTIES
  OUTPUT_NAME orbis
  EXPORT_NAME orbis
  ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/installed-library)
target_compile_features(orbis_installed INTERFACE cxx_std_20)
target_include_directories(orbis_installed INTERFACE
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
add_library(orbis::orbis ALIAS orbis)

install(TARGETS orbis_installed EXPORT orbisTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
# The public headers: the 16-bit profile interface, and the parent
# environment with the DOS memory it works on. None reaches the host layer.
install(FILES ${PROJECT_SOURCE_DIR}/profile/profile.h ${PROJECT_SOURCE_DIR}/profile/write_mode.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/orbis COMPONENT development)
install(FILES
  ${PROJECT_SOURCE_DIR}/env/dos_memory.h
  ${PROJECT_SOURCE_DIR}/env/memory_image.h
  ${PROJECT_SOURCE_DIR}/env/parent_environment.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/orbis/env COMPONENT development)

set(ORBIS_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/orbis)
install(EXPORT orbisTargets NAMESPACE orbis:: DESTINATION ${ORBIS_CMAKE_DIR}
  COMPONENT development)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/orbisConfig.cmake.in
  ${CMAKE_BINARY_DIR}/orbisConfig.cmake INSTALL_DESTINATION ${ORBIS_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/orbisConfigVersion.cmake
  VERSION ${ORBIS_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/orbisConfig.cmake ${CMAKE_BINARY_DIR}/orbisConfigVersion.cmake
  DESTINATION ${ORBIS_CMAKE_DIR} COMPONENT development)

# orbis.pc names its prefix relative to its own place, so the installed tree
# can be moved (a package's staging directory, another --prefix at install).
file(RELATIVE_PATH ORBIS_PC_TO_PREFIX "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
string(REGEX REPLACE "/$" "" ORBIS_PC_TO_PREFIX "${ORBIS_PC_TO_PREFIX}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/orbis.pc.in ${CMAKE_BINARY_DIR}/orbis.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/orbis.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)

# The completion, run against the program built here (on a host that runs it).
find_program(QUILL_BASH bash)
if(QUILL_BASH AND UNIX AND NOT CMAKE_CROSSCOMPILING)
  add_test(NAME completion
    COMMAND ${QUILL_BASH} ${PROJECT_SOURCE_DIR}/tests/completion/completion_test.sh
            ${PROJECT_SOURCE_DIR}/completion/quill $<TARGET_FILE:quill>)
endif()

# The Debian packages' own files: the copyright and the Debian changelog in
# each package's doc directory, and each package's lintian overrides.
# They are only part of the component installs CPack makes for the Debian
# packages, not of a plain installation.
set(QUILL_PACKAGE_MAINTAINER "QUILL developers <quill@example.org>" CACHE STRING
  "Maintainer of the Debian packages, as \"name <address>\"")
set(QUILL_DEBIAN_REVISION 1 CACHE STRING "Debian revision of the packages")
set(QUILL_DEBIAN_VERSION ${PROJECT_VERSION}-${QUILL_DEBIAN_REVISION})
# The time of the entry: SOURCE_DATE_EPOCH when set, else now.
string(TIMESTAMP QUILL_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in
  ${CMAKE_BINARY_DIR}/debian/changelog.Debian @ONLY)
set(QUILL_DEBIAN_CHANGELOG_GZ ${CMAKE_BINARY_DIR}/debian/changelog.Debian.gz)
add_custom_command(OUTPUT ${QUILL_DEBIAN_CHANGELOG_GZ}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_BINARY_DIR}/debian/changelog.Debian
          -DOUTPUT=${QUILL_DEBIAN_CHANGELOG_GZ} -P ${CMAKE_CURRENT_LIST_DIR}/GzipFile.cmake
  DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog.Debian ${CMAKE_CURRENT_LIST_DIR}/GzipFile.cmake
  COMMENT "Compressing the Debian changelog" VERBATIM)
add_custom_target(quill_compressed_docs ALL
  DEPENDS ${QUILL_MAN_PAGE_GZ} ${QUILL_DEBIAN_CHANGELOG_GZ})
foreach(package_and_component quill:program liborbis-dev:development)
  string(REPLACE ":" ";" package_and_component ${package_and_component})
  list(GET package_and_component 0 package)
  list(GET package_and_component 1 component)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/copyright ${QUILL_DEBIAN_CHANGELOG_GZ}
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component} EXCLUDE_FROM_ALL)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/${package}.lintian-overrides
    DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${package}
    COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/Packaging.cmake)
