// Reading profiles: values, key lists and section lists. These forms take
// sizes of any width, for callers that grow their buffers until a list fits;
// the 16-bit interface in profile.h is built on them.
#pragma once

#include <cstddef>

#include "profile/name_rules.h"

namespace quill::profile {

// Each reads names and values under rules (the exact rules unless a caller
// chooses otherwise).

// As profile_get_string; the result is the length as described there.
std::size_t get_string(const char* section, const char* key, const char* default_value,
                       char* buffer, std::size_t size, const char* file,
                       NameRules rules = NameRules::exact());
// As profile_list_keys: the bytes stored, or size when the buffer filled.
std::size_t list_keys(const char* section, char* buffer, std::size_t size, const char* file,
                      NameRules rules = NameRules::exact());
// As profile_list_sections: the number of header lines. The list always
// ends with its closing NUL inside the buffer; buffer[size - 1] is written
// only when the list filled the buffer.
std::size_t list_sections(char* buffer, std::size_t size, const char* file,
                          NameRules rules = NameRules::exact());

// Copies source up to its NUL but at most n bytes, NUL-fills the rest of n
// bytes, and terminates at n - 1.
void copy_bounded(char* destination, const char* source, std::size_t n);

}  // namespace quill::profile
