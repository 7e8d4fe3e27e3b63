#include "profile/pass/rename.h"

#include <algorithm>
#include <optional>

#include "profile/pass/current_line.h"
#include "profile/pass/section_pass.h"
#include "profile/rules/line_rules.h"

namespace quill::profile {

namespace {

using platform::TextOutput;

// One line of the old text as a rename sees it: the engine's current line,
// looked at as far as its first bytes go, and taken whole where they don't
// settle what the line is or whether it names one of the names.
class RenameLine {
 public:
  RenameLine(PhysicalLines& in, const LineRules& rules, std::size_t look_size)
      : in_(in), line_(in, rules, look_size) {}

  // Shows the next line, its class settled; false at the end of the text.
  bool next() {
    if (!line_.next(CurrentLine::Detail::all)) return false;
    if (!line_.view().class_known) line_.take_whole();
    return true;
  }
  const LineView& view() const { return line_.view(); }
  std::string_view text() const { return line_.text(); }

  // Whether the line's name is a or b (given as the rules give names): the
  // whole line is looked at where its first bytes leave that open.
  std::pair<bool, bool> names(std::string_view a, std::string_view b) {
    Match ma = name_match(view(), text(), a);
    Match mb = name_match(view(), text(), b);
    if ((ma == Match::undecided || mb == Match::undecided) && !line_.taken()) {
      line_.take_whole();
      ma = name_match(view(), text(), a);
      mb = name_match(view(), text(), b);
    }
    return {ma == Match::yes, mb == Match::yes};
  }

  // Writes the line as it lies, its own line end included.
  void copy(TextOutput& out) {
    if (line_.taken())
      out.write_raw(line_.raw());
    else
      in_.copy_content(out);
    out.write_raw(in_.line_end());
  }

  // Writes the line with its name replaced by name; every other byte (CRs
  // that begin it, what follows the name, its own line end) stays.
  void rename(TextOutput& out, std::string_view name) {
    if (!line_.taken()) line_.take_whole();
    Span old = view().name;
    std::string_view raw = line_.raw();
    out.write_raw(raw.substr(0, line_.raw_index(old.begin)));
    out.write_raw(name);
    out.write_raw(raw.substr(line_.raw_index(old.end)));
    out.write_raw(in_.line_end());
  }

 private:
  PhysicalLines& in_;
  CurrentLine line_;
};

// Enough of a line to see any of the names in it, with room for the rest.
std::size_t look_size(std::string_view a, std::string_view b, std::string_view c = {}) {
  return std::max<std::size_t>(64 * 1024, a.size() + b.size() + c.size() + 64);
}

// The end of a rename: renamed and not taken gives the new text; a taken
// name gives up, whatever was written.
RewriteOutcome finished(bool renamed, bool taken, SectionPass& pass) {
  if (renamed && taken) return {0, false, true};
  if (renamed) pass.end_text();
  return {static_cast<std::int16_t>(renamed ? 1 : 0), true, false};
}

// One line that may bear the old or the new name: the first of the old name
// is renamed, one of the new name marks it taken, any other is copied. True
// once both are settled and the rest need not be looked at.
bool settle_line(RenameLine& line, TextOutput& out, std::string_view old_name,
                 std::string_view new_name, bool& renamed, bool& taken) {
  auto [is_old, is_new] = line.names(old_name, new_name);
  if (!renamed && is_old) {
    line.rename(out, new_name);
    renamed = true;
    return taken;
  }
  if (is_new) {
    taken = true;
    if (renamed) return true;
  }
  line.copy(out);
  return false;
}

}  // namespace

RewriteOutcome rename_section(PhysicalLines& in, TextOutput& out, std::string_view old_given,
                              std::string_view new_given, NameRules rules) {
  std::string_view old_name = rules.given_name(old_given);
  std::string_view new_name = rules.given_name(new_given);
  SectionPass pass(in, out);
  bool renamed = false;
  bool taken = false;
  RenameLine line(in, rules.rules(), look_size(old_name, new_name));
  while (line.next()) {
    if (line.view().kind != LineKind::header) {
      line.copy(out);
      continue;
    }
    if (settle_line(line, out, old_name, new_name, renamed, taken)) break;
  }
  return finished(renamed, taken, pass);
}

RewriteOutcome rename_key(PhysicalLines& in, TextOutput& out, std::string_view section_given,
                          std::string_view old_given, std::string_view new_given,
                          NameRules rules) {
  std::string_view section = rules.given_name(section_given);
  std::string_view old_key = rules.given_name(old_given);
  std::string_view new_key = rules.given_name(new_given);
  SectionPass pass(in, out);
  bool in_target = false;
  bool renamed = false;
  bool taken = false;
  // Where values span lines, a line indented deeper than the key line above
  // it (blank and comment lines between them aside) goes on that key's
  // value: it is no key line.
  const bool values_go_on = rules.rules().entries().value_goes_on();
  bool below_key = false;      // a key line above may be continued
  std::size_t key_indent = 0;  // that key line's depth
  RenameLine line(in, rules.rules(), look_size(section, old_key, new_key));
  // The lines before the section pass in bulk up to each header that may
  // open it.
  while ((in_target || pass.copy_to_section(rules.rules(), section)) && line.next()) {
    LineKind kind = line.view().kind;
    if (values_go_on && in_target && kind == LineKind::key) {
      std::size_t indent = line.view().depth;
      if (below_key && EntryGrouping::continues(line.view(), key_indent)) {
        line.copy(out);
        continue;
      }
      below_key = line.view().delimiter_at != npos;
      key_indent = indent;
    } else if (kind == LineKind::header) {
      below_key = false;
    }
    if (!in_target) {
      if (kind == LineKind::header) in_target = line.names(section, section).first;
      line.copy(out);
      continue;
    }
    if (kind == LineKind::header) {
      // The section ends here; the rest of the text passes as it lies.
      line.copy(out);
      if (renamed) pass.copy_rest();
      break;
    }
    // Comments, blank lines and continuations hold no key; every other
    // line may be one, as for every write.
    if (kind == LineKind::comment || kind == LineKind::blank ||
        kind == LineKind::continuation) {
      line.copy(out);
      continue;
    }
    if (settle_line(line, out, old_key, new_key, renamed, taken)) break;
  }
  return finished(renamed, taken, pass);
}

}  // namespace quill::profile
