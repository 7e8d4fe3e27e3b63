# What `cmake --install` puts where, the orbis CMake package and pkg-config
# file, and the Debian and tar packages that CPack makes from the same rules.
#
# Component "program": bin/quill, its man page and its bash completion.
# Component "development": the orbis library, its public headers under
# include/orbis/, the CMake package (find_package(orbis) -> orbis::orbis) and
# orbis.pc.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(ORBIS_VERSION 1.8)

install(TARGETS quill RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
install(FILES ${PROJECT_SOURCE_DIR}/doc/quill.1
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
install(FILES ${PROJECT_SOURCE_DIR}/profile/profile.h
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

include(${CMAKE_CURRENT_LIST_DIR}/Packaging.cmake)
