// How the text of a profile line is read, as one interface that each rule
// set implements in a file of its own (exact_rules.cpp, trim_rules.cpp): a
// rule set looks at a line's text, or its first bytes, and says what the
// line is (a LineView); it says how a changed key line is made; and it
// describes as sets of bytes how names and values that arrive in runs are
// read, for text longer than one look. The engine, the readers and the
// header scans ask these and know no rule set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "profile/text/byte_set.h"

namespace quill::profile {

constexpr std::size_t npos = std::string_view::npos;

// The bytes [begin, end) of a text.
struct Span {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::string_view of(std::string_view text) const { return text.substr(begin, end - begin); }
};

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

// A changed line as the engine writes it: the old line's bytes in front of
// text offset keep_before (npos: all of the line, however long), then
// text, then the old line's bytes from text offset keep_from on (npos:
// none; with skip_white, the white space there is passed over first).
struct ChangedLine {
  std::size_t keep_before = 0;
  std::string text;
  std::size_t keep_from = npos;
  bool skip_white = false;
};

// A byte that begins every header line and no other line, behind
// indentation (bytes of this set; none where a header begins its line):
// headers may be searched for by it.
struct HeaderStart {
  char mark = '[';
  ByteSet indentation;
};

// How a rule set reads names and values that arrive in runs.
struct RunRules {
  ByteSet white;      // the white space in front of a value, passed over
  ByteSet name_ends;  // dropped at both ends of a name
  ByteSet value_end;  // dropped at the end of a value
  ByteSet quotes;     // one pair of equal ones around a value is dropped
};

class LineRules {
 public:
  virtual ~LineRules() = default;

  // The view of text, a line's text (whole) or its first bytes.
  virtual LineView view(std::string_view text, bool whole) const = 0;
  // As view, as far as the line's class goes (and a header's name): all
  // that a line outside the section a write is about needs.
  virtual LineView class_view(std::string_view text, bool whole) const = 0;
  // A section or key name as a caller gave it, ready to compare with a
  // view's; a value as a caller gave it, ready to compare with a view's.
  virtual std::string_view given_name(std::string_view name) const = 0;
  virtual std::string_view given_value(std::string_view value) const = 0;

  // How header lines begin, where the rule set can tell by one byte (null
  // where it can't: every line is then looked at).
  virtual const HeaderStart* header_start() const = 0;
  // With a header_start(): whether a header whose bytes behind its mark
  // begin with bytes (as they lie, CRs among them; perhaps fewer than the
  // name) may name section (given as the rules give names). False only
  // when the bytes rule it out.
  virtual bool header_may_name(std::string_view bytes, std::string_view section) const = 0;

  // The key line that replaces a line of the key: the line with value_text
  // in place of its value, all else kept as it lies (indentation, the
  // blanks around its delimiter, quotes the rules keep out of the value),
  // the name as key gives it; a line without a delimiter gets "=".
  // None when the bytes looked at don't settle it: look at the whole line.
  virtual std::optional<ChangedLine> replaced(const LineView& view, std::string_view text,
                                              std::string_view key,
                                              std::string_view value_text) const = 0;
  // The line with value put in front of its old value, the key as the
  // caller gave it (a line without "=" gets one); as replaced.
  virtual std::optional<ChangedLine> inserted(const LineView& view, std::string_view text,
                                              std::string_view key,
                                              std::string_view value) const = 0;
  // The line with value put behind its old value; as replaced.
  virtual std::optional<ChangedLine> appended(const LineView& view, std::string_view text,
                                              std::string_view value) const = 0;
  // A comment line that comments out a key line, without its comment mark.
  virtual std::optional<ChangedLine> uncommented(const LineView& view,
                                                 std::string_view text) const = 0;
  // What a comment of a line puts in front of it (";" unless overridden).
  virtual std::string_view comment_mark() const;
  // A new key line, key and value_text as they are to be written; a new
  // header line of section ("key=value" and "[section]" unless overridden).
  virtual std::string key_line(std::string_view key, std::string_view value_text) const;
  virtual std::string header_line(std::string_view section) const;
  // Whether a new key line follows the style of the file's key lines
  // (key_line_like), so a write learns a model from the lines it passes;
  // false where key_line alone makes new key lines.
  virtual bool key_lines_follow_file() const;
  // A new key line like model, the front of a key line of the file up to
  // its value (its indentation, where that is to be copied, its name, the
  // blanks around its delimiter and the delimiter); key_line where the
  // rules make new key lines alike (unless overridden) or model is empty.
  virtual std::string key_line_like(std::string_view model, std::string_view key,
                                    std::string_view value_text) const;

  // Whether a key's value goes on over the lines that continue its key
  // line (reads join them with LF), with blank and comment lines among them
  // inside it; false where a value is its key line's alone.
  virtual bool values_span_lines() const;
  // The section whose keys every other section has where it lacks them;
  // empty where there is none.
  virtual std::string_view default_section() const;
  // Whether section names compare with their letter case (key names never
  // do); false unless overridden.
  virtual bool section_names_keep_case() const;
  // Whether a key line may have an empty name ("=value"); true unless
  // overridden.
  virtual bool key_names_may_be_empty() const;

  virtual const RunRules& runs() const = 0;
};

// The rule sets. Exact: a line's first byte decides its class, nothing is
// trimmed but the white space in front of a value. Trim: white space in
// front of a line is indentation, white space around names and values is
// dropped and so is one pair of quotes around a value, which a changed key
// line keeps around its new value. Config: files as the common Python
// configuration parser reads them (config_rules.cpp).
const LineRules& exact_line_rules();
const LineRules& trim_line_rules();
const LineRules& config_line_rules();

// --- What any rule set's view settles the same way ---

// What goes behind the delimiter of a changed key line whose old value is
// empty and which ends at its delimiter: the blanks in front of the
// delimiter, so "port =" becomes "port = 1" rather than "port =1" (nothing
// for any other line).
std::string_view mirrored_blanks(const LineView& view, std::string_view text);

// The changed line made of a whole line: what change keeps of line around
// its new text.
std::string applied_to(const ChangedLine& change, std::string_view line, const RunRules& runs);

enum class Match : std::uint8_t { no, yes, undecided };
// Whether the name of view names wanted (given as the rules give names),
// ignoring ASCII case unless the view's name compares exactly; undecided while the bytes looked at end inside a
// name that still may.
Match name_match(const LineView& view, std::string_view text, std::string_view wanted);
// Whether the value of view equals wanted (given as the rules give values),
// ignoring ASCII case; undecided while its end is not known and it still may.
Match value_match(const LineView& view, std::string_view text, std::string_view wanted);

}  // namespace quill::profile
