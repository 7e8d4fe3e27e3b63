// The rewrite of the section a write is about, in the one streaming pass
// over the text (section_pass.h): where it stands in the input (before, in
// or past the target section), the blank lines it holds, the line it
// decides on (current_line.h), how it writes (line_output.h) and the result
// so far. It is plugged into the pass's walk (section_walk.cpp); how it
// handles a line of the section is section_rewrite.cpp; what a mode does
// to the lines it meets is its editor's, one file per family in editors/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_output.h"
#include "profile/pass/comment_forms.h"
#include "profile/pass/current_line.h"
#include "profile/pass/editor.h"
#include "profile/pass/held_blanks.h"
#include "profile/pass/held_entry.h"
#include "profile/pass/line_editor.h"
#include "profile/pass/line_output.h"
#include "profile/pass/pass_outcome.h"
#include "profile/pass/pending_key_line.h"
#include "profile/pass/section_pass.h"
#include "profile/rules/key_line_style.h"
#include "profile/rules/line_rules.h"
#include "profile/text/physical_lines.h"

namespace quill::profile {

class SectionRewrite final : public LineEditor {
  // What becomes of the lines that continue the key line last handled
  // (append: the value's last line gets the value behind it).
  enum class Following : std::uint8_t { none, keep, drop, comment, uncomment, append };
  // The lines of a pair test held until the key's value ends.
  using PairLine = HeldEntry::Line;

 public:
  // A write of section (key, value: as rewrite_text takes them) by editor,
  // names and values read under rules.
  SectionRewrite(PhysicalLines& in, platform::TextOutput& out, const Editor& editor,
                 const char* section, const char* key, const char* value, const LineRules& rules,
                 std::string_view file_key_model, CountingLine counting = {});

  RewriteOutcome run();

 private:
  // Where the editor acts on every line of the key: once the walk below a
  // changed line is over, the search for the next line of the key goes on.
  void resume();
  // Reads the current line whole where the text's first line end is still
  // to be learned, so that a new line written in front of it ends alike.
  void know_first_line_end();

 public:

  // --- The walk's steps (line_editor.h) ---

  // Before the target section, the lines up to each header that may open
  // it are copied in bulk (unless a model of the file's key lines is still
  // to be learned from them); the walk ends once the change is made.
  bool reach_line(SectionPass& pass) override;
  // Inside the target section, or while learning, a line is looked at whole.
  CurrentLine::Detail detail() const override;
  // A line whose first bytes don't settle what to do is decided whole; one
  // that not even all of it settles stays as it is.
  bool line(SectionPass& pass) override;

  // --- The editors' handlers of a line of the key (editor.h) ---

  // set, set_quoted: the key line with the new value (values.cpp).
  bool set_key_line();
  // insert: the new value in front of the old one (values.cpp).
  bool insert_key_line();
  // append: the new value behind the old one (values.cpp).
  bool append_key_line();
  // comment_key: the line and the lines that continue it become comments
  // (comments.cpp).
  bool comment_key_line();
  // delete_key: the line and the lines that continue it go (deletes.cpp).
  bool delete_key_line();
  // The pair editors: the line's value against the caller's (pairs.cpp).
  bool pair_test();
  // The editors that change no key line: the line as it lies.
  bool leave_key_line();

 private:
  // Copies the lines in front of the next header that may name the
  // section; false at the end of the input.
  bool copy_to_candidate(const HeaderStart& start);

  // Handles the current line. False, having done nothing, when the bytes
  // shown don't settle what to do.
  bool decide();

  // A line before the target section: copied, and a header that names the
  // section opens it.
  bool line_outside();

  // A comment line: copied, unless an uncomment mode finds it comments out
  // a key line of the key.
  bool comment_line();

  // Whether text behind a comment's mark is a key line of the key (and, in
  // the pair mode, with an equal value): the form a comment of it leaves.
  Match comments_out_key(const LineView& v, std::string_view text) const;

  // A key line, or a line like it; the lines below it that continue it
  // belong to it.
  bool content_line();

  // A line of the key, handled by the editor.
  bool line_of_key();
  // A changed key line (none where the bytes looked at don't settle it)
  // written in place of the line, or held with the pieces of a value that
  // holds LF; then the change is made, and following says what becomes of
  // the lines that continued the key line.
  bool write_change(const std::optional<ChangedLine>& change, bool old_value_behind,
                    Following following);

  // --- Values that span lines ---

  // A changed key line of a value holding LF, held back until the lines
  // below show how the lines that continue it are indented: the line, and
  // the pieces that go on lines of their own behind it. Insert puts the
  // old value of the key line behind the last piece.
  // old_value_behind: the old value of the key line goes behind the last
  // piece (an insert).
  void hold_changed_line(const ChangedLine& change, bool old_value_behind);

  // Writes the pending key line and the lines of its pieces;
  // value_goes_on: old lines of the value follow.
  void write_pending(bool value_goes_on);

  // Holds a blank or comment line that may lie inside a value, as it lies;
  // false (the outcome incomplete) when too much is held.
  bool hold_as_it_lies();

  // Settles the class of a line below a key line whose value may go on,
  // and whether it continues the key.
  void settle_below_key();

  // Whether the line shown may lie inside a value without being a piece.
  bool inside_value_without_piece() const;

  // Insert of a value holding LF: the changed key line and its new pieces
  // go in front of the old lines of the value, indented like them. A step
  // of the walk below the key line: false once the pending line is written.
  bool write_pending_before_value();

  // Append where values span lines: the value goes behind the value's last
  // line, the key line or its last continuation, which is held until the
  // line below shows it is the last.
  bool append_to_key_line();

  // A step of the walk below the appended key line: the line held is
  // written as it lay where this one continues the value; false once the
  // value's last line is known and written with the value behind it.
  bool append_behind_value();
  // The value's last line has been reached: it gets the value behind it.
  void end_append();

  std::string quoted_value() const;

  // --- Pair tests where values span lines ---

  // The key line of a pair test, taken and held with the lines below it
  // until the value ends, so the whole value is compared: a key whose
  // first line alone matches but whose value goes on is no pair of it.
  // (For uncomment_pair the key line is a comment, and so are the lines of
  // its value: their text behind the mark is read.)
  void start_pair();

  // The text of a line of a held value, behind the comment mark of a
  // commented-out one.
  static std::string_view key_text(const LineView& v, std::string_view text);

  // Whether a key line made again (its view) stands as a key line where it
  // is: where values span lines, not one that would go on the value of a
  // key line above it, which would change that key's value.
  bool stands_as_key(const LineView& made) const;

  // Whether a comment line (v; commented: the text behind its mark, behind:
  // that text from behind_mark) comments out a line that continues the key
  // being taken back: the line would go on the key's value, and the mark
  // stands in front of its indentation.
  bool comments_out_continuation(const LineView& v, std::string_view commented,
                                 const LineView& behind) const;

  // A line the held value may go on over: a blank line, a comment, or a
  // line that continues the key (for uncomment_pair: a blank line, or a
  // comment that is no commented-out key line of its own).
  bool goes_on_pair(const LineView& v) const;

  // Whether a comment line below a commented-out key line comments out a
  // key line of its own, where values span lines (behind: the text behind
  // its mark, from behind_mark): a key line that would be no deeper than
  // the key. A comment that would be deeper lies inside the value, as one
  // that holds no key line does.
  bool comments_out_own_key(const LineView& behind) const;

  // A line below the key line while its value may go on.
  bool hold_pair_line();

  void keep_pair_line(HeldEntry::Role role);

  // The held lines, written as the pair test and the mode say.
  void resolve_pair();

  // A write of the key whose old value is held: the held lines as they lie
  // where the value is the same, else the changed key line and the new
  // value's lines, indented like the old first continuation line; the blank
  // and comment lines behind the old value stay.
  void resolve_rewrite();

  // An uncomment_pair whose commented-out value is held: where it equals
  // the caller's, the key line and the lines of its value lose their marks.
  void resolve_uncomment();

  void write_as_it_lies(const PairLine& line);

  // A value as a read gives it back once written.
  std::string as_read(std::string_view value) const;

  // A line whose value passed the pair test: kept (the pair is there),
  // dropped or commented out, by the mode.
  void pair_matched();

  // Consumes the current line, comparing its value (the white space in
  // front of it and CRs aside, up to a NUL) with the caller's as it is
  // read; then writes the line again from the input as the mode says.
  void pair_test_streamed();

  // --- Lines that continue a key line ---

  // The change of a key line is made: what follows it is copied, once the
  // lines that continue it have been handled as following says.
  void finish(Following following);

  // Whether a line below the key line (or its continuations) goes on its
  // value: the rules say it may, and it is indented deeper than the key
  // line. (An indented key line, as the trim rules read one, is continued
  // only by lines indented deeper: the lines of a list that each hold an
  // "=" are key lines of their own, and the lines between them are not
  // theirs.)
  bool continues_key(const LineView& v) const { return EntryGrouping::continues(v, key_indent_); }

  // A line that continues the key line above it, handled as that line was.
  void continuation_line();

  // Drops the lines that continue the key line just changed or dropped;
  // the first line that does not is left to be copied.
  // Where values span lines, the blank and comment lines between them go
  // too; those behind the last stay. A key line held back with new pieces
  // of its value is written in their place. A step of the walk below the
  // key line: false once the line shown continues it no more.
  bool drop_continuation();
  // The continuations are behind: the held lines are written.
  void end_drop();

  // --- The walk below the changed key line ---

  // What the walk does below the key line changed, once the change is made.
  enum class Tail : std::uint8_t { none, drop, append, pending };
  Tail tail_for() const;
  // One line of that walk; false once it is over.
  bool tail_line();
  // The text ended in that walk, or before it began.
  void end_tail();

  // --- Blank lines ---

  bool all_white(std::string_view bytes) const;

  // A blank line: held while it is white space alone; otherwise (text
  // behind the white space, perhaps behind a NUL) written in its place
  // behind the held lines, or dropped with a deleted section.
  void blank_line();

  void line_in_place();

  void write_held();

  // --- Results and the end ---

  void add_to_result(std::size_t n);

  // A new key line, like the section's last key line above it, else like
  // the file's first; a value holding LF goes on lines of its own behind it.
  // indent: white space put in front of it.
  void write_key_line(std::string_view indent = {});

  std::string new_key_line(std::string_view value_text);

  bool learning() const { return style_.learning(); }

  // What the rules' grouping of lines into entries says (entry_grouping.h).
  bool value_may_go_on(const LineView& key_line) const {
    return entries_.value_may_go_on(key_line);
  }
  bool lies_inside(LineKind kind) const { return entries_.may_lie_inside(kind); }

  void end_of_input();

  PhysicalLines& in_;
  const Editor& editor_;
  const LineRules& rules_;
  const std::string_view section_;
  const std::string_view key_;
  const std::string_view value_;  // as it is written
  // As a line's value, or where values span lines a whole value, is
  // compared with it.
  const std::string wanted_value_;
  const EntryGrouping& entries_;  // which lines make one entry
  const CommentForms forms_;      // how comments take lines in and give them back
  const bool multi_line_;         // the value holds LF: its pieces go on lines of their own
  const std::string written_;     // the value as a new or changed line holds it
  const std::vector<std::string_view> pieces_;  // written_ between its LFs
  KeyLineStyle style_;                          // how new key lines are made
  PendingKeyLine pending_;  // a changed key line held with the pieces of its value
  HeldEntry pair_;          // an entry held until its value ends
  SectionPass pass_;
  CurrentLine& line_;  // the pass's
  LineOutput out_;
  HeldBlanks& held_;  // the pass's
  bool in_target_ = false;
  CountingLine counting_;  // what passes as it lies before the line that counts
  // The editor acts on every line of the key, in every part of the section.
  const bool every_line_;
  // The last line of the target section was a key line, or a line that
  // continues one.
  bool below_key_ = false;
  std::size_t key_indent_ = 0;  // that key line's depth, as the rules count it
  Following following_ = Following::none;
  bool finished_ = false;  // the change is made or the target section has ended
  Tail tail_ = Tail::none;
  bool tail_started_ = false;  // the walk below the changed key line began
  bool tail_over_ = false;     // and is over
  RewriteOutcome outcome_;
};

}  // namespace quill::profile
