#include "profile/reader.h"

#include <cstring>
#include <string_view>

#include "platform/text_input.h"
#include "profile/name_rules.h"
#include "profile/profile.h"
#include "profile/text_conventions.h"

namespace quill::profile {

namespace {

using platform::TextInput;

// The current line's text: up to its first NUL.
std::string_view current_line() { return std::string_view(line_buffer); }

bool read_line(TextInput& in) {
  std::size_t length;
  return in.read_piece(line_buffer, line_buffer_size, length);
}

// Reads the next header line under rules; false at the end of the input.
// Where headers begin their lines, the search jumps from one "[" piece to
// the next.
bool next_header(TextInput& in, NameRules rules) {
  if (rules.headers_start_lines())
    return in.skip_to_piece_starting_with('[', line_limit) && read_line(in);
  while (read_line(in))
    if (rules.line_class(current_line()) == LineClass::header) return true;
  return false;
}

// Reads up to and including the first header line that names section.
bool find_section(TextInput& in, std::string_view section, NameRules rules) {
  while (next_header(in, rules))
    if (rules.section_matches(current_line(), section)) return true;
  return false;
}

enum class Lookup { found, not_found };

Lookup look_up_value(TextInput& in, std::string_view section, std::string_view key,
                     char* buffer, std::size_t size, std::size_t& length, NameRules rules) {
  if (size <= 1 || !find_section(in, section, rules)) return Lookup::not_found;
  while (read_line(in)) {
    std::string_view line = current_line();
    LineClass kind = rules.line_class(line);
    if (kind == LineClass::comment || kind == LineClass::indented) continue;
    if (kind == LineClass::header) return Lookup::not_found;
    if (!rules.key_matches(line, key)) continue;
    std::string_view value = rules.value(line);
    if (value.empty()) return Lookup::not_found;  // a bare key, or nothing after "="
    length = value.size() < size ? value.size() : size - 1;
    std::memcpy(buffer, value.data(), length);
    std::memset(buffer + length, 0, size - length);
    return Lookup::found;
  }
  return Lookup::not_found;
}

std::size_t list_section_keys(TextInput& in, std::string_view section, char* buffer,
                              std::size_t size, NameRules rules) {
  std::size_t remaining = size;
  char* write = buffer;
  if (remaining <= 1 || !find_section(in, section, rules)) return 0;
  while (remaining > 1 && read_line(in)) {
    std::string_view line = current_line();
    LineClass kind = rules.line_class(line);
    if (kind == LineClass::comment || kind == LineClass::indented) continue;
    if (kind == LineClass::header) break;
    if (line.find('=') == std::string_view::npos) continue;
    std::string_view name = rules.key_name(line);
    std::size_t equals = name.size();
    if (equals < remaining) {
      std::memcpy(write, name.data(), equals);
      write[equals] = '\0';
      write += equals + 1;
      remaining -= equals + 1;
      if (remaining > 0) *write = '\0';
    } else {
      std::memcpy(write, name.data(), remaining - 1);
      write[remaining - 1] = '\0';
      return size;
    }
  }
  return size - remaining;
}

}  // namespace

void copy_bounded(char* destination, const char* source, std::size_t n) {
  if (n == 0) return;  // no room, not even for the NUL
  std::size_t length = strnlen(source, n);
  std::memcpy(destination, source, length);
  std::memset(destination + length, 0, n - length);
  destination[n - 1] = '\0';
}

std::size_t get_string(const char* section, const char* key, const char* default_value,
                       char* buffer, std::size_t size, const char* file, NameRules rules) {
  TextInput in;
  if (!file || !in.open(file) || !default_value || !section ||
      rules.given_name(section).empty()) {
    if (size > 0) buffer[0] = '\0';
    return 0;
  }
  if (!key || rules.given_name(key).empty())
    return list_section_keys(in, section, buffer, size, rules);
  std::size_t length = 0;
  if (look_up_value(in, section, key, buffer, size, length, rules) == Lookup::found)
    return length;
  copy_bounded(buffer, default_value, size);
  return std::strlen(default_value);
}

std::size_t list_keys(const char* section, char* buffer, std::size_t size, const char* file,
                      NameRules rules) {
  return get_string(section, nullptr, "", buffer, size, file, rules);
}

std::size_t list_sections(char* buffer, std::size_t size, const char* file, NameRules rules) {
  if (!buffer || size == 0 || !file || !*file) return 0;
  TextInput in;
  if (!in.open(file)) return 0;
  // Names and their NULs fill at most size - 1 bytes; the last byte is kept
  // for the closing NUL, so the list stays whole however many names are cut.
  std::size_t count = 0;
  std::size_t at = 0;
  while (next_header(in, rules)) {
    ++count;
    std::string_view name = rules.section_name(current_line());
    if (at + 1 < size) {
      std::size_t room = size - 2 - at;
      std::size_t n = name.size() < room ? name.size() : room;
      std::memcpy(buffer + at, name.data(), n);
      at += n;
      buffer[at++] = '\0';
    }
  }
  buffer[at] = '\0';
  return count;
}

}  // namespace quill::profile

namespace {
std::int16_t narrow(std::size_t value) { return static_cast<std::int16_t>(value); }
std::size_t widen(std::int16_t size) { return size > 0 ? static_cast<std::size_t>(size) : 0; }
constexpr const char* default_file = "win.ini";
}  // namespace

std::int16_t profile_get_string(const char* section, const char* key, const char* default_value,
                                char* buffer, std::int16_t size, const char* file) {
  return narrow(quill::profile::get_string(section, key, default_value, buffer, widen(size), file));
}

std::int16_t profile_list_keys(const char* section, char* buffer, std::int16_t size,
                               const char* file) {
  return narrow(quill::profile::list_keys(section, buffer, widen(size), file));
}

std::int16_t profile_list_sections(char* buffer, std::int16_t size, const char* file) {
  return narrow(quill::profile::list_sections(buffer, widen(size), file));
}

std::int16_t profile_get_int(const char* section, const char* key, std::int16_t default_value,
                             const char* file) {
  static char number[quill::profile::line_buffer_size];
  if (profile_get_string(section, key, "", number, sizeof number, file) == 0) return default_value;
  const char* p = number;
  while (quill::profile::is_profile_space(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  std::uint16_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) value = static_cast<std::uint16_t>(value * 10u + static_cast<unsigned>(*p - '0'));
  if (negative) value = static_cast<std::uint16_t>(0u - value);
  return static_cast<std::int16_t>(value);
}

std::int16_t profile_get_string_winini(const char* section, const char* key,
                                       const char* default_value, char* buffer,
                                       std::int16_t size) {
  return profile_get_string(section, key, default_value, buffer, size, default_file);
}

std::int16_t profile_get_int_winini(const char* section, const char* key,
                                    std::int16_t default_value) {
  return profile_get_int(section, key, default_value, default_file);
}

std::int16_t profile_list_keys_winini(const char* section, char* buffer, std::int16_t size) {
  return profile_list_keys(section, buffer, size, default_file);
}

std::int16_t profile_list_sections_winini(char* buffer, std::int16_t size) {
  return profile_list_sections(buffer, size, default_file);
}
