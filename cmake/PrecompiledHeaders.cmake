# The standard headers nearly every source of the program includes, parsed
# once instead of once per source: most of a source's compile time went to
# reading them, so the program alone builds in little more than half the
# time. The sources still include what they use; a build with the option off
# (the sanitizer build of the CI) shows one that does not.
option(QUILL_PRECOMPILED_HEADERS "Precompile the common standard headers of the program's libraries" ON)

# The first target builds the precompiled headers; the others, compiled with
# the same options, use that one.
function(quill_precompile_standard_headers owner)
  if(NOT QUILL_PRECOMPILED_HEADERS)
    return()
  endif()
  target_precompile_headers(${owner} PRIVATE
    <algorithm> <cstddef> <cstdint> <cstring> <memory> <optional> <string>
    <string_view> <utility> <vector>)
  foreach(target IN LISTS ARGN)
    target_precompile_headers(${target} REUSE_FROM ${owner})
  endforeach()
endfunction()
