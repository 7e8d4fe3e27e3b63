#include "profile/pass/rename.h"

#include <algorithm>
#include <optional>

#include "profile/pass/current_line.h"
#include "profile/pass/section_pass.h"
#include "profile/rules/line_rules.h"

namespace quill::profile {

namespace {

using platform::TextOutput;

// One line of the old text as a rename sees it: the pass's current line,
// looked at as far as its first bytes go, and taken whole where they don't
// settle what the line is or whether it names one of the names.
class RenameLine {
 public:
  RenameLine(PhysicalLines& in, CurrentLine& line) : in_(in), line_(line) {}

  // Settles the class of the line shown.
  void settle_class() {
    if (!line_.view().class_known) line_.take_whole();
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
  CurrentLine& line_;
};

// Enough of a line to see any of the names in it, with room for the rest.
std::size_t look_size(std::string_view a, std::string_view b, std::string_view c = {}) {
  return std::max<std::size_t>(64 * 1024, a.size() + b.size() + c.size() + 64);
}

// What a rename has found: the line of the old name renamed, a line of the
// new name seen.
struct RenameState {
  bool renamed = false;
  bool taken = false;
  // Every line of the old name is renamed, not the first alone: where the
  // rules make a later one count, an earlier one would else come into force.
  bool every = false;

  // One line that may bear the old or the new name: the first of the old
  // name is renamed, one of the new name marks it taken, any other is
  // copied. True once both are settled and the rest need not be looked at.
  bool settle_line(RenameLine& line, TextOutput& out, std::string_view old_name,
                   std::string_view new_name) {
    auto [is_old, is_new] = line.names(old_name, new_name);
    if (is_old && (!renamed || every)) {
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

  // The end of a rename: renamed and not taken gives the new text; a taken
  // name gives up, whatever was written.
  RewriteOutcome finished(SectionPass& pass) const {
    if (renamed && taken) return {0, false, true};
    if (renamed) pass.end_text();
    return {static_cast<std::int16_t>(renamed ? 1 : 0), true, false};
  }
};

// The rename of a section: every header is looked at, since the new name
// must be nowhere; every other line is copied as it lies.
class SectionRenamer final : public LineEditor {
 public:
  SectionRenamer(SectionPass& pass, std::string_view old_name, std::string_view new_name)
      : line_(pass.in(), pass.line()), old_(old_name), new_(new_name) {}

  bool reach_line(SectionPass&) override { return true; }
  bool line(SectionPass& pass) override {
    line_.settle_class();
    if (line_.view().kind != LineKind::header) {
      line_.copy(pass.out());
      return true;
    }
    return !state.settle_line(line_, pass.out(), old_, new_);
  }

  RenameState state;

 private:
  RenameLine line_;
  std::string_view old_;
  std::string_view new_;
};

// The rename of a key in the first section of its name: the lines before
// the section pass in bulk up to each header that may open it, and the rest
// of the text behind the section as it lies.
class KeyRenamer final : public LineEditor {
 public:
  KeyRenamer(SectionPass& pass, const LineRules& rules, std::string_view section,
             std::string_view old_key, std::string_view new_key)
      : line_(pass.in(), pass.line()),
        rules_(rules),
        section_(section),
        old_(old_key),
        new_(new_key),
        entries_(rules.entries()),
        in_target_(rules.keys_in_front_of_headers(section)) {
    state.every = rules.counting_line() == RepeatedKey::last;
  }

  bool reach_line(SectionPass& pass) override {
    return in_target_ || pass.copy_to_section(rules_, section_);
  }

  bool line(SectionPass& pass) override {
    TextOutput& out = pass.out();
    line_.settle_class();
    LineKind kind = line_.view().kind;
    if (in_target_ && kind == LineKind::key) {
      std::size_t indent = line_.view().depth;
      if (below_key_ && entries_.joins_value(line_.view(), key_indent_) == Match::yes) {
        line_.copy(out);
        return true;
      }
      below_key_ = line_.view().delimiter_at != npos && entries_.value_may_go_on(line_.view());
      key_indent_ = indent;
    } else if (kind == LineKind::header) {
      below_key_ = false;
    }
    if (!in_target_) {
      if (kind == LineKind::header) in_target_ = line_.names(section_, section_).first;
      line_.copy(out);
      return true;
    }
    if (kind == LineKind::header && state.every) {
      // Every part of the section is looked at.
      in_target_ = line_.names(section_, section_).first;
      line_.copy(out);
      return true;
    }
    if (kind == LineKind::header) {
      // The section ends here; the rest of the text passes as it lies.
      line_.copy(out);
      if (state.renamed) pass.copy_rest();
      return false;
    }
    // Comments, blank lines and continuations hold no key; every other
    // line may be one, as for every write.
    if (kind == LineKind::comment || kind == LineKind::blank ||
        kind == LineKind::continuation) {
      line_.copy(out);
      return true;
    }
    return !state.settle_line(line_, out, old_, new_);
  }

  RenameState state;

 private:
  RenameLine line_;
  const LineRules& rules_;
  std::string_view section_;
  std::string_view old_;
  std::string_view new_;
  // Where values span lines, a line indented deeper than the key line above
  // it (blank and comment lines between them aside) goes on that key's
  // value: it is no key line.
  const EntryGrouping& entries_;
  bool in_target_;
  bool below_key_ = false;      // a key line above may be continued
  std::size_t key_indent_ = 0;  // that key line's depth
};

}  // namespace

RewriteOutcome rename_section(PhysicalLines& in, TextOutput& out, std::string_view old_given,
                              std::string_view new_given, NameRules rules) {
  std::string_view old_name = rules.given_name(old_given);
  std::string_view new_name = rules.given_name(new_given);
  SectionPass pass(in, out, rules.rules(), look_size(old_name, new_name));
  SectionRenamer renamer(pass, old_name, new_name);
  // Where a later part of a section replaces the earlier ones, every
  // header of the name is renamed.
  renamer.state.every = rules.rules().repeated_sections() == RepeatedSection::last_replaces;
  pass.walk(renamer);
  return renamer.state.finished(pass);
}

RewriteOutcome rename_key(PhysicalLines& in, TextOutput& out, std::string_view section_given,
                          std::string_view old_given, std::string_view new_given,
                          NameRules rules) {
  std::string_view section = rules.given_name(section_given);
  std::string_view old_key = rules.given_name(old_given);
  std::string_view new_key = rules.given_name(new_given);
  SectionPass pass(in, out, rules.rules(), look_size(section, old_key, new_key));
  KeyRenamer renamer(pass, rules.rules(), section, old_key, new_key);
  pass.walk(renamer);
  return renamer.state.finished(pass);
}

}  // namespace quill::profile
