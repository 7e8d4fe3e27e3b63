// The lines of one section as reads walk them under a rule set: key lines
// come out one by one, and a key's value is read with the lines that
// continue it where the rules' values span lines. Lines that hold no key
// are passed over; where values span lines, so are the lines that continue
// a key's value: such a line is never taken for a key line of its own,
// whatever it holds. (Elsewhere a read takes the first line of a key, and
// a line that holds the key's name settles it, indented or not.)
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

#include "profile/rules/line_rules.h"
#include "profile/read/text_lines.h"

namespace quill::profile {

class SectionBody {
 public:
  // The reader stands at the start of the first line behind a header.
  SectionBody(TextLines& in, const LineRules& rules)
      : in_(in), rules_(rules), entries_(rules.entries()) {}

  // Moves to the next key line of the section and looks at it; false at
  // the section's end (a header, not consumed, or the end of the input).
  bool next_key(TextLines::Look& line);

  // Behind the delimiter of the key line last given out: hands the key's
  // value to sink as the rules read it and consumes the key line, and with
  // it, where the rules' values span lines, the lines that continue it:
  // each such line's text, trimmed, follows an LF; blank lines inside the
  // value are empty pieces; comment lines inside it are passed over; blank
  // pieces at the value's end are dropped. True when any text reached
  // sink. A value's text that could not be read again sets failed.
  template <typename Sink>
  bool take_value(Sink&& sink, bool& failed);

  // Read the name of the key line last given out (line: its look), as
  // TextLines's own do. The body learns from them whether the line holds a
  // delimiter, which a line longer than the look may hold far in: only a
  // line with one is continued by the lines below it.
  TextLines::Name name_is(const TextLines::Look& line, std::string_view wanted);
  template <typename Sink>
  bool take_name(const TextLines::Look& line, Sink&& sink);

  // Consumes the rest of the key line last given out.
  void skip_key();

 private:
  // The key line last given out holds a delimiter, or none.
  void learn_delimiter(bool delimited) {
    if (!delimiter_unseen_) return;
    delimiter_unseen_ = false;
    below_key_ = delimited;
  }

  // Whether the line looked at goes on the value of the key line above.
  bool continues(const TextLines::Look& line) const {
    return below_key_ && entries_.joins_value(line.view, key_indent_) == Match::yes;
  }

  TextLines& in_;
  const LineRules& rules_;
  const EntryGrouping& entries_;  // which lines make one entry
  bool value_may_go_on_ = false;  // the key line last given out may carry its value on below
  bool below_key_ = false;      // the last line that mattered was a key line or continued one
  std::size_t key_indent_ = 0;  // that key line's indentation
  // The key line last given out is longer than its look, with no delimiter
  // in it: whether it holds one is known once its name is read.
  bool delimiter_unseen_ = false;
  char delimiter_ = '=';
  char other_delimiter_ = '\n';
};

template <typename Sink>
bool SectionBody::take_name(const TextLines::Look& line, Sink&& sink) {
  bool delimited = in_.take_name(rules_, line, sink);
  learn_delimiter(delimited);
  return delimited;
}

template <typename Sink>
bool SectionBody::take_value(Sink&& sink, bool& failed) {
  bool any = false;
  if (in_.value_follows(rules_)) {
    TextLines::ValueSpan span;
    any = in_.take_value(rules_, sink, &span);
    failed = failed || span.failed;
  }
  in_.skip_line();
  if (!value_may_go_on_) return any;
  std::size_t blank_pieces = 0;  // held until a piece with text follows them
  TextLines::Look line;
  while (!failed && in_.look(rules_, line)) {
    LineKind kind = line.view.kind;
    if (entries_.may_lie_inside(kind)) {
      if (kind == LineKind::blank) ++blank_pieces;
      in_.skip_line();
      continue;
    }
    if (!continues(line)) break;
    for (std::size_t i = 0; i <= blank_pieces; ++i) sink(std::string_view("\n"));
    blank_pieces = 0;
    in_.skip_text(line.view.indent);
    TextLines::ValueSpan span;
    any = in_.take_value(rules_, sink, &span) || any;
    failed = failed || span.failed;
    in_.skip_line();
    any = true;
  }
  return any;
}

// The sections a read looks at: the first one named as asked and, where the
// rules give sections a default section, the first one of that name; where
// a later part of a section replaces the earlier ones, each later part.
enum class Opened { section, defaults, replacing };

// Whether name (as read) is wanted, as the view of its line compares names.
bool same_name(const LineView& view, std::string_view name, std::string_view wanted);

// Whether a section name given (as the rules give names) names a section a
// read can find: one not empty, or the one the lines in front of the first
// header form.
inline bool names_section(std::string_view section, const LineRules& rules) {
  return !section.empty() || rules.keys_in_front_of_headers(section);
}

// Calls visit(Opened) with the reader at the start of the line behind the
// header of the first section named section (at the start of the text for
// the section the lines in front of the first header form), and behind the
// header of the first default section (where the rules have one other than
// section), each as the file comes to it; where a later part of a section
// replaces the earlier ones, behind the header of each later part too
// (Opened::replacing). visit reads the section's body and returns whether
// to go on.
template <typename Visit>
void visit_sections(TextLines& in, const LineRules& rules, std::string_view section,
                    Visit&& visit) {
  if (rules.keys_in_front_of_headers(section)) {
    visit(Opened::section);
    return;
  }
  std::string_view defaults = rules.fallback_for(section);
  if (defaults.empty()) {
    if (!in.find_header(rules, section)) return;
    in.skip_line();
    if (!visit(Opened::section)) return;
    if (rules.repeated_sections() == RepeatedSection::first_counts) return;
    while (in.find_header(rules, section)) {
      in.skip_line();
      if (!visit(Opened::replacing)) return;
    }
    return;
  }
  bool want_section = true;
  bool want_defaults = true;
  const std::size_t longest = std::max(section.size(), defaults.size()) + 1;
  std::string name;
  TextLines::Look line;
  while ((want_section || want_defaults) &&
         in.next_header_naming(rules, want_section ? section : defaults,
                               want_section && want_defaults ? defaults : std::string_view(),
                               line)) {
    name.clear();
    in.take_name(rules, line, [&](std::string_view run) {
      if (name.size() < longest) name.append(run.substr(0, longest - name.size()));
    });
    in.skip_line();
    if (want_section && same_name(line.view, name, section)) {
      want_section = false;
      if (!visit(Opened::section)) return;
    } else if (want_defaults && same_name(line.view, name, defaults)) {
      want_defaults = false;
      if (!visit(Opened::defaults)) return;
    }
  }
}

// Moves through the section body to the first key line of key (given as
// the rules give names), behind its delimiter; false when the section has
// none. The first line that holds the key settles the lookup: a line of it
// without a delimiter has no value (delimited is then false).
bool find_key(SectionBody& body, std::string_view key, bool& delimited);

}  // namespace quill::profile
