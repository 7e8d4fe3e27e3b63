// What a rule set sees in a profile line: its class, and where its name,
// delimiter and value lie (line_rules.h says how a rule set gives it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quill::profile {

constexpr std::size_t npos = std::string_view::npos;

// The bytes [begin, end) of a text.
struct Span {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::string_view of(std::string_view text) const { return text.substr(begin, end - begin); }
};

// An answer that the bytes looked at may leave open.
enum class Match : std::uint8_t { no, yes, undecided };

enum class LineKind : std::uint8_t {
  blank,         // white space alone, or nothing
  continuation,  // begun by white space, with text behind it: it goes on the value above
  comment,
  header,
  key,           // may hold a key: a name, and from its delimiter on a value
  other,         // none of these: no key to a read; to a write, a line like any key line
};

// What a rule set sees in a line's text (CRs dropped, up to a NUL): all of
// it (whole), or its first bytes, which settle only what lies in them.
// Offsets are into that text.
struct LineView {
  LineKind kind = LineKind::blank;
  bool whole = false;
  // False when the first bytes are all indentation: the class lies behind
  // them. The indentation may then be passed over and the rest looked at.
  bool class_known = true;
  std::size_t indent = 0;      // the bytes in front of the byte that makes the class
  // How deep the line is indented, as continuation lines are told by: the
  // leading white space the rules count for it.
  std::size_t depth = 0;
  std::size_t marker_end = 0;  // behind that byte, for a comment or a header
  // A header's section name, a key line's key name: as far as the bytes go.
  Span name;
  bool name_whole = false;  // the name ends among the bytes looked at
  // The name compares as it lies: with its letter case, and no bytes of
  // the rules' white space dropped at its ends.
  bool name_exact = false;
  char delimiter = '\0';     // the byte that ends the name ("]" or "=")
  // Where the bytes looked at hold no delimiter and a rule set has two: the
  // other byte that may end the name further on ('\n': none).
  char other_delimiter = '\n';
  std::size_t delimiter_at = npos;  // where it stands; npos when not among the bytes
  // A key line's value, from its delimiter on: the bytes the rule set keeps.
  Span value;
  bool value_whole = false;  // its end is known
  bool quoted = false;       // a pair of quotes around it is left out
  // The value runs to the line's end as it lies (nothing at its end is
  // dropped), so it can be compared or copied as it is read.
  bool value_runs_to_end = false;
  // The line goes on the value of a key line directly above it (or of the
  // key line above a run of such lines): it begins with a blank or tab,
  // holds more than white space, and is no key line under these rules.
  // Known when the bytes looked at settle it (continues_known).
  bool continues = false;
  bool continues_known = true;
};

}  // namespace quill::profile
