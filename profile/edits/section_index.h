// The lines of a section lifted out of a text, indexed by key name, so that
// a run of plain writes to it costs work in proportion to the lines they
// change rather than a rewrite of the whole section for each. The index
// answers a write only where its effect is known to stay on one line: the
// key's first line changed, or a new key line put where new ones go, in
// front of the blank lines that end the section. Each changed or new line
// is made by the rewrite engine itself, from the header and the few lines
// that decide it, so it holds the bytes the whole rewrite would give.
// Anything else (another kind of edit, rules whose entries span lines, bytes
// the index does not read as the engine does) is left to the whole rewrite.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/file_system.h"
#include "platform/text_output.h"
#include "profile/edits/edit.h"
#include "profile/pass/pass_outcome.h"
#include "profile/rules/name_rules.h"
#include "profile/text/physical_lines.h"
#include "profile/write_mode.h"

namespace quill::profile {

// The front of the first key line with a delimiter in text, a part of a text
// in memory (its lines seen as the engine sees them: CRs dropped, up to a
// NUL), as the engine keeps it of the file's first key line; empty where
// there is none.
std::string first_key_model(std::string_view text, const LineRules& rules);

class SectionIndex {
 public:
  // Whether an edit is of a kind the index may answer (a plain or quoted
  // write of a key with a one-line value), under rules whose entries are
  // one line each.
  static bool may_answer(const Edit& edit, Mode mode, NameRules rules);

  // The index of text, a section lifted out (its header first, or behind
  // blank lines) and perhaps more text behind it, which is kept as it lies; none, text left as it
  // was, where its bytes ask for the whole rewrite. Otherwise text is the
  // index's until text() gives it back.
  static std::optional<SectionIndex> build(std::string& text, NameRules rules);

  // Whether the indexed section is the one a write to section would change.
  bool holds(std::string_view section) const;

  // Makes the edit (may_answer, held) on the index; false, the index left
  // as it was, where it can't answer it exactly. outcome is the rewrite's.
  bool apply(PhysicalLines& in, const Edit& edit, Mode mode, std::string_view first_line_end,
             const platform::TextCodec* held_in, std::string_view file_key_model,
             RewriteOutcome& outcome);

  // The front of the text's first key line with a delimiter, as
  // first_key_model gives it of text().
  std::string first_key_model() const;

  // The whole text with the edits made, into text.
  void text(std::string& text) const;

 private:
  struct Line {
    std::string_view bytes;  // with its line end, if any
    bool key = false;        // a key line
    bool delimiter = false;  // which has a delimiter
    bool blank = false;      // white space alone, which a section's end holds back
    std::size_t next_alike = npos;  // the next key line whose name folds alike
  };
  // The first and the last of the key lines whose names fold alike.
  struct Alike {
    std::size_t first;
    std::size_t last;
  };

  SectionIndex(std::string& text, NameRules rules)
      : owned_(std::make_unique<std::string>(std::move(text))), rules_(rules) {}

  // The line's view, of its text without the line end.
  LineView view_of(std::string_view bytes) const;
  // Reads one line of the section into what the index knows of it, and a
  // key line's name: a line, the header of the next section, or refused
  // where its bytes are not read as the index reads them.
  enum class Read { line, header, refused };
  Read read_line(std::string_view bytes, Line& line, std::string_view& name) const;
  // The first line of the key, if any.
  std::optional<std::size_t> find(std::string_view key) const;
  // Runs the edit through the rewrite engine on text, the header and the
  // lines that decide the change; what the output holds behind its first
  // kept bytes, which it must leave as they were. None where the edit
  // fails there or changes them.
  std::optional<std::string> rewrite(PhysicalLines& in, std::string_view text, std::size_t kept,
                                     const Edit& edit, Mode mode,
                                     std::string_view first_line_end,
                                     const platform::TextCodec* held_in,
                                     std::string_view file_key_model,
                                     RewriteOutcome& outcome) const;
  // Whether made is one line of key (ending in a line end, which it may
  // lack where ends is false), read into line.
  bool made_line(std::string_view made, std::string_view key, bool ends, Line& line) const;
  // A key line at the end of those indexed so far, of name.
  void note_key(std::size_t at, std::string_view name);
  // The key lines new key lines are made like, and the first with a
  // delimiter, found again after a line gained or lost one.
  void mark_key_lines();

  // The text as it was lifted out, where the lines lie: held apart, so the
  // index can move.
  std::unique_ptr<std::string> owned_;
  NameRules rules_;
  std::string_view head_;    // the blank lines in front of the header
  std::vector<Line> lines_;  // the section's lines, its header first
  std::string_view tail_;    // the text behind the section
  std::deque<std::string> made_;  // the lines the edits made, which lines_ may show
  // The key lines by a hash of their names with ASCII letters folded, in
  // order through next_alike: the rules' own comparison picks among them.
  std::unordered_map<std::size_t, Alike> keys_;
  std::optional<std::size_t> last_with_delimiter_;  // the section's last such key line
  std::optional<std::size_t> last_without_after_;   // a key line without one behind it
  std::optional<std::size_t> first_with_delimiter_;
  std::string tail_model_;  // first_key_model of the tail
};

}  // namespace quill::profile
