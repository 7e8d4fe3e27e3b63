#include "profile/edits/writer.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "profile/replace/file_replacement.h"
#include "profile/text/physical_lines.h"
#include "profile/pass/rewrite.h"
#include "profile/text/text_conventions.h"
#include "profile/rules/value_pieces.h"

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
  if (!lines.values_span_lines()) {
    out.write_text(lines.key_line(rules.given_name(key), value_text));
    out.end_line();
    return;
  }
  // A value holding LF goes on over lines indented deeper than its key
  // line, as a new key line in a file is written; a key line whose value
  // begins on the next line ends at its delimiter.
  std::vector<std::string_view> pieces = value_pieces(value_text);
  std::string line = lines.key_line(rules.given_name(key), pieces.front());
  if (pieces.size() > 1 && !piece_has_text(pieces.front()))
    line.resize(without_trailing_blanks(line).size());
  line += continuation_lines(pieces, 1, "    ", false);
  out.write_text(line);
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
  bool needs_value = is_adding_mode(mode) || is_pair_mode(mode) || mode == mode_rename_key;
  if ((mode != mode_delete_section && !key) || (needs_value && !value)) return std::nullopt;
  // A rename needs names that are not empty under rules: the new one (the
  // key of a section rename, the value of a key rename), and the old key.
  if (mode == mode_rename_section && rules.given_name(key).empty()) return std::nullopt;
  if (mode == mode_rename_key && (rules.given_name(key).empty() || rules.given_name(value).empty()))
    return std::nullopt;
  return mode;
}

Reason unsettled_reason(Mode mode, const char* section, const char* key, const char* value,
                        NameRules rules) {
  if (!section) return Reason::missing_argument;
  if (rules.given_name(section).empty()) return Reason::empty_section_name;
  if (mode == mode_rename_section && key && rules.given_name(key).empty())
    return Reason::empty_new_name;
  if (mode == mode_rename_key && key && rules.given_name(key).empty()) return Reason::empty_key;
  if (mode == mode_rename_key && key && value && rules.given_name(value).empty())
    return Reason::empty_new_name;
  return Reason::missing_argument;
}

std::int16_t missing_file_result(Mode mode) {
  return is_uncomment_mode(mode) || is_rename_mode(mode) ? 0 : 1;
}

Reason declined_reason(Mode mode) {
  return is_uncomment_mode(mode) ? Reason::nothing_to_uncomment : Reason::nothing_to_rename;
}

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
  if ((is_uncomment_mode(mode) || is_rename_mode(mode)) && rewritten.result_count == 0)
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

  Outcome made(Reason::done);
  bool read_failed = false;  // the old content could not be read to its end
  WhenMissing when_missing = is_adding_mode(mode) ? WhenMissing::create : WhenMissing::leave;
  Outcome replaced = replacer.replace(
      fs, file, when_missing, [&](ByteSource* old, platform::TextOutput& out) {
        if (!old) {
          write_new_profile(out, mode, section, key, value, rules);
          made.count = saturated_count(std::strlen(value));
          return true;
        }
        PhysicalLines lines(fs);
        lines.open(*old);
        made = outcome_of_rewrite(mode, rewrite_text(lines, out, mode, section, key, value, rules));
        read_failed = old->failed();
        return made.reason == Reason::done;
      });
  switch (replaced.reason) {
    case Reason::done:
      return replaced.with_count(made.count);
    case Reason::nothing_to_do:
      if (missing_file_result(mode) == 0) return Outcome(declined_reason(mode));
      return replaced.with_count(1);
    case Reason::content_not_written:
      if (read_failed) return Outcome::host_failed(HostError::other, "read");
      if (made.reason != Reason::done) return made;
      return replaced;
    default:
      return replaced;
  }
}

namespace {

// The clean-up by the first byte alone (CRs that begin a line aside):
// empty lines and those begun by ';', space, tab, VT or LF go; every other
// line is kept as it lies, its own line end included.
void clean_up_by_first_byte(PhysicalLines& in, platform::TextOutput& out) {
  PhysicalLines::Head head;
  while (in.peek_line(1, head)) {
    char first = head.bytes.empty() ? '\0' : head.bytes[0];
    if (first == '\0' || std::strchr("; \t\v\n", first)) {
      in.skip_line();
    } else {
      in.copy_content(out);
      out.write_raw(in.line_end());
    }
  }
}

// The clean-up where values span lines: comment lines and blank lines go,
// but the lines that continue a key's value stay, and so do the blank lines
// between them (they are empty lines of the value); what a read of any key
// gives is the same after it.
void clean_up_keeping_values(PhysicalLines& in, platform::TextOutput& out,
                             const LineRules& rules) {
  bool below_key = false;
  std::size_t key_depth = 0;
  std::string held;  // blank lines, kept only when the value goes on below them
  std::string whole;
  std::string text;
  // A line as reads see it: its text ends at a NUL, and CRs are none of it.
  auto view_of = [&](std::string_view bytes, bool complete) {
    std::size_t nul = bytes.find('\0');
    if (nul != std::string_view::npos) {
      bytes = bytes.substr(0, nul);
      complete = true;
    }
    if (bytes.find('\r') != std::string_view::npos) {
      text.clear();
      for (char c : bytes)
        if (c != '\r') text += c;
      bytes = text;
    }
    return rules.view(bytes, complete);
  };
  PhysicalLines::Head head;
  while (in.peek_line(LineReader::rewrite_look, head)) {
    LineView v = view_of(head.bytes, head.complete);
    if (!v.class_known) {
      // White space longer than the look: the line is seen whole.
      whole.clear();
      in.take_content(whole);
      v = view_of(whole, true);
      if (v.kind == LineKind::comment) continue;
      if (v.kind == LineKind::blank) {
        held += whole;
        held += in.line_end();
        continue;
      }
      // Text behind a long indentation: a line as any other.
      bool continues = below_key && v.continues && v.depth > key_depth;
      if (!continues) held.clear();
      out.write_raw(held);
      held.clear();
      out.write_raw(whole);
      out.write_raw(in.line_end());
      if (!continues && v.kind == LineKind::key) key_depth = v.depth;
      below_key = continues || v.kind == LineKind::key;
      continue;
    }
    switch (v.kind) {
      case LineKind::comment:
        in.skip_line();
        continue;
      case LineKind::blank:
        in.take_content(held);
        held += in.line_end();
        continue;
      default:
        break;
    }
    if (below_key && v.continues && v.depth > key_depth) {
      out.write_raw(held);
    } else {
      below_key = v.kind == LineKind::key;
      key_depth = v.depth;
    }
    held.clear();
    in.copy_content(out);
    out.write_raw(in.line_end());
  }
}

}  // namespace

Outcome clean_up_profile(platform::FileSystem& fs, const char* file, NameRules rules,
                         Replacer& replacer) {
  if (!present(file)) return Outcome(Reason::missing_argument);
  Outcome outcome = replacer.replace(
      fs, file, WhenMissing::leave, [&](ByteSource* old, platform::TextOutput& out) {
        PhysicalLines in(fs);
        in.open(*old);
        in.writes_to(out);
        // A byte-order mark stays.
        if (in.has_byte_order_mark()) out.write_raw(PhysicalLines::byte_order_mark);
        if (rules.rules().values_span_lines())
          clean_up_keeping_values(in, out, rules.rules());
        else
          clean_up_by_first_byte(in, out);
        PhysicalLines::end_text(out);
        return true;
      });
  return outcome.with_count(outcome.reason == Reason::done ? 1 : 0);
}

}  // namespace quill::profile
