#include "profile/edits/writer.h"

#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "profile/edits/counting_line.h"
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
  // The section the lines in front of the first header form has no header.
  if (!lines.keys_in_front_of_headers(rules.given_name(section))) {
    out.write_text(lines.header_line(rules.given_name(section)));
    out.end_line();
  }
  std::string value_text;
  if (mode == mode_quoted) value_text += '"';
  value_text += mode == mode_quoted ? std::string(value) : lines.written_value(value);
  if (mode == mode_quoted) value_text += '"';
  out.write_text(lines.new_entry_lines(rules.given_name(key), value_text));
  out.end_line();
}

namespace {

// The mode a write with these arguments runs in, or why they can't make a
// write: the one ladder settled_mode and unsettled_reason both answer from.
struct Settling {
  std::optional<Mode> mode;
  Reason refused = Reason::missing_argument;
};

Settling settle(Mode mode, const char* section, const char* key, const char* value,
                NameRules rules) {
  if (!section) return {};
  // White space alone, which the rules drop around a name, names nothing; an
  // empty name is the rules' to take (the keys in front of the first header)
  // or refuse.
  if (*section && rules.given_name(section).empty())
    return {std::nullopt, Reason::blank_section_name};
  if (rules.given_name(section).empty() &&
      !rules.rules().keys_in_front_of_headers(rules.given_name(section)))
    return {std::nullopt, Reason::empty_section_name};
  if (mode == mode_plain && !key)
    mode = mode_delete_section;
  else if (mode == mode_plain && !value)
    mode = mode_delete_key;
  // Every mode but the section delete needs a key; the adding and pair modes
  // need a value too. Without them nothing is touched.
  bool needs_value = editor_for(mode).needs_value;
  if ((mode != mode_delete_section && !key) || (needs_value && !value)) return {};
  // A rename needs names that are not empty under rules: the new one (the
  // key of a section rename, the value of a key rename), and the old key.
  if (mode == mode_rename_section && rules.given_name(key).empty())
    return {std::nullopt, Reason::empty_new_name};
  if (mode == mode_rename_key && rules.given_name(key).empty())
    return {std::nullopt, Reason::empty_key};
  if (mode == mode_rename_key && rules.given_name(value).empty())
    return {std::nullopt, Reason::empty_new_name};
  // A key the rules take for no name: a line "=value" is one no read finds.
  if (mode != mode_delete_section && mode != mode_rename_section &&
      rules.given_name(key).empty())
    return {std::nullopt, Reason::empty_key};
  return {mode};
}

}  // namespace

std::optional<Mode> settled_mode(Mode mode, const char* section, const char* key,
                                 const char* value, NameRules rules) {
  return settle(mode, section, key, value, rules).mode;
}

Reason unsettled_reason(Mode mode, const char* section, const char* key, const char* value,
                        NameRules rules) {
  return settle(mode, section, key, value, rules).refused;
}

std::int16_t missing_file_result(Mode mode) {
  return editor_for(mode).counts_changes ? 0 : 1;
}

Reason declined_reason(Mode mode) { return editor_for(mode).when_unchanged; }

Outcome outcome_of_rewrite(Mode mode, const RewriteOutcome& rewritten) {
  if (rewritten.held_limit) return Outcome(Reason::held_limit);
  if (rewritten.name_taken) return Outcome(Reason::name_taken);
  if (rewritten.comment_begun) {
    Outcome begun(Reason::comment_begun);
    begun.comment_mark = rewritten.comment_begun;
    return begun;
  }
  if (!rewritten.complete) return Outcome(Reason::content_not_written);
  // An uncomment or a rename that changed no line leaves the file as it was.
  if (editor_for(mode).counts_changes && rewritten.result_count == 0)
    return Outcome(declined_reason(mode));
  return Outcome(Reason::done).with_count(rewritten.result_count);
}

Outcome write_profile(platform::FileSystem& fs, Mode requested_mode, const char* section,
                      const char* key, const char* value, const char* file, NameRules rules,
                      Replacer& replacer) {
  if (!present(file)) return Outcome(Reason::missing_argument);
  std::optional<Mode> settled = settled_mode(requested_mode, section, key, value, rules);
  if (!settled)
    return Outcome(unsettled_reason(requested_mode, section, key, value, rules));
  Mode mode = *settled;

  // Where the rules make a later line of a key (or part of a section)
  // count, a read finds the one a write changes.
  const Editor& editor = editor_for(mode);

  Outcome made(Reason::done);
  bool read_failed = false;  // the old content could not be read to its end
  WhenMissing when_missing = editor.adds_missing ? WhenMissing::create : WhenMissing::leave;
  Outcome replaced = replacer.replace(
      fs, file, when_missing, [&](ByteSource* old, platform::TextOutput& out) {
        if (!old) {
          write_new_profile(out, mode, section, key, value, rules);
          made.count = saturated_count(std::strlen(value));
          return true;
        }
        PhysicalLines lines(fs);
        // Where a later line of the key may count, it is found before the
        // pass: by reading the text once more, or in the text held where
        // it can't be read again.
        std::string held;
        std::optional<MemoryBytes> held_bytes;
        CountingLine counting;
        if (needs_counting_line(editor, rules) && old->rereadable()) {
          std::optional<CountingLine> found = counting_line_of(*old, section, key, rules);
          if (!found) {
            read_failed = true;
            return false;
          }
          counting = *found;
          lines.open(*old);
        } else if (needs_counting_line(editor, rules)) {
          held = all_bytes_of(*old);
          counting = counting_line_in(held, section, key, rules);
          lines.open(held_bytes.emplace(held));
        } else {
          lines.open(*old);
        }
        made = outcome_of_rewrite(mode, rewrite_text(lines, out, mode, section, key, value, rules,
                                                     {}, counting));
        read_failed = old->failed();
        return made.reason == Reason::done;
      });
  switch (replaced.reason) {
    case Reason::done:
      if (editor.takes_away && replaced.old_size == replaced.new_size)
        replaced.reason = Reason::nothing_to_remove;
      return replaced.with_count(made.count);
    case Reason::nothing_to_do:
      if (editor.counts_changes) return Outcome(editor.when_unchanged);
      return replaced.with_count(1);
    case Reason::content_not_written:
      if (read_failed) return Outcome::host_failed(HostError::other, "read");
      if (made.reason != Reason::done) return made;
      return replaced;
    default:
      return replaced;
  }
}

Outcome clean_up_profile(platform::FileSystem& fs, const char* file, NameRules rules,
                         Replacer& replacer) {
  if (!present(file)) return Outcome(Reason::missing_argument);
  Outcome outcome = replacer.replace(
      fs, file, WhenMissing::leave, [&](ByteSource* old, platform::TextOutput& out) {
        PhysicalLines in(fs);
        in.open(*old);
        clean_up_text(in, out, rules.rules());
        return true;
      });
  return outcome.with_count(outcome.reason == Reason::done ? 1 : 0);
}

}  // namespace quill::profile
