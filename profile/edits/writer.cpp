#include "profile/edits/writer.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "profile/replace/file_replacement.h"
#include "profile/text/physical_lines.h"
#include "profile/pass/clean_up.h"
#include "profile/pass/editor.h"
#include "profile/pass/rewrite.h"
#include "profile/text/text_conventions.h"

namespace quill::profile {

namespace {

using platform::HostError;

bool present(const char* text) { return text && *text; }

}  // namespace

// A missing file gets the section and the key line and nothing else.
void write_new_profile(platform::TextOutput& out, Mode mode, const char* section,
                       const char* key, const char* value, NameRules rules) {
  const LineRules& lines = rules.rules();
  out.write_text(lines.header_line(rules.given_name(section)));
  out.end_line();
  std::string value_text;
  if (mode == mode_quoted) value_text += '"';
  value_text += value;
  if (mode == mode_quoted) value_text += '"';
  out.write_text(lines.new_entry_lines(rules.given_name(key), value_text));
  out.end_line();
}

std::optional<Mode> settled_mode(Mode mode, const char* section, const char* key,
                                 const char* value, NameRules rules) {
  if (!present(section) || rules.given_name(section).empty()) return std::nullopt;
  if (mode == mode_plain && !key)
    mode = mode_delete_section;
  else if (mode == mode_plain && !value)
    mode = mode_delete_key;
  // Every mode but the section delete needs a key; the adding and pair modes
  // need a value too. Without them nothing is touched.
  bool needs_value = editor_for(mode).needs_value;
  if ((mode != mode_delete_section && !key) || (needs_value && !value)) return std::nullopt;
  // A rename needs names that are not empty under rules: the new one (the
  // key of a section rename, the value of a key rename), and the old key.
  if (mode == mode_rename_section && rules.given_name(key).empty()) return std::nullopt;
  if (mode == mode_rename_key && (rules.given_name(key).empty() || rules.given_name(value).empty()))
    return std::nullopt;
  return mode;
}

std::int16_t missing_file_result(Mode mode) {
  return editor_for(mode).counts_changes ? 0 : 1;
}

WriteOutcome write_profile(platform::FileSystem& fs, Mode requested_mode,
                           const char* section, const char* key, const char* value,
                           const char* file, NameRules rules, Replacer& replacer) {
  if (!present(file)) return {};
  std::optional<Mode> settled = settled_mode(requested_mode, section, key, value, rules);
  if (!settled) return {};
  Mode mode = *settled;

  std::int16_t result = 0;
  bool read_failed = false;  // the old content could not be read to its end
  bool declined = false;     // an uncomment or a rename that changed no line
  bool name_taken = false;   // a rename whose new name is there already
  char comment_begun = '\0';  // an insert that would begin a value's line as a comment
  const Editor& editor = editor_for(mode);
  WhenMissing when_missing = editor.adds_missing ? WhenMissing::create : WhenMissing::leave;
  ReplaceOutcome outcome = replacer.replace(
      fs, file, when_missing, [&](ByteSource* old, platform::TextOutput& out) {
        if (!old) {
          write_new_profile(out, mode, section, key, value, rules);
          result = saturated_count(std::strlen(value));
          return true;
        }
        PhysicalLines lines(fs);
        lines.open(*old);
        RewriteOutcome rewritten = rewrite_text(lines, out, mode, section, key, value, rules);
        result = rewritten.result_count;
        read_failed = old->failed();
        // An uncomment or a rename that changed no line leaves the file as
        // it was.
        declined = editor.counts_changes && result == 0;
        name_taken = rewritten.name_taken;
        comment_begun = rewritten.comment_begun;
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
      if (comment_begun)
        return {0, ReplaceOutcome{ReplaceReason::nothing_to_do}, false, comment_begun};
      if (declined) return {0, ReplaceOutcome{ReplaceReason::nothing_to_do}};
      return {0, outcome};
    default:
      return {0, outcome};
  }
}

WriteOutcome clean_up_profile(platform::FileSystem& fs, const char* file, NameRules rules,
                              Replacer& replacer) {
  if (!present(file)) return {};
  ReplaceOutcome outcome = replacer.replace(
      fs, file, WhenMissing::leave, [&](ByteSource* old, platform::TextOutput& out) {
        PhysicalLines in(fs);
        in.open(*old);
        clean_up_text(in, out, rules.rules());
        return true;
      });
  std::int16_t done = outcome.reason == ReplaceReason::replaced ? 1 : 0;
  return {done, outcome};
}

}  // namespace quill::profile
