#include "profile/rename.h"

#include <algorithm>
#include <string>

#include "profile/text_conventions.h"

namespace quill::profile {

namespace {

using platform::TextOutput;

// The index into raw of the byte that is byte text_offset of raw without
// its CRs.
std::size_t raw_index(std::string_view raw, std::size_t text_offset) {
  std::size_t i = 0;
  for (;; ++i) {
    while (i < raw.size() && raw[i] == '\r') ++i;
    if (text_offset == 0 || i >= raw.size()) return i;
    --text_offset;
  }
}

bool starts_ignoring_case(std::string_view whole, std::string_view part) {
  return part.size() <= whole.size() &&
         equal_ignoring_ascii_case(whole.substr(0, part.size()), part);
}

bool all_white(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return is_profile_space(c); });
}

// The line classes as the writer reads them: under the exact rules by the
// first byte (a blank line is empty or begun by a space or a tab), under
// the trim rules behind the indentation (a blank line is white space alone).
bool is_header(std::string_view text, NameRules rules) {
  return rules.trims() ? rules.line_class(text) == LineClass::header
                       : !text.empty() && text[0] == '[';
}
bool is_comment(std::string_view text, NameRules rules) {
  return rules.trims() ? rules.line_class(text) == LineClass::comment
                       : !text.empty() && text[0] == ';';
}
bool is_blank(std::string_view text, NameRules rules) {
  if (rules.trims()) return all_white(text);
  return text.empty() || text[0] == ' ' || text[0] == '\t';
}

// One line of the old text as the rename sees it: its first bytes, or the
// whole of it once a decision or a change needs that; and its text for
// matching (CRs dropped, up to its first NUL).
class Line {
 public:
  explicit Line(RawLineSource& in) : in_(in) {}

  // Shows the next line; false at the end of the text.
  bool next(std::size_t want) {
    whole_ = false;
    RawLineSource::Head head;
    if (!in_.peek_line(want, head)) return false;
    set(head.bytes, head.complete);
    return true;
  }

  std::string_view text() const { return text_; }
  // Nothing behind the bytes at hand can change the text: the line is whole
  // or a NUL ends its text.
  bool text_complete() const { return complete_ || has_nul_; }

  // Takes the rest of the line into memory (consuming it).
  void take_whole() {
    if (whole_) return;
    taken_.clear();
    in_.take_content(taken_);
    whole_ = true;
    set(taken_, true);
  }

  // Writes the line as it lies, its own line end included.
  void copy(TextOutput& out) {
    if (whole_)
      out.write_raw(taken_);
    else
      in_.copy_content(out);
    out.write_raw(in_.line_end());
  }

  // Writes the line with the text bytes [from, to) replaced by name; every
  // other byte (leading CRs, what follows the name, the line end) stays.
  void replace(TextOutput& out, std::size_t from, std::size_t to, std::string_view name) {
    take_whole();
    std::string_view raw = taken_;
    out.write_raw(raw.substr(0, raw_index(raw, from)));
    out.write_raw(name);
    out.write_raw(raw.substr(raw_index(raw, to)));
    out.write_raw(in_.line_end());
  }

 private:
  void set(std::string_view raw, bool complete) {
    complete_ = complete;
    if (raw.find('\r') != std::string_view::npos) {
      stripped_.clear();
      for (char c : raw)
        if (c != '\r') stripped_ += c;
      raw = stripped_;
    }
    has_nul_ = raw.find('\0') != std::string_view::npos;
    text_ = raw.substr(0, raw.find('\0'));
  }

  RawLineSource& in_;
  std::string taken_;
  std::string stripped_;
  std::string_view text_;
  bool whole_ = false;
  bool complete_ = false;
  bool has_nul_ = false;
};

// Enough of a line to see any of the names in it, with room for the rest.
std::size_t head_size(std::string_view a, std::string_view b, std::string_view c = {}) {
  return std::max<std::size_t>(64 * 1024, a.size() + b.size() + c.size() + 64);
}

// A header whose name runs on behind the bytes at hand while what is there
// could still be the start of one of the names.
bool header_undecided(const Line& line, NameRules rules, std::string_view a, std::string_view b) {
  std::string_view text = line.text();
  if (line.text_complete() || text.find(']') != std::string_view::npos) return false;
  std::string_view start = rules.given_name(text.substr(rules.indentation(text) + 1));
  return starts_ignoring_case(a, start) || starts_ignoring_case(b, start);
}

// The same for a key line without "=" in the bytes at hand.
bool key_undecided(const Line& line, NameRules rules, std::string_view a, std::string_view b) {
  std::string_view text = line.text();
  if (line.text_complete() || text.find('=') != std::string_view::npos) return false;
  std::string_view start = rules.given_name(text.substr(rules.indentation(text)));
  return starts_ignoring_case(a, start) || starts_ignoring_case(b, start);
}

// Where a name lies in text: a view into it, as offsets.
struct Span {
  std::size_t from;
  std::size_t to;
};
Span span_of(std::string_view text, std::string_view name) {
  std::size_t from = static_cast<std::size_t>(name.data() - text.data());
  return {from, from + name.size()};
}

// The end of a rename: renamed and not taken gives the new text; a taken
// name gives up, whatever was written.
RewriteOutcome finished(bool renamed, bool taken, TextOutput& out) {
  if (renamed && taken) return {0, false, true};
  if (renamed) RawLineSource::end_text(out);
  return {static_cast<std::int16_t>(renamed ? 1 : 0), true, false};
}

}  // namespace

RewriteOutcome rename_section(RawLineSource& in, TextOutput& out, std::string_view old_given,
                              std::string_view new_given, NameRules rules) {
  std::string_view old_name = rules.given_name(old_given);
  std::string_view new_name = rules.given_name(new_given);
  const std::size_t want = head_size(old_name, new_name);
  if (in.has_byte_order_mark()) out.write_raw(RawLineSource::byte_order_mark);
  bool renamed = false;
  bool taken = false;
  Line line(in);
  while (line.next(want)) {
    if (!is_header(line.text(), rules)) {
      line.copy(out);
      continue;
    }
    if (header_undecided(line, rules, old_name, new_name)) line.take_whole();
    std::string_view text = line.text();
    if (!renamed && rules.section_matches(text, old_name)) {
      Span name = span_of(text, rules.section_name(text));
      line.replace(out, name.from, name.to, new_name);
      renamed = true;
      if (taken) break;
      continue;
    }
    if (rules.section_matches(text, new_name)) {
      taken = true;
      if (renamed) break;
    }
    line.copy(out);
  }
  return finished(renamed, taken, out);
}

RewriteOutcome rename_key(RawLineSource& in, TextOutput& out, std::string_view section_given,
                          std::string_view old_given, std::string_view new_given,
                          NameRules rules) {
  std::string_view section = rules.given_name(section_given);
  std::string_view old_key = rules.given_name(old_given);
  std::string_view new_key = rules.given_name(new_given);
  const std::size_t want = head_size(section, old_key, new_key);
  if (in.has_byte_order_mark()) out.write_raw(RawLineSource::byte_order_mark);
  bool in_target = false;
  bool renamed = false;
  bool taken = false;
  Line line(in);
  while (line.next(want)) {
    if (!in_target) {
      if (is_header(line.text(), rules)) {
        if (header_undecided(line, rules, section, section)) line.take_whole();
        in_target = rules.section_matches(line.text(), section);
      }
      line.copy(out);
      continue;
    }
    std::string_view text = line.text();
    if (is_comment(text, rules) || is_blank(text, rules)) {
      line.copy(out);
      continue;
    }
    if (is_header(text, rules)) {
      // The section ends here; the rest of the text passes as it lies.
      line.copy(out);
      if (renamed) in.copy_rest(out);
      break;
    }
    if (key_undecided(line, rules, old_key, new_key)) line.take_whole();
    text = line.text();
    if (!renamed && rules.key_matches(text, old_key)) {
      KeyLineLayout parts = rules.layout(text);
      line.replace(out, parts.name_begin, parts.name_end, new_key);
      renamed = true;
      if (taken) break;
      continue;
    }
    if (rules.key_matches(text, new_key)) {
      taken = true;
      if (renamed) break;
    }
    line.copy(out);
  }
  return finished(renamed, taken, out);
}

}  // namespace quill::profile
