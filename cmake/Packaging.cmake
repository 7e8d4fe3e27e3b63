# CPack: `cpack -G DEB` makes the Debian packages quill (program, man page,
# completion) and liborbis-dev (library, headers, CMake and pkg-config files);
# `cpack -G TGZ` one archive of everything the install puts in place.
set(CPACK_PACKAGE_NAME quill)
set(CPACK_PACKAGE_VENDOR "QUILL developers")
set(CPACK_PACKAGE_CONTACT "QUILL developers <quill@localhost.invalid>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR "DEB;TGZ")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_COMPONENTS_ALL program development)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME quill)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SECTION utils)
# Each description: the synopsis line, then the long description.
set(CPACK_DEBIAN_PROGRAM_DESCRIPTION "command-line editor for INI-style profile files
QUILL reads, writes, comments out and deletes keys, key/value pairs and
sections of INI-style profile files, one operation per run, and reports the
outcome in its exit status, for shell and batch scripts. Every change
replaces the file whole or leaves it untouched.")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME liborbis-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "profile library of QUILL (static library and headers)
The orbis library reads and edits INI-style profile files through a small
C-style interface (orbis/profile.h), with a CMake package
(find_package(orbis), target orbis::orbis) and a pkg-config file.")

# The dependencies come from the program's shared libraries as linked; a
# fully static program depends on none.
find_program(QUILL_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(QUILL_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)

include(CPack)
