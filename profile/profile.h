// The profile engine's interface: reading, writing and cleaning INI-style
// profile files in DOS text. Texts are NUL-terminated; a null pointer means
// absent. Sizes and results are 16-bit; 0 reports failure or nothing found.
#pragma once

#include <cstdint>

#include "write_mode.h"

namespace quill::profile {
// The write mode of the writing entry points: set by each of them around
// one write, mode_plain between calls; profile_write writes under it.
extern Mode WriteMode;
}  // namespace quill::profile

// --- Shared routines ---
// Length of text before delimiter, plus 1, when that span equals name
// ignoring ASCII case; else 0.
std::int16_t profile_match_name(const char* text, const char* name, char delimiter);
// Copies source up to its NUL but at most n bytes, fills the rest of the n
// bytes with NULs and terminates at n - 1. n >= 1.
char* profile_copy_bounded(char* destination, const char* source, std::int16_t n);
// 1 when the host's attribute query of file succeeds (a file or directory).
std::int16_t profile_file_exists(const char* file);

// --- Reading ---
// The value of key in section, cut to size - 1 bytes; the default when not
// found. With an absent or empty key, the section's key list instead.
std::int16_t profile_get_string(const char* section, const char* key, const char* default_value,
                                char* buffer, std::int16_t size, const char* file);
std::int16_t profile_get_int(const char* section, const char* key, std::int16_t default_value,
                             const char* file);
// The key names of section, each NUL-terminated, closed by an empty name:
// the bytes stored, or size when the buffer filled.
std::int16_t profile_list_keys(const char* section, char* buffer, std::int16_t size,
                               const char* file);
// The section names of file as a list: the number of header lines.
std::int16_t profile_list_sections(char* buffer, std::int16_t size, const char* file);

std::int16_t profile_get_string_winini(const char* section, const char* key,
                                       const char* default_value, char* buffer,
                                       std::int16_t size);
std::int16_t profile_get_int_winini(const char* section, const char* key,
                                    std::int16_t default_value);
std::int16_t profile_list_keys_winini(const char* section, char* buffer, std::int16_t size);
std::int16_t profile_list_sections_winini(char* buffer, std::int16_t size);

// --- Writing ---
// Every write replaces the file whole or leaves it untouched. The result is
// 0 on failure; otherwise as each operation describes.

// Under the current write mode: writes key=value into section (added, with
// the section, where missing); no value deletes the key; no key deletes the
// section. A missing file is created with the section and the key line.
std::int16_t profile_write(const char* section, const char* key, const char* value,
                           const char* file);
std::int16_t profile_write_winini(const char* section, const char* key, const char* value);
// The new value in front of the key's old value.
std::int16_t profile_insert(const char* section, const char* key, const char* value,
                            const char* file);
// The new value behind the key's old value.
std::int16_t profile_append(const char* section, const char* key, const char* value,
                            const char* file);
// As profile_write, the value between double quotes.
std::int16_t profile_write_quoted(const char* section, const char* key, const char* value,
                                  const char* file);
// The key line at the head of the section, without looking for the key.
std::int16_t profile_write_blind(const char* section, const char* key, const char* value,
                                 const char* file);
// The key line added unless the section holds the key with an equal value.
std::int16_t profile_write_pair(const char* section, const char* key, const char* value,
                                const char* file);
// Every line of the key turned into a comment; 1 on success.
std::int16_t profile_comment_key(const char* section, const char* key, const char* file);
// The first line of the key with an equal value dropped.
std::int16_t profile_delete_pair(const char* section, const char* key, const char* value,
                                 const char* file);
// Every line of the key with an equal value turned into a comment.
std::int16_t profile_comment_pair(const char* section, const char* key, const char* value,
                                  const char* file);
// The reverse of a comment: every line of the key in the section that is a
// ";" directly followed by a key line of the key loses that ";". The number
// of lines changed; 0 when none (the file then stays as it was).
std::int16_t profile_uncomment_key(const char* section, const char* key, const char* file);
// As profile_uncomment_key, only for the lines whose value equals value.
std::int16_t profile_uncomment_pair(const char* section, const char* key, const char* value,
                                    const char* file);
std::int16_t profile_delete_key(const char* section, const char* key, const char* file);
std::int16_t profile_delete_section(const char* section, const char* file);

// Rewrites file without its comment, indented and empty lines: 1 when done.
std::int16_t profile_clean_up(const char* file);
