# Links the quill program statically where the toolchain allows it: a static
# program starts faster (no dynamic loader, no relocations of the C++ runtime)
# and its package depends on no shared library. Fully static first, then the
# C++ runtime alone; sanitizer and fuzz builds stay dynamic, as their
# runtimes must be.
include(CheckCXXSourceCompiles)

option(QUILL_STATIC "Link the quill program statically where the toolchain allows it" ON)

# Sets out_var to the link options quill gets, empty for a dynamic link.
function(quill_static_link_options out_var)
  set(${out_var} "" PARENT_SCOPE)
  if(NOT QUILL_STATIC OR MSVC)
    return()
  endif()
  if(QUILL_SANITIZE OR QUILL_FUZZ)
    message(STATUS "quill is linked dynamically: the sanitizer runtimes need it")
    return()
  endif()
  set(probe "#include <cstdio>\n#include <string>\nint main() { std::string s(\"x\"); std::puts(s.c_str()); }\n")
  set(CMAKE_REQUIRED_QUIET ON)
  set(CMAKE_REQUIRED_LINK_OPTIONS -static)
  check_cxx_source_compiles("${probe}" QUILL_FULLY_STATIC_LINKS)
  if(QUILL_FULLY_STATIC_LINKS)
    message(STATUS "quill is linked fully statically")
    set(${out_var} -static PARENT_SCOPE)
    return()
  endif()
  set(CMAKE_REQUIRED_LINK_OPTIONS -static-libstdc++ -static-libgcc)
  check_cxx_source_compiles("${probe}" QUILL_STATIC_RUNTIME_LINKS)
  if(QUILL_STATIC_RUNTIME_LINKS)
    message(STATUS "quill is linked with the C++ runtime static, the C library shared")
    set(${out_var} -static-libstdc++ -static-libgcc PARENT_SCOPE)
  else()
    message(STATUS "quill is linked dynamically: this toolchain cannot link it statically")
  endif()
endfunction()
