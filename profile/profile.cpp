// The 16-bit interface of profile.h over the engine's reading and writing
// routines: the host's file services, the default file, the process-wide
// write mode and the narrowing of sizes and counts live here and nowhere
// else.
#include "profile/profile.h"

#include "platform/file_system.h"
#include "profile/rules/line_rules.h"
#include "profile/read/reader.h"
#include "profile/text/text_conventions.h"
#include "profile/edits/writer.h"

namespace quill::profile {

// Handed to the engine by value each time profile_write runs, so whatever it holds at that moment
// decides what the write does. The mode-specific entry points set it through write_in_mode; a
// direct profile_write takes it as it stands.
Mode WriteMode = mode_plain;

}  // namespace quill::profile

namespace {

using quill::profile::saturated_count;

constexpr const char* default_file = "win.ini";
// What profile_get_int converts: a value of up to this many bytes less one.
constexpr std::int16_t number_size = 8192;

// What the interface works with: the host's files, the exact rules of the
// DOS profile functions, and changes made to the file itself.
quill::platform::FileSystem& host() { return quill::platform::host_file_system(); }
// One set of rules goes to the string reads, the listings, the writes and the clean-up alike, so a
// section or key is matched by a write under the same rules as by a read.
const quill::profile::NameRules rules = quill::profile::NameRules::exact();
quill::profile::Replacer& replacer() { return quill::profile::file_replacer(); }

// The sign has to be tested before the cast: -1 turned straight into std::size_t would become the
// largest size there is. Zero and negative sizes both come out as 0.
std::size_t widen(std::int16_t size) { return size > 0 ? static_cast<std::size_t>(size) : 0; }

}  // namespace

std::int16_t profile_match_name(const char* text, const char* name, char delimiter) {
  return saturated_count(quill::profile::match_name(text, name, delimiter));
}

// With n of 0 or less nothing is written, not even a NUL, and destination is returned as it was.
// The test also keeps a negative n from turning into a huge std::size_t.
char* profile_copy_bounded(char* destination, const char* source, std::int16_t n) {
  if (n > 0) quill::profile::copy_bounded(destination, source, static_cast<std::size_t>(n));
  return destination;
}

std::int16_t profile_file_exists(const char* file) { return host().exists(file) ? 1 : 0; }

std::int16_t profile_get_string(const char* section, const char* key, const char* default_value,
                                char* buffer, std::int16_t size, const char* file) {
  return saturated_count(quill::profile::get_string(host(), section, key, default_value, buffer,
                                                    widen(size), file, rules));
}

std::int16_t profile_list_keys(const char* section, char* buffer, std::int16_t size,
                               const char* file) {
  return saturated_count(
      quill::profile::list_keys(host(), section, buffer, widen(size), file, rules));
}

std::int16_t profile_list_sections(char* buffer, std::int16_t size, const char* file) {
  return saturated_count(quill::profile::list_sections(host(), buffer, widen(size), file, rules));
}

// Fetches the value as text and converts its leading digits. The default is returned only when the
// fetched text is empty; a value with text but no leading number, such as "abc", gives 0 instead.
std::int16_t profile_get_int(const char* section, const char* key, std::int16_t default_value,
                             const char* file) {
  char number[number_size];
  // The empty default makes a missing key come back with length 0, the same as a key with an empty
  // value, so both lead to default_value.
  if (profile_get_string(section, key, "", number, number_size, file) == 0) return default_value;
  const char* p = number;
  // The loop below has no bound of its own: it ends at the first byte outside this set, so it
  // relies on the set not containing NUL.
  const quill::profile::ByteSet& white = quill::profile::exact_line_rules().runs().white;
  while (white.has(*p)) ++p;
  bool negative = false;
  // The increment steps past either sign, while the comparison sees the byte before it. One sign
  // at most is taken: in "--5" the second "-" ends the number at once and the result is 0.
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  // Unsigned, so that too large a number wraps modulo 65536 rather than overflowing: "70000"
  // becomes 70000 - 65536 = 4464. The first byte that is no digit ends the loop, so "12abc" gives
  // 12.
  std::uint16_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p)
    value = static_cast<std::uint16_t>(value * 10u + static_cast<unsigned>(*p - '0'));
  // Negation is modulo 65536 as well: for "-5", 0 - 5 becomes 65531, which the cast below turns
  // into -5. "-32768" also comes out exact.
  if (negative) value = static_cast<std::uint16_t>(0u - value);
  // Values above 32767 come out negative: "40000" gives 40000 - 65536 = -25536.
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

namespace {

// Runs one write under mode and leaves WriteMode at rest whatever happens.
std::int16_t write_in_mode(quill::profile::Mode mode, const char* section, const char* key,
                           const char* value, const char* file) {
  using quill::profile::WriteMode;
  // profile_write has no mode parameter and reads this global, so it must be set before the call.
  WriteMode = mode;
  std::int16_t result = profile_write(section, key, value, file);
  // Goes back to mode_plain, not to the value found on entry: a mode that a caller had set
  // directly is gone after this call.
  WriteMode = quill::profile::mode_plain;
  return result;
}

}  // namespace

// Null pointers in key and value are passed on unchanged, as they select the deletions. Only the
// count of the engine's result reaches the caller.
std::int16_t profile_write(const char* section, const char* key, const char* value,
                           const char* file) {
  return quill::profile::write_profile(host(), quill::profile::WriteMode, section, key, value, file,
                                       rules, replacer())
      .count;
}

std::int16_t profile_write_winini(const char* section, const char* key, const char* value) {
  return profile_write(section, key, value, default_file);
}

std::int16_t profile_insert(const char* section, const char* key, const char* value,
                            const char* file) {
  return write_in_mode(quill::profile::mode_insert, section, key, value, file);
}

std::int16_t profile_append(const char* section, const char* key, const char* value,
                            const char* file) {
  return write_in_mode(quill::profile::mode_append, section, key, value, file);
}

std::int16_t profile_write_quoted(const char* section, const char* key, const char* value,
                                  const char* file) {
  return write_in_mode(quill::profile::mode_quoted, section, key, value, file);
}

std::int16_t profile_write_blind(const char* section, const char* key, const char* value,
                                 const char* file) {
  return write_in_mode(quill::profile::mode_blind, section, key, value, file);
}

std::int16_t profile_write_pair(const char* section, const char* key, const char* value,
                                const char* file) {
  return write_in_mode(quill::profile::mode_pair, section, key, value, file);
}

std::int16_t profile_comment_key(const char* section, const char* key, const char* file) {
  // Any count of commented lines is success.
  return write_in_mode(quill::profile::mode_comment_key, section, key, nullptr, file) != 0 ? 1 : 0;
}

std::int16_t profile_delete_pair(const char* section, const char* key, const char* value,
                                 const char* file) {
  return write_in_mode(quill::profile::mode_delete_pair, section, key, value, file);
}

std::int16_t profile_comment_pair(const char* section, const char* key, const char* value,
                                  const char* file) {
  return write_in_mode(quill::profile::mode_comment_pair, section, key, value, file);
}

// Unlike profile_comment_key, hands back the count itself, so a caller should test for nonzero
// rather than for 1.
std::int16_t profile_uncomment_key(const char* section, const char* key, const char* file) {
  return write_in_mode(quill::profile::mode_uncomment_key, section, key, nullptr, file);
}

std::int16_t profile_uncomment_pair(const char* section, const char* key, const char* value,
                                    const char* file) {
  return write_in_mode(quill::profile::mode_uncomment_pair, section, key, value, file);
}

// Calls profile_write directly, with the null value asking for the deletion, so it runs under
// whatever WriteMode holds, which is mode_plain unless a caller changed it.
std::int16_t profile_delete_key(const char* section, const char* key, const char* file) {
  return profile_write(section, key, nullptr, file);
}

std::int16_t profile_delete_section(const char* section, const char* file) {
  return profile_write(section, nullptr, nullptr, file);
}

// Does not go through profile_write, so WriteMode has no effect here.
std::int16_t profile_clean_up(const char* file) {
  return quill::profile::clean_up_profile(host(), file, rules, replacer()).count;
}
