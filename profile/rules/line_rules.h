// How the text of a profile line is read, as one interface that each rule
// set implements in a file of its own (exact_rules.cpp, trim_rules.cpp,
// config_rules.cpp): a rule set looks at a line's text, or its first bytes,
// and says what the line is (a LineView); it says how a changed key line
// and a new entry are made, which lines make one entry (entry_grouping.h),
// how section names compare and which section fills in another's keys;
// and it describes as sets of bytes how names and values that arrive in
// runs are read, for text longer than one look. The engine, the readers
// and the header scans ask these and know no rule set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "profile/rules/entry_grouping.h"
#include "profile/rules/line_view.h"
#include "profile/text/byte_set.h"

namespace quill::profile {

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

// Why a value cannot be written as given: what the rules would make of it.
struct ValueFlaw {
  enum class Reason : std::uint8_t {
    none,
    carriage_return,       // a CR would end the line
    line_feed,             // an LF would end the line
    nul,                   // a NUL would end the text
    comment_line,          // a line of it would read as a comment (byte: its mark)
  };
  Reason reason = Reason::none;
  char byte = '\0';
  explicit operator bool() const { return reason != Reason::none; }
};

// Which line of a key that a section holds more than once a read gives and
// a write changes.
enum class RepeatedKey : std::uint8_t { first, last };
// How a section whose name heads more than one part of the file is read:
// as its first part, or as its last, which replaces the earlier ones whole.
enum class RepeatedSection : std::uint8_t { first_counts, last_replaces };

// Why a key name cannot be written as given where the rules' reader would
// refuse the file or read another name: a byte it holds, or the whole name
// a word the reader takes for a constant.
struct KeyFlaw {
  enum class Reason : std::uint8_t { none, byte, reserved_word };
  Reason reason = Reason::none;
  char byte = '\0';
  explicit operator bool() const { return reason != Reason::none; }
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
  // A byte of these ends a value and begins a comment, except inside a
  // quote that opens the value and runs to the line's last such quote.
  ByteSet comment = {};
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
  // A value as a caller gave it, as a write compares it with the whole
  // value of an entry (a value that goes on over lines, as a read gives it
  // back once written).
  std::string value_as_compared(std::string_view value) const;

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
  // A new key line like model, the front of a key line of the file up to
  // its value (its indentation, where that is to be copied, its name, the
  // blanks around its delimiter and the delimiter); key_line where the
  // rules make new key lines alike (unless overridden) or model is empty.
  virtual std::string key_line_like(std::string_view model, std::string_view key,
                                    std::string_view value_text) const;

  // The lines a new entry of key is written as where no line of the file
  // is its model (a missing file's), value_text as it is to be written: a
  // value given with LF in it goes on over lines where the entries let it.
  std::string new_entry_lines(std::string_view key, std::string_view value_text) const;

  // Why value, as a caller gave it, cannot be written so that a read gives
  // it back; no flaw where it can. A CR, an LF or a NUL anywhere unless
  // overridden (values laid out over lines take LFs).
  virtual ValueFlaw value_flaw(std::string_view value) const;

  // A value as a key line holds it so that a read gives value back (as it
  // is, unless overridden).
  virtual std::string written_value(std::string_view value) const;

  // Which lines make one entry (one-line values unless overridden).
  virtual const EntryGrouping& entries() const;
  // Which line of a repeated key counts (the first unless overridden).
  virtual RepeatedKey counting_line() const;
  // Which part of a repeated section counts (the first unless overridden).
  virtual RepeatedSection repeated_sections() const;
  // Where a later line of a key counts: whether a listing of the section
  // shows every line of the key name (as the elements of an array, each of
  // which counts) rather than the key once, at the place it first stands,
  // with the value of the line that counts. The key once unless overridden.
  virtual bool every_line_listed(std::string_view name) const;
  // Whether section (given as the rules give names) is the one the key
  // lines in front of the file's first header form: none is, unless
  // overridden.
  virtual bool keys_in_front_of_headers(std::string_view section) const;
  // The section that gives section the keys it lacks (a read of a key the
  // section lacks gives that section's, and its keys follow the section's
  // own in a list); empty where none does (section given as the rules give
  // names). None unless overridden.
  virtual std::string_view fallback_for(std::string_view section) const;
  // The key by which two section names (as the rules give them) name one
  // section: equal keys, one section. Letter case is folded unless
  // overridden.
  virtual std::string section_key(std::string_view name) const;
  // Why a key name, as a caller gave it, cannot be written (beyond what
  // every rule set refuses: line ends, a delimiter, a line of another
  // class); none unless overridden.
  virtual KeyFlaw key_flaw(std::string_view name) const;
  // The key by which two key names (as the rules give them) name one key:
  // equal keys, one key. Letter case is folded unless overridden.
  virtual std::string key_name_key(std::string_view name) const;
  // Whether a caller's key name (given as the rules give names) can be
  // written as a key line that a read finds again: any name, the empty one
  // included, unless overridden.
  virtual bool writable_key_name(std::string_view name) const;

  virtual const RunRules& runs() const = 0;

 protected:
  // Whether a new key line takes the style of the file's key lines
  // (key_line_like), so a write learns a model from the lines it passes;
  // false where key_line alone makes new key lines. Asked only by the
  // style of new key lines, which learns that model.
  friend class KeyLineStyle;
  virtual bool key_lines_follow_file() const;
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
// Php: files as PHP's ini reader reads them with its raw scanner
// (php_rules.cpp).
const LineRules& php_line_rules();

// --- What any rule set's view settles the same way ---

// What goes behind the delimiter of a changed key line whose old value is
// empty and which ends at its delimiter: the blanks in front of the
// delimiter, so "port =" becomes "port = 1" rather than "port =1" (nothing
// for any other line).
std::string_view mirrored_blanks(const LineView& view, std::string_view text);

// The changed line made of a whole line: what change keeps of line around
// its new text.
std::string applied_to(const ChangedLine& change, std::string_view line, const RunRules& runs);

// Whether the name of view names wanted (given as the rules give names),
// ignoring ASCII case unless the view's name compares exactly; undecided while the bytes looked at end inside a
// name that still may.
Match name_match(const LineView& view, std::string_view text, std::string_view wanted);
// Whether the value of view equals wanted (given as the rules give values),
// ignoring ASCII case; undecided while its end is not known and it still may.
Match value_match(const LineView& view, std::string_view text, std::string_view wanted);

}  // namespace quill::profile
