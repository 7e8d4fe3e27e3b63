# CPack. Elsewhere than on Windows, `cpack -G DEB` makes the Debian packages
# quill (program, man page, completion) and liborbis-dev (library, headers,
# CMake and pkg-config files), and `cpack -G TGZ` one archive of everything a
# plain installation puts in place. On Windows, `cpack -G ZIP` makes
# quill-<version>-win64.zip of the flat installation.
#
# With SOURCE_DATE_EPOCH set, two builds of one source give the same bytes:
# CPack takes the time of every file in the packages from it.
set(CPACK_PACKAGE_NAME quill)
set(CPACK_PACKAGE_VENDOR "QUILL developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME quill-${PROJECT_VERSION}-win64)
  set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
  include(CPack)
  return()
endif()

set(CPACK_PACKAGE_CONTACT "${QUILL_PACKAGE_MAINTAINER}")
set(CPACK_GENERATOR "DEB;TGZ")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_COMPONENTS_ALL program development)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUILL_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_RELEASE ${QUILL_DEBIAN_REVISION})
set(CPACK_DEBIAN_PACKAGE_SOURCE quill)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME quill)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SECTION utils)
# Each description: the synopsis line, then the long description.
set(CPACK_DEBIAN_PROGRAM_DESCRIPTION "command-line editor for INI-style profile files
QUILL reads, writes, comments out and deletes keys, key/value pairs and
sections of INI-style profile files, one operation per run, and reports the
outcome in its exit status, for shell and batch scripts. Every change
replaces the file whole or leaves it untouched.
.
This package holds the program quill, its manual page and its bash
completion.")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME liborbis-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "static library for reading and editing INI-style profile files
The orbis library is the profile engine of QUILL: it reads and edits
INI-style profile files through a small C-style interface, and reaches the
environment of a DOS command interpreter.
.
This package holds the static library liborbis.a, its C++20 headers under
/usr/include/orbis, a CMake package (find_package(orbis) gives the target
orbis::orbis) and a pkg-config file (orbis.pc).")

# The dependencies come from the program's shared libraries as linked; a
# fully static program depends on none.
find_program(QUILL_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(QUILL_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)

include(CPack)
