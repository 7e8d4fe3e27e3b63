#include "profile/writer.h"

#include <cstring>
#include <string>
#include <string_view>

#include "profile/file_replacement.h"
#include "profile/profile.h"
#include "profile/rewrite.h"
#include "profile/text_conventions.h"

namespace quill::profile {

namespace {

bool present(const char* text) { return text && *text; }

// A missing file gets the section and the key line and nothing else.
void write_new_profile(platform::TextOutput& out, std::uint8_t mode, std::string_view section,
                       std::string_view key, const char* value) {
  out.write_raw("[");
  out.write_text(section);
  out.write_raw("]");
  out.end_line();
  out.write_text(key);
  out.write_raw(mode == mode_quoted ? "=\"" : "=");
  out.write_text(value);
  if (mode == mode_quoted) out.write_raw("\"");
  out.end_line();
}

}  // namespace

std::int16_t write_profile(platform::FileSystem& fs, std::uint8_t mode, const char* section,
                           const char* key, const char* value, const char* file,
                           NameRules rules) {
  if (!present(section) || rules.given_name(section).empty() || !present(file)) return 0;
  if (mode == mode_plain && !key)
    mode = mode_delete_section;
  else if (mode == mode_plain && !value)
    mode = mode_delete_key;
  // Every mode but the section delete needs a key; the adding and pair modes
  // need a value too. Without them nothing is touched.
  bool needs_value = is_adding_mode(mode) || mode == mode_delete_pair || mode == mode_comment_pair;
  if (mode > mode_delete_section || (mode != mode_delete_section && !key) || (needs_value && !value))
    return 0;

  std::int16_t result = 0;
  WhenMissing when_missing = is_adding_mode(mode) ? WhenMissing::create : WhenMissing::leave;
  ReplaceOutcome outcome = replace_file(
      fs, file, when_missing, [&](platform::TextInput* old, platform::TextOutput& out) {
        if (!old) {
          write_new_profile(out, mode, rules.given_name(section), rules.given_name(key), value);
          result = saturated_count(std::strlen(value));
          return true;
        }
        RewriteOutcome rewritten = rewrite(*old, out, mode, section, key, value, rules);
        result = rewritten.result_count;
        return rewritten.complete;
      });
  switch (outcome.reason) {
    case ReplaceReason::replaced:
      return result;
    case ReplaceReason::nothing_to_do:
      return 1;  // nothing to comment or delete
    default:
      return 0;
  }
}

std::int16_t clean_up_profile(platform::FileSystem& fs, const char* file) {
  if (!present(file)) return 0;
  ReplaceOutcome outcome = replace_file(
      fs, file, WhenMissing::leave, [](platform::TextInput* in, platform::TextOutput& out) {
        // Only the first byte decides: empty lines and those begun by ';',
        // space, tab, VT or LF go; every other line is kept whole.
        platform::TextInput::LineHead head;
        while (in->peek_line(1, head)) {
          char first = head.text.empty() ? '\0' : head.text[0];
          if (first == '\0' || std::strchr("; \t\v\n", first)) {
            in->skip_line();
          } else {
            in->copy_line(out);
            out.end_line();
          }
        }
        return true;
      });
  return outcome.reason == ReplaceReason::replaced ? 1 : 0;
}

}  // namespace quill::profile

namespace {

using namespace quill::profile;

// Runs one write under mode and leaves WriteMode at rest whatever happens.
std::int16_t write_in_mode(std::uint8_t mode, const char* section, const char* key,
                           const char* value, const char* file) {
  WriteMode = mode;
  std::int16_t result = profile_write(section, key, value, file);
  WriteMode = mode_plain;
  return result;
}

}  // namespace

std::int16_t profile_write(const char* section, const char* key, const char* value,
                           const char* file) {
  return write_profile(quill::platform::host_file_system(), WriteMode, section, key, value, file);
}

std::int16_t profile_write_winini(const char* section, const char* key, const char* value) {
  return profile_write(section, key, value, "win.ini");
}

std::int16_t profile_insert(const char* section, const char* key, const char* value,
                            const char* file) {
  return write_in_mode(mode_insert, section, key, value, file);
}

std::int16_t profile_append(const char* section, const char* key, const char* value,
                            const char* file) {
  return write_in_mode(mode_append, section, key, value, file);
}

std::int16_t profile_write_quoted(const char* section, const char* key, const char* value,
                                  const char* file) {
  return write_in_mode(mode_quoted, section, key, value, file);
}

std::int16_t profile_write_blind(const char* section, const char* key, const char* value,
                                 const char* file) {
  return write_in_mode(mode_blind, section, key, value, file);
}

std::int16_t profile_write_pair(const char* section, const char* key, const char* value,
                                const char* file) {
  return write_in_mode(mode_pair, section, key, value, file);
}

std::int16_t profile_comment_key(const char* section, const char* key, const char* file) {
  // Any count of commented lines is success.
  return write_in_mode(mode_comment_key, section, key, nullptr, file) != 0 ? 1 : 0;
}

std::int16_t profile_delete_pair(const char* section, const char* key, const char* value,
                                 const char* file) {
  return write_in_mode(mode_delete_pair, section, key, value, file);
}

std::int16_t profile_comment_pair(const char* section, const char* key, const char* value,
                                  const char* file) {
  return write_in_mode(mode_comment_pair, section, key, value, file);
}

std::int16_t profile_delete_key(const char* section, const char* key, const char* file) {
  return profile_write(section, key, nullptr, file);
}

std::int16_t profile_delete_section(const char* section, const char* file) {
  return profile_write(section, nullptr, nullptr, file);
}

std::int16_t profile_clean_up(const char* file) {
  return clean_up_profile(quill::platform::host_file_system(), file);
}
