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

using platform::HostError;

bool present(const char* text) { return text && *text; }

}  // namespace

// A missing file gets the section and the key line and nothing else.
void write_new_profile(platform::TextOutput& out, std::uint8_t mode, const char* section,
                       const char* key, const char* value, NameRules rules) {
  out.write_raw("[");
  out.write_text(rules.given_name(section));
  out.write_raw("]");
  out.end_line();
  out.write_text(rules.given_name(key));
  out.write_raw(mode == mode_quoted ? "=\"" : "=");
  out.write_text(value);
  if (mode == mode_quoted) out.write_raw("\"");
  out.end_line();
}

std::optional<std::uint8_t> settled_mode(std::uint8_t mode, const char* section, const char* key,
                                         const char* value, NameRules rules) {
  if (!present(section) || rules.given_name(section).empty()) return std::nullopt;
  if (mode == mode_plain && !key)
    mode = mode_delete_section;
  else if (mode == mode_plain && !value)
    mode = mode_delete_key;
  // Every mode but the section delete needs a key; the adding and pair modes
  // need a value too. Without them nothing is touched.
  bool needs_value = is_adding_mode(mode) || mode == mode_delete_pair ||
                     mode == mode_comment_pair || mode == mode_uncomment_pair ||
                     mode == mode_rename_key;
  if (mode > mode_rename_key || (mode != mode_delete_section && !key) || (needs_value && !value))
    return std::nullopt;
  // A rename needs names that are not empty under rules: the new one (the
  // key of a section rename, the value of a key rename), and the old key.
  if (mode == mode_rename_section && rules.given_name(key).empty()) return std::nullopt;
  if (mode == mode_rename_key && (rules.given_name(key).empty() || rules.given_name(value).empty()))
    return std::nullopt;
  return mode;
}

std::int16_t missing_file_result(std::uint8_t mode) {
  return is_uncomment_mode(mode) || is_rename_mode(mode) ? 0 : 1;
}

WriteOutcome write_profile(platform::FileSystem& fs, std::uint8_t requested_mode,
                           const char* section, const char* key, const char* value,
                           const char* file, NameRules rules, Replacer& replacer) {
  if (!present(file)) return {};
  std::optional<std::uint8_t> settled = settled_mode(requested_mode, section, key, value, rules);
  if (!settled) return {};
  std::uint8_t mode = *settled;

  std::int16_t result = 0;
  bool read_failed = false;  // the old content could not be read to its end
  bool declined = false;     // an uncomment or a rename that changed no line
  bool name_taken = false;   // a rename whose new name is there already
  WhenMissing when_missing = is_adding_mode(mode) ? WhenMissing::create : WhenMissing::leave;
  ReplaceOutcome outcome = replacer.replace(
      fs, file, when_missing, [&](RawLineSource* old, platform::TextOutput& out) {
        if (!old) {
          write_new_profile(out, mode, section, key, value, rules);
          result = saturated_count(std::strlen(value));
          return true;
        }
        RewriteOutcome rewritten = rewrite(*old, out, mode, section, key, value, rules);
        result = rewritten.result_count;
        read_failed = old->failed();
        // An uncomment or a rename that changed no line leaves the file as
        // it was.
        declined = (is_uncomment_mode(mode) || is_rename_mode(mode)) && result == 0;
        name_taken = rewritten.name_taken;
        return rewritten.complete && !declined;
      });
  switch (outcome.reason) {
    case ReplaceReason::replaced:
      return {result, outcome};
    case ReplaceReason::nothing_to_do:
      return {missing_file_result(mode), outcome};
    case ReplaceReason::content_not_written:
      if (read_failed) return {0, ReplaceOutcome{ReplaceReason::io_error, HostError::other}};
      if (name_taken) return {0, ReplaceOutcome{ReplaceReason::nothing_to_do}, true};
      if (declined) return {0, ReplaceOutcome{ReplaceReason::nothing_to_do}};
      return {0, outcome};
    default:
      return {0, outcome};
  }
}

WriteOutcome clean_up_profile(platform::FileSystem& fs, const char* file, Replacer& replacer) {
  if (!present(file)) return {};
  ReplaceOutcome outcome = replacer.replace(
      fs, file, WhenMissing::leave, [](RawLineSource* in, platform::TextOutput& out) {
        // Only the first byte decides (CRs that begin a line aside): empty
        // lines and those begun by ';', space, tab, VT or LF go; every other
        // line is kept as it lies, its own line end included. A byte-order
        // mark stays.
        if (in->has_byte_order_mark()) out.write_raw(RawLineSource::byte_order_mark);
        RawLineSource::Head head;
        while (in->peek_line(1, head)) {
          char first = head.bytes.empty() ? '\0' : head.bytes[0];
          if (first == '\0' || std::strchr("; \t\v\n", first)) {
            in->skip_line();
          } else {
            in->copy_content(out);
            out.write_raw(in->line_end());
          }
        }
        RawLineSource::end_text(out);
        return true;
      });
  std::int16_t done = outcome.reason == ReplaceReason::replaced ? 1 : 0;
  return {done, outcome};
}

}  // namespace quill::profile

namespace quill::profile {

std::uint8_t WriteMode = mode_plain;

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

std::int16_t profile_uncomment_key(const char* section, const char* key, const char* file) {
  return write_in_mode(mode_uncomment_key, section, key, nullptr, file);
}

std::int16_t profile_uncomment_pair(const char* section, const char* key, const char* value,
                                    const char* file) {
  return write_in_mode(mode_uncomment_pair, section, key, value, file);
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
