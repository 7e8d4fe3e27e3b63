#include "profile/pass/rewrite.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "profile/pass/current_line.h"
#include "profile/pass/held_blanks.h"
#include "profile/pass/line_output.h"
#include "profile/rules/key_line_style.h"
#include "profile/rules/line_rules.h"
#include "profile/pass/rename.h"
#include "profile/pass/section_pass.h"
#include "profile/text/text_conventions.h"
#include "profile/rules/value_pieces.h"

namespace quill::profile {

namespace {

using platform::TextOutput;

// One run of the engine: what it is asked to do, where it stands in the
// input (before, in or past the target section), the blank lines it holds
// and the result so far. The line being decided on is the CurrentLine's.
class Rewrite {
  // What becomes of the lines that continue the key line last handled
  // (append: the value's last line gets the value behind it).
  enum class Following : std::uint8_t { none, keep, drop, comment, uncomment, append };
  // The lines of a pair test held until the key's value ends.
  struct PairLine {
    enum class Role : std::uint8_t {
      key,      // the key line
      value,    // a line that continues it
      between,  // a blank or comment line below them, inside the value if more of it follows
      inside,   // such a line with more of the value below it
    };
    Role role;
    std::string bytes;
    std::string end;
    std::string text;  // as the rules read it
  };

 public:
  Rewrite(PhysicalLines& in, TextOutput& out, Mode mode, const char* section, const char* key,
          const char* value, const LineRules& rules, std::string_view file_key_model)
      : in_(in),
        mode_(mode),
        rules_(rules),
        section_(rules.given_name(section)),
        key_(rules.given_name(key ? key : "")),
        value_(value ? value : ""),
        wanted_value_(rules.value_as_compared(value_)),
        entries_(rules.entries()),
        multi_line_(values_go_on() && value_.find('\n') != std::string_view::npos),
        written_(mode == mode_quoted ? quoted_value() : std::string(value_)),
        pieces_(value_pieces(written_)),
        style_(rules, file_key_model),
        pass_(in, out),
        line_(in, rules, std::max(LineReader::rewrite_look,
                                  section_.size() + key_.size() + value_.size() + 64)),
        out_(in, out, line_, rules.runs()),
        held_(in) {
    // The uncomment modes count the lines they change, from none.
    if (is_uncomment_mode(mode))
      outcome_.result_count = 0;
    else
      outcome_.result_count = value ? saturated_count(value_.size()) : 1;
  }

  RewriteOutcome run() {
    // Where headers are known by a mark, the lines before the target
    // section are copied in bulk up to each header that may be it.
    const HeaderStart* start = rules_.header_start();
    while (!finished_) {
      // While a model of the file's key lines is to be learned, each line
      // before the section is looked at.
      if (!in_target_ && start && !learning() && !copy_to_candidate(*start)) break;
      using Detail = CurrentLine::Detail;
      if (!line_.next(in_target_ || learning() ? Detail::all : Detail::class_only)) break;
      // A line whose first bytes don't settle what to do is decided whole;
      // one that not even all of it settles stays as it is.
      if (!decide()) {
        if (!line_.whole()) line_.take_whole();
        if (!decide()) out_.copy_line();
      }
      if (!outcome_.complete) return outcome_;
    }
    if (pair_.collecting) resolve_pair();
    if (finished_) {
      if (following_ == Following::drop)
        drop_continuations();
      else if (following_ == Following::append)
        append_behind_value();
      else if (pending_.held)
        write_pending_before_value();
      if (outcome_.complete) pass_.copy_rest();
    }
    else
      end_of_input();
    pass_.end_text();
    return outcome_;
  }

 private:
  // Copies the lines in front of the next header that may name the
  // section; false at the end of the input.
  bool copy_to_candidate(const HeaderStart& start) {
    bool found = pass_.copy_to_header(start, [&](std::string_view bytes) {
      return rules_.header_may_name(bytes, section_);
    });
    // A last line without a line end gets one before a new section.
    if (!found && pass_.ended_open_line()) out_.set_open_line(true);
    return found;
  }

  // Handles the current line. False, having done nothing, when the bytes
  // shown don't settle what to do.
  bool decide() {
    const LineView& v = line_.view();
    if (!v.class_known) return false;
    if (!in_target_) return line_outside();
    if (pair_.collecting) {
      if (!v.continues_known) return false;
      if (pair_.uncomment && v.kind == LineKind::comment && !line_.whole()) return false;
      if (goes_on_pair(v)) return hold_pair_line();
      // The value has ended: the pair test is decided, and this line is
      // handled as it would have been.
      pair_.captures_next = pair_.uncomment && v.kind != LineKind::header && continues_key(v);
      resolve_pair();
      if (!outcome_.complete) return true;
      if (finished_) {
        // A line taken into memory is no longer in the input: copied here.
        if (line_.taken()) out_.copy_line();
        return true;
      }
    }
    if (v.kind == LineKind::comment) {
      bool done = comment_line();
      // Where values span lines, a comment line does not end one.
      if (done && following_ != Following::uncomment && !lines_inside()) below_key_ = false;
      return done;
    }
    if (mode_ == mode_blind) {
      // Where values span lines, blank lines at the head of the section are
      // passed as comments are: a line indented deeper below them would go
      // on the new key's value.
      if (lines_inside() && v.kind == LineKind::blank) {
        blank_line();
        return true;
      }
      // The key line at the head of the section, in front of any line but
      // the comments that open it; where values span lines, as deep as the
      // line it stands in front of, which would otherwise go on its value.
      if (values_go_on() && !v.continues_known) return false;
      write_key_line(values_go_on() && v.continues ? line_.text().substr(0, v.indent) : "");
      write_held();
      out_.copy_line();
      finished_ = true;
      return true;
    }
    if (below_key_) {
      if (!v.continues_known) return false;
      if (continues_key(v)) {
        continuation_line();
        return true;
      }
    }
    // Nor does a blank line: the lines below it may still go on the value.
    if (lines_inside() && v.kind == LineKind::blank) {
      blank_line();
      return true;
    }
    below_key_ = false;
    following_ = Following::none;
    switch (v.kind) {
      case LineKind::blank:
        blank_line();
        return true;
      case LineKind::continuation:
        line_in_place();
        return true;
      case LineKind::header:
        // The target section ends here.
        finished_ = true;
        if (is_adding_mode(mode_)) write_key_line();
        write_held();
        out_.copy_line();
        return true;
      default:
        return content_line();
    }
  }

  // A line before the target section: copied, and a header that names the
  // section opens it.
  bool line_outside() {
    const LineView& v = line_.view();
    if (learning() && v.kind == LineKind::key) {
      if (v.delimiter_at == npos && !line_.whole()) return false;
      style_.saw_file_line(v, line_.text());
    }
    if (v.kind == LineKind::header) {
      Match names = name_match(v, line_.text(), section_);
      if (names == Match::undecided) return false;
      in_target_ = names == Match::yes;
    }
    if (in_target_ && mode_ == mode_delete_section)
      out_.skip_line();
    else
      out_.copy_line();
    return true;
  }

  // A comment line: copied, unless an uncomment mode finds it comments out
  // a key line of the key.
  bool comment_line() {
    if (is_uncomment_mode(mode_)) {
      const LineView& v = line_.view();
      std::string_view commented = line_.text().substr(v.marker_end);
      const LineView behind = behind_mark(v, commented, line_.whole());
      const bool below_uncommented = following_ == Following::uncomment && below_key_;
      if (below_uncommented) {
        // A commented-out line that went on the value of the line made a
        // key line again loses its mark with it, whatever it names.
        if (!behind.continues_known) return false;
        if (comments_out_continuation(v, commented, behind)) {
          std::optional<ChangedLine> change = rules_.uncommented(v, line_.text());
          if (!change) return false;
          write_held();
          out_.write_changed(*change);
          return true;
        }
      }
      Match comments_out = comments_out_key(behind, commented);
      if (comments_out == Match::undecided) return false;
      std::optional<ChangedLine> change;
      std::size_t made_depth = behind.depth;
      if (comments_out == Match::yes) {
        change = key_line_again(v, line_.text());
        if (!change) return false;
        LineView made = view_of_change(*change, line_.text());
        made_depth = made.depth;
        if (!stands_as_key(made)) comments_out = Match::no;
      }
      // Where values span lines the key line and the lines of its value are
      // held until the value ends: only then is it known whether the line
      // behind them would go on it.
      if (comments_out == Match::yes && values_go_on()) {
        write_held();
        start_pair();
        pair_.uncomment = true;
        key_indent_ = made_depth;
        return true;
      }
      if (comments_out == Match::yes) {
        // The line becomes a key line again, so it takes its place after the
        // blank lines held before it, as any key line does.
        write_held();
        out_.write_changed(*change);
        add_to_result(1);
        following_ = Following::uncomment;
        below_key_ = true;
        key_indent_ = made_depth;
        return true;
      }
      // Inside a value that spans lines a comment is left as it is, and the
      // value goes on below it; a commented-out key line of its own ends
      // what is taken back.
      if (below_uncommented && lines_inside() && !comments_out_own_key(behind)) {
        write_held();
        out_.copy_line();
        return true;
      }
    }
    // A comment inside a value that spans lines leaves what becomes of the
    // value's lines as it was.
    if (!lines_inside() || following_ == Following::uncomment) following_ = Following::none;
    write_held();
    out_.copy_line();
    return true;
  }

  // Whether text behind a comment's mark is a key line of the key (and, in
  // the pair mode, with an equal value): the form a comment of it leaves.
  Match comments_out_key(const LineView& v, std::string_view text) const {
    if (v.kind != LineKind::key) return Match::no;
    Match name = name_match(v, text, key_);
    if (name != Match::yes) return name;
    if (v.delimiter_at == npos) return Match::no;
    // Where values span lines the whole value is compared, once its lines
    // have been seen.
    if (mode_ != mode_uncomment_pair || values_go_on()) return Match::yes;
    return value_match(v, text, wanted_value_);
  }

  // A key line, or a line like it; the lines below it that continue it
  // belong to it.
  bool content_line() {
    const LineView& v = line_.view();
    // Where values span lines, a line without a delimiter holds no value
    // for lines to continue.
    below_key_ = v.kind == LineKind::key && (!needs_delimiter() || v.delimiter_at != npos);
    key_indent_ = v.depth;
    if (v.kind == LineKind::key) style_.saw_section_line(v, line_.text());
    if (mode_ == mode_delete_section) {
      write_held();
      out_.skip_line();
      return true;
    }
    // Where values span lines, a line without a delimiter is no key line:
    // it stays as it is, as reads pass it over.
    if (needs_delimiter() && v.delimiter_at == npos) {
      if (!line_.whole()) return false;
      write_held();
      out_.copy_line();
      return true;
    }
    Match names = name_match(v, line_.text(), key_);
    if (names == Match::undecided) return false;
    if (names == Match::no) {
      write_held();
      out_.copy_line();
      return true;
    }
    return line_of_key();
  }

  // A line of the key, handled by the mode.
  bool line_of_key() {
    const LineView& v = line_.view();
    std::string_view text = line_.text();
    std::optional<ChangedLine> change;
    switch (mode_) {
      case mode_plain:
      case mode_quoted:
        if (values_go_on()) {
          // The old value is read whole first: a write of the value the key
          // has changes no byte.
          write_held();
          start_pair();
          pair_.rewrite = true;
          return true;
        }
        change = rules_.replaced(v, text, key_, multi_line_ ? pieces_.front() : written_);
        break;
      case mode_insert:
        if (multi_line_)
          change = rules_.replaced(v, text, key_, pieces_.front());
        else
          change = rules_.inserted(v, text, key_, value_);
        break;
      case mode_append:
        if (values_go_on()) return append_to_key_line();
        change = rules_.appended(v, text, value_);
        break;
      case mode_comment_key:
        write_held();
        if (commented_behind_blank(v, text))
          out_.write_changed(ChangedLine{1, std::string(rules_.comment_mark()), 1, false});
        else
          out_.write_commented(rules_.comment_mark());
        add_to_result(1);
        following_ = Following::comment;
        return true;
      case mode_delete_key:
        write_held();
        out_.skip_line();
        finish(Following::drop);
        return true;
      case mode_pair:
      case mode_delete_pair:
      case mode_comment_pair:
        return pair_test();
      default:
        write_held();
        out_.copy_line();
        return true;
    }
    if (!change) return false;
    write_held();
    if (mode_ == mode_quoted) add_to_result(2);
    if (multi_line_)
      hold_changed_line(*change);
    else
      out_.write_changed(*change);
    // A new value stands alone; one put in front of or behind the old
    // value keeps the lines that continue it.
    finish(mode_plain == mode_ || mode_quoted == mode_ ? Following::drop : Following::keep);
    return true;
  }

  // --- Values that span lines ---

  // A changed key line of a value holding LF, held back until the lines
  // below show how the lines that continue it are indented: the line, and
  // the pieces that go on lines of their own behind it. Insert puts the
  // old value of the key line behind the last piece.
  void hold_changed_line(const ChangedLine& change) {
    std::string line = applied_to(change, line_.text(), rules_.runs());
    pending_.tail.assign(pieces_.begin() + 1, pieces_.end());
    if (mode_ == mode_insert) {
      // The old value goes on the line of the last piece: where that piece
      // holds no text and the old value begins with a comment mark, the
      // line would read as a comment. The write is refused.
      std::string& last = pending_.tail.back();
      last += line_.view().value.of(line_.text());
      LineView joined = rules_.view(last, true);
      if (joined.kind == LineKind::comment) {
        outcome_.comment_begun = last[joined.marker_end - 1];
        outcome_.complete = false;
      }
    }
    hold_pending(std::move(line), !piece_has_text(pieces_.front()));
    out_.skip_line();
  }

  // The line held as the pending one; a key line whose value begins on the
  // next line (value_below) ends at its delimiter.
  void hold_pending(std::string line, bool value_below) {
    if (value_below && !pending_.tail.empty()) line.resize(without_trailing_blanks(line).size());
    pending_.key_indent = line.substr(0, rules_.view(line, true).depth);
    pending_.line = std::move(line);
    pending_.held = true;
  }


  // Learns how the lines that continue the key are indented from the first.
  void learn_indent(std::string_view text) {
    if (!pending_.indent) pending_.indent = std::string(text.substr(0, rules_.view(text, true).depth));
  }

  // Writes the pending line and the lines of the pieces behind it, indented
  // like the key's first old continuation (four blanks deeper than the key
  // line where it has none); value_goes_on: old lines of the value follow.
  void write_pending(bool value_goes_on) {
    if (!pending_.held) return;
    pending_.held = false;
    std::string indent = pending_.indent ? *pending_.indent : pending_.key_indent + "    ";
    std::string text = std::move(pending_.line);
    text += continuation_lines_of(pending_.tail, indent, value_goes_on);
    out_.write_new_line(text);
  }

  static std::string continuation_lines_of(const std::vector<std::string>& tail,
                                           std::string_view indent, bool value_goes_on) {
    std::vector<std::string_view> pieces(tail.begin(), tail.end());
    return continuation_lines(pieces, 0, indent, value_goes_on);
  }

  // Holds a blank or comment line that may lie inside a value, as it lies;
  // false (the outcome incomplete) when too much is held.
  bool hold_as_it_lies() {
    held_.begin_line();
    if (line_.taken())
      held_.keep(line_.raw());
    else
      in_.consume_line([&](std::string_view piece) { held_.keep(piece); });
    held_.keep(in_.line_end());
    if (held_.overflowed()) {
      outcome_.complete = false;
      return false;
    }
    held_.hold_line();
    return true;
  }

  // Shows the next line below a key line whose value may go on, its class
  // and whether it continues the key settled; false at the end.
  bool next_below_key() {
    if (!line_.next(CurrentLine::Detail::all)) return false;
    const LineView& v = line_.view();
    if ((!v.continues_known || !v.class_known) && !line_.whole()) line_.take_whole();
    return true;
  }

  // Whether the line shown may lie inside a value without being a piece.
  bool inside_value_without_piece() const {
    LineKind kind = line_.view().kind;
    return lines_inside() && (kind == LineKind::blank || kind == LineKind::comment);
  }

  // Insert of a value holding LF: the changed key line and its new pieces
  // go in front of the old lines of the value, indented like them.
  void write_pending_before_value() {
    while (next_below_key()) {
      if (inside_value_without_piece()) {
        if (!hold_as_it_lies()) return;
        continue;
      }
      bool goes_on = continues_key(line_.view());
      if (goes_on) learn_indent(line_.text());
      write_pending(goes_on);
      write_held();
      if (line_.taken()) out_.copy_line();
      return;
    }
    write_pending(false);
    write_held();
  }

  // Append where values span lines: the value goes behind the value's last
  // line, the key line or its last continuation, which is held until the
  // line below shows it is the last.
  bool append_to_key_line() {
    if (!line_.taken()) line_.take_whole();
    std::optional<ChangedLine> change = rules_.appended(line_.view(), line_.text(), pieces_.front());
    if (!change) return false;
    write_held();
    pending_.tail.assign(pieces_.begin() + 1, pieces_.end());
    pending_.original = std::string(line_.raw()) + std::string(in_.line_end());
    hold_pending(applied_to(*change, line_.text(), rules_.runs()), false);
    finish(Following::append);
    return true;
  }

  void append_behind_value() {
    const ByteSet& value_end = rules_.runs().value_end;
    while (next_below_key()) {
      if (inside_value_without_piece()) {
        if (!hold_as_it_lies()) return;
        continue;
      }
      std::string_view text = line_.text();
      if (!continues_key(line_.view())) break;
      learn_indent(text);
      if (!line_.taken()) line_.take_whole();
      text = line_.text();
      // The line held is not the value's last: it stays as it lay.
      out_.settle();
      out_.out().write_raw(pending_.original);
      write_held();
      pending_.original = std::string(line_.raw()) + std::string(in_.line_end());
      std::size_t end = text.size();
      while (end > 0 && value_end.has(text[end - 1])) --end;
      std::string line(text.substr(0, end));
      line += pieces_.front();
      line += text.substr(end);
      pending_.line = std::move(line);
    }
    write_pending(false);
    write_held();
    // A line taken into memory is no longer in the input: copied here.
    if (line_.taken()) out_.copy_line();
  }

  std::string quoted_value() const {
    std::string quoted = "\"";
    quoted += value_;
    quoted += '"';
    return quoted;
  }

  // A line of the key in a pair mode: its value against the caller's.
  bool pair_test() {
    const LineView& v = line_.view();
    if (v.delimiter_at == npos) {
      // No value: the search goes on.
      write_held();
      out_.copy_line();
      return true;
    }
    if (values_go_on()) {
      write_held();
      start_pair();
      return true;
    }
    Match equal = value_match(v, line_.text(), wanted_value_);
    if (equal == Match::undecided) {
      // A value that runs to the line's end is compared as it is read,
      // and the line then written again from where it lies.
      if (!v.value_runs_to_end || !in_.seekable()) return false;
      write_held();
      pair_test_streamed();
      return true;
    }
    write_held();
    if (equal == Match::yes)
      pair_matched();
    else
      out_.copy_line();
    return true;
  }

  // --- Pair tests where values span lines ---

  // The key line of a pair test, taken and held with the lines below it
  // until the value ends, so the whole value is compared: a key whose
  // first line alone matches but whose value goes on is no pair of it.
  // (For uncomment_pair the key line is a comment, and so are the lines of
  // its value: their text behind the mark is read.)
  void start_pair() {
    if (!line_.taken()) line_.take_whole();
    pair_ = {};
    pair_.collecting = true;
    std::string_view text = key_text(line_.view(), line_.text());
    LineView v = line_.view().kind == LineKind::comment ? behind_mark(line_.view(), text, true)
                                                        : rules_.view(text, true);
    pair_.value = v.value.of(text);
    below_key_ = true;
    key_indent_ = v.depth;
    keep_pair_line(PairLine::Role::key);
  }

  // The text of a line of a held value, behind the comment mark of a
  // commented-out one.
  static std::string_view key_text(const LineView& v, std::string_view text) {
    return v.kind == LineKind::comment ? text.substr(v.marker_end) : text;
  }

  // The text behind a comment line's mark (v: the comment line's view), as
  // deep as the line it would be without the mark: the comment's own
  // indentation and the text's together.
  LineView behind_mark(const LineView& v, std::string_view commented, bool whole) const {
    LineView behind = rules_.view(commented, whole);
    behind.depth += v.depth;
    return behind;
  }

  // Whether text behind a comment's mark, indented depth deep, is marked as
  // a line that continues a value: the mark stands in front of its
  // indentation (white space other than the one blank that sets a
  // comment's words off).
  static bool marks_continuation(std::string_view commented, std::size_t depth) {
    return depth > 0 && !sets_words_apart(commented, depth);
  }

  // Whether text behind a comment's mark, indented depth deep, begins with
  // the one blank alone that sets a comment's words off ("# port = 1").
  static bool sets_words_apart(std::string_view commented, std::size_t depth) {
    return depth == 1 && commented.starts_with(' ');
  }

  // The key line a commented-out key line (v: the comment's view, text its
  // text) becomes again, as a change of the whole line; none where the
  // bytes looked at don't settle it. Where values span lines indentation
  // would make the line go on a value, so the one blank that sets a
  // comment's words apart goes with the mark.
  std::optional<ChangedLine> key_line_again(const LineView& v, std::string_view text) const {
    std::optional<ChangedLine> change = rules_.uncommented(v, text);
    std::string_view commented = text.substr(v.marker_end);
    if (!change || !indentation_joins() || !sets_words_apart(commented, rules_.view(commented, true).depth))
      return change;
    std::string closer(text.substr(0, v.marker_end));
    closer += commented.substr(1);
    change = rules_.uncommented(rules_.view(closer, true), closer);
    if (!change) return change;
    return ChangedLine{0, applied_to(*change, closer, rules_.runs()), npos, false};
  }

  // The view of the line a change makes of text.
  LineView view_of_change(const ChangedLine& change, std::string_view text) const {
    return rules_.view(applied_to(change, text, rules_.runs()), true);
  }

  // Whether a key line made again (its view) stands as a key line where it
  // is: where values span lines, not one that would go on the value of a
  // key line above it, which would change that key's value.
  bool stands_as_key(const LineView& made) const {
    return !values_go_on() || !below_key_ || !continues_key(made);
  }

  // Whether a comment line (v; commented: the text behind its mark, behind:
  // that text from behind_mark) comments out a line that continues the key
  // being taken back: the line would go on the key's value, and the mark
  // stands in front of its indentation.
  bool comments_out_continuation(const LineView& v, std::string_view commented,
                                 const LineView& behind) const {
    // Where values span lines, a comment whose mark is indented deeper than
    // the key line lies inside the value as a comment, whatever it holds.
    if (lines_inside() && v.depth > key_indent_) return false;
    return continues_key(behind) && marks_continuation(commented, behind.depth - v.depth);
  }

  // Whether a key line (v: its view) is commented out behind its
  // indentation: one indented by one blank alone, where values span lines.
  // In front of the mark that blank would read as the one that sets a
  // comment's words apart, which an uncomment takes with the mark
  // (key_line_again); the lines below that were not the key's would then go
  // on its value.
  bool commented_behind_blank(const LineView& v, std::string_view text) const {
    return indentation_joins() && sets_words_apart(text, v.depth);
  }

  // What comments out a line that continues a key: the comment mark, and a
  // blank more where the line is indented by one blank alone, which behind
  // the mark alone would read as a comment's words (marks_continuation), so
  // that an uncomment takes it back with the key.
  std::string continuation_comment_mark(const LineView& v, std::string_view text) const {
    std::string mark(rules_.comment_mark());
    if (sets_words_apart(text, v.depth)) mark += ' ';
    return mark;
  }

  // A line the held value may go on over: a blank line, a comment, or a
  // line that continues the key (for uncomment_pair: a blank line, or a
  // comment that is no commented-out key line of its own).
  bool goes_on_pair(const LineView& v) const {
    if (v.kind == LineKind::blank) return true;
    if (!pair_.uncomment) return v.kind == LineKind::comment || continues_key(v);
    if (v.kind != LineKind::comment) return false;
    std::string_view commented = line_.text().substr(v.marker_end);
    return !comments_out_own_key(behind_mark(v, commented, true));
  }

  // Whether a comment line below a commented-out key line comments out a
  // key line of its own, where values span lines (behind: the text behind
  // its mark, from behind_mark): a key line that would be no deeper than
  // the key. A comment that would be deeper lies inside the value, as one
  // that holds no key line does.
  bool comments_out_own_key(const LineView& behind) const {
    return behind.kind == LineKind::key && behind.delimiter_at != npos &&
           behind.depth <= key_indent_;
  }

  // A line below the key line while its value may go on.
  bool hold_pair_line() {
    if (!line_.taken()) line_.take_whole();
    const LineView& v = line_.view();
    bool piece = v.kind != LineKind::blank && v.kind != LineKind::comment;
    std::string_view text = line_.text();
    if (pair_.uncomment && v.kind == LineKind::comment) {
      text = key_text(v, text);
      piece = comments_out_continuation(v, text, behind_mark(v, text, true));
    }
    if (!piece) {
      if (v.kind == LineKind::blank) ++pair_.blank_pieces;
      keep_pair_line(PairLine::Role::between);
      return true;
    }
    // A line of the value: what lay between it and the line above is
    // inside the value.
    for (PairLine& line : pair_.lines)
      if (line.role == PairLine::Role::between) line.role = PairLine::Role::inside;
    pair_.value.append(pair_.blank_pieces + 1, '\n');
    pair_.blank_pieces = 0;
    pair_.value += rules_.given_value(text);
    keep_pair_line(PairLine::Role::value);
    return true;
  }


  void keep_pair_line(PairLine::Role role) {
    out_.skip_line();
    pair_.size += line_.raw().size() + in_.line_end().size();
    if (pair_.size > LineReader::held_memory_limit) outcome_.complete = false;
    pair_.lines.push_back(
        {role, std::string(line_.raw()), std::string(in_.line_end()), std::string(line_.text())});
  }

  // The held lines, written as the pair test and the mode say.
  void resolve_pair() {
    pair_.collecting = false;
    if (pair_.rewrite) return resolve_rewrite();
    if (pair_.uncomment) return resolve_uncomment();
    bool equal = equal_ignoring_ascii_case(pair_.value, wanted_value_);
    bool drop = equal && mode_ == mode_delete_pair;
    bool comment = equal && mode_ == mode_comment_pair;
    out_.settle();
    for (const PairLine& line : pair_.lines) {
      bool of_value = line.role == PairLine::Role::key || line.role == PairLine::Role::value;
      if (of_value && drop) continue;
      if (line.role == PairLine::Role::inside && drop) continue;
      std::string_view bytes = line.bytes;
      if (line.role == PairLine::Role::value && comment) {
        out_.out().write_raw(continuation_comment_mark(rules_.view(line.text, true), line.text));
      } else if (of_value && comment) {
        if (commented_behind_blank(rules_.view(line.text, true), line.text)) {
          // The bytes up to the blank go in front of the mark (stray CRs
          // lie among them as in the file).
          std::size_t blank_end = bytes.find(' ') + 1;
          out_.out().write_raw(bytes.substr(0, blank_end));
          bytes.remove_prefix(blank_end);
        }
        out_.out().write_raw(rules_.comment_mark());
      }
      out_.out().write_raw(bytes);
      out_.out().write_raw(line.end);
      out_.set_open_line(line.end.empty());
    }
    pair_.lines.clear();
    if (equal && mode_ != mode_comment_pair) finish(Following::none);
    if (!equal || comment) below_key_ = false;
  }

  // A write of the key whose old value is held: the held lines as they lie
  // where the value is the same, else the changed key line and the new
  // value's lines, indented like the old first continuation line; the blank
  // and comment lines behind the old value stay.
  void resolve_rewrite() {
    pair_.rewrite = false;
    finish(Following::none);
    if (mode_ == mode_quoted) add_to_result(2);
    out_.settle();
    if (pair_.value == as_read(written_)) {
      for (const PairLine& line : pair_.lines) write_as_it_lies(line);
      pair_.lines.clear();
      return;
    }
    const PairLine& key_line = pair_.lines.front();
    LineView v = rules_.view(key_line.text, true);
    std::optional<ChangedLine> change =
        rules_.replaced(v, key_line.text, key_, multi_line_ ? pieces_.front() : written_);
    std::string line = applied_to(*change, key_line.text, rules_.runs());
    for (const PairLine& held : pair_.lines)
      if (held.role == PairLine::Role::value) {
        learn_indent(held.text);
        break;
      }
    if (multi_line_) {
      pending_.tail.assign(pieces_.begin() + 1, pieces_.end());
      hold_pending(std::move(line), !piece_has_text(pieces_.front()));
      write_pending(false);
    } else {
      out_.write_new_line(line);
    }
    for (const PairLine& held : pair_.lines)
      if (held.role == PairLine::Role::between) write_as_it_lies(held);
    pair_.lines.clear();
  }

  // An uncomment_pair whose commented-out value is held: where it equals
  // the caller's, the key line and the lines of its value lose their marks.
  void resolve_uncomment() {
    pair_.uncomment = false;
    bool equal = (mode_ == mode_uncomment_key || equal_ignoring_ascii_case(pair_.value, wanted_value_)) &&
                 !pair_.captures_next;
    for (const PairLine& line : pair_.lines) {
      bool of_value = line.role == PairLine::Role::key || line.role == PairLine::Role::value;
      if (!equal || !of_value) {
        write_as_it_lies(line);
        continue;
      }
      LineView v = rules_.view(line.text, true);
      std::optional<ChangedLine> change = line.role == PairLine::Role::key
                                              ? key_line_again(v, line.text)
                                              : rules_.uncommented(v, line.text);
      out_.write_new_line(applied_to(*change, line.text, rules_.runs()));
    }
    pair_.lines.clear();
    if (equal) add_to_result(1);
    below_key_ = equal;
    following_ = Following::none;
  }

  void write_as_it_lies(const PairLine& line) {
    out_.settle();
    out_.out().write_raw(line.bytes);
    out_.out().write_raw(line.end);
    out_.set_open_line(line.end.empty());
  }

  // A value as a read gives it back once written.
  std::string as_read(std::string_view value) const { return value_as_read(value, rules_); }

  // A line whose value passed the pair test: kept (the pair is there),
  // dropped or commented out, by the mode.
  void pair_matched() {
    if (mode_ == mode_pair) {
      out_.copy_line();
      finish(Following::keep);
    } else if (mode_ == mode_delete_pair) {
      out_.skip_line();
      finish(Following::drop);
    } else {
      out_.write_commented(rules_.comment_mark());
      following_ = Following::comment;
    }
  }

  // Consumes the current line, comparing its value (the white space in
  // front of it and CRs aside, up to a NUL) with the caller's as it is
  // read; then writes the line again from the input as the mode says.
  void pair_test_streamed() {
    const RunRules& runs = rules_.runs();
    long long start = in_.line_offset();
    bool in_value = false;
    bool equal = true;
    bool text_ended = false;
    std::size_t matched = 0;
    in_.consume_line(
        [&](std::string_view piece) {
          for (char c : piece) {
            if (!equal || text_ended) return;
            if (!in_value) {
              if (runs.white.has(c)) continue;
              in_value = true;
            }
            if (c == '\r') continue;
            if (c == '\0') {
              text_ended = true;
              return;
            }
            if (matched == wanted_value_.size() ||
                fold_ascii(c) != fold_ascii(wanted_value_[matched])) {
              equal = false;
              return;
            }
            ++matched;
          }
        },
        line_.raw_index(line_.view().delimiter_at) + 1);
    equal = equal && matched == wanted_value_.size();
    long long end = in_.position();
    long long content_end = end - static_cast<long long>(in_.line_end().size());
    bool copied = true;
    if (!equal || mode_ == mode_pair) {
      out_.settle();
      copied = in_.copy_again(out_.out(), start, end);
      out_.set_open_line(in_.line_end().empty());
      if (equal) finish(Following::keep);
    } else if (mode_ == mode_delete_pair) {
      finish(Following::drop);
    } else {
      following_ = Following::comment;
      out_.settle();
      out_.out().write_raw(rules_.comment_mark());
      copied = in_.copy_again(out_.out(), start, content_end);
      out_.end_changed_line();
    }
    if (!copied) outcome_.complete = false;
  }

  // --- Lines that continue a key line ---

  // The change of a key line is made: what follows it is copied, once the
  // lines that continue it have been handled as following says.
  void finish(Following following) {
    finished_ = true;
    following_ = following;
  }

  // Whether a line below the key line (or its continuations) goes on its
  // value: the rules say it may, and it is indented deeper than the key
  // line. (An indented key line, as the trim rules read one, is continued
  // only by lines indented deeper: the lines of a list that each hold an
  // "=" are key lines of their own, and the lines between them are not
  // theirs.)
  bool continues_key(const LineView& v) const { return EntryGrouping::continues(v, key_indent_); }

  // A line that continues the key line above it, handled as that line was.
  void continuation_line() {
    switch (following_) {
      case Following::drop:
        out_.skip_line();
        break;
      case Following::comment:
        write_held();
        out_.write_commented(continuation_comment_mark(line_.view(), line_.text()));
        break;
      default:
        line_in_place();
        break;
    }
  }

  // Drops the lines that continue the key line just changed or dropped;
  // the first line that does not is left to be copied.
  // Where values span lines, the blank and comment lines between them go
  // too; those behind the last stay. A key line held back with new pieces
  // of its value is written in their place.
  void drop_continuations() {
    while (line_.next(CurrentLine::Detail::all)) {
      if (!line_.view().continues_known && !line_.whole()) line_.take_whole();
      if (lines_inside() && !line_.view().class_known && !line_.whole()) line_.take_whole();
      if (inside_value_without_piece()) {
        if (!hold_as_it_lies()) return;
        continue;
      }
      if (!continues_key(line_.view())) {
        write_pending(false);
        write_held();
        // A line taken into memory is no longer in the input: copied here.
        if (line_.taken()) out_.copy_line();
        return;
      }
      learn_indent(line_.text());
      held_.drop();
      out_.skip_line();
    }
    write_pending(false);
    write_held();
  }

  // --- Blank lines ---

  bool all_white(std::string_view bytes) const {
    const ByteSet& white = rules_.runs().white;
    return std::all_of(bytes.begin(), bytes.end(), [&](char c) { return white.has(c); });
  }

  // A blank line: held while it is white space alone; otherwise (text
  // behind the white space, perhaps behind a NUL) written in its place
  // behind the held lines, or dropped with a deleted section.
  void blank_line() {
    if (!all_white(line_.raw())) return line_in_place();
    held_.begin_line();
    // Whole lines of white space are the common case; a long one is
    // examined piece by piece, and its end decides.
    bool white = true;
    if (line_.taken()) {
      held_.keep(line_.raw());
    } else {
      bool complete = line_.complete();
      in_.consume_line([&](std::string_view piece) {
        if (white && !complete && !all_white(piece)) white = false;
        held_.keep(piece);
      });
    }
    held_.keep(in_.line_end());
    if (held_.overflowed()) {
      outcome_.complete = false;
      return;
    }
    if (white) return held_.hold_line();
    // Text after all: the held lines, then this one as it lies.
    if (mode_ == mode_delete_section)
      held_.drop_line();
    else
      held_.hold_line();
    write_held();
    if (mode_ != mode_delete_section) out_.set_open_line(in_.line_end().empty());
  }

  void line_in_place() {
    write_held();
    if (mode_ == mode_delete_section) return out_.skip_line();
    out_.copy_line();
  }

  void write_held() {
    if (!held_.write(out_.out())) outcome_.complete = false;
  }

  // --- Results and the end ---

  void add_to_result(std::size_t n) {
    outcome_.result_count = saturated_count(static_cast<std::size_t>(outcome_.result_count) + n);
  }

  // A new key line, like the section's last key line above it, else like
  // the file's first; a value holding LF goes on lines of its own behind it.
  // indent: white space put in front of it.
  void write_key_line(std::string_view indent = {}) {
    std::string line(indent);
    if (!multi_line_) return out_.write_new_line(line + new_key_line(written_));
    pending_.tail.assign(pieces_.begin() + 1, pieces_.end());
    hold_pending(line + new_key_line(pieces_.front()), !piece_has_text(pieces_.front()));
    write_pending(false);
  }

  std::string new_key_line(std::string_view value_text) {
    return style_.make(key_, value_text, outcome_.styled_by_file);
  }

  bool learning() const { return style_.learning(); }

  // What the rules' grouping of lines into entries says (entry_grouping.h).
  bool values_go_on() const { return entries_.value_goes_on(); }
  bool lines_inside() const { return entries_.blank_and_comment_lines_inside(); }
  bool needs_delimiter() const { return entries_.entry_needs_delimiter(); }
  bool indentation_joins() const { return entries_.indentation_joins_values(); }

  void end_of_input() {
    if (is_adding_mode(mode_)) {
      if (!in_target_) out_.write_header(rules_.header_line(section_));
      write_key_line();
    }
    // Blank lines that end the last section stay behind its last line.
    write_held();
  }

  PhysicalLines& in_;
  const Mode mode_;
  const LineRules& rules_;
  const std::string_view section_;
  const std::string_view key_;
  const std::string_view value_;         // as it is written
  // As a line's value, or where values span lines a whole value, is
  // compared with it.
  const std::string wanted_value_;
  const EntryGrouping& entries_;  // which lines make one entry
  const bool multi_line_;   // the value holds LF: its pieces go on lines of their own
  const std::string written_;  // the value as a new or changed line holds it
  const std::vector<std::string_view> pieces_;  // written_ between its LFs
  KeyLineStyle style_;  // how new key lines are made
  // A changed line held back until the lines below show how the lines
  // that continue the key are indented.
  struct Pending {
    bool held = false;
    std::string line;      // as it is to be written
    std::string original;  // append: the line as it lay, its line end included
    std::vector<std::string> tail;  // the pieces behind it, on lines of their own
    std::string key_indent;
    std::optional<std::string> indent;  // of the key's first old continuation
  } pending_;
  struct PairCandidate {
    bool collecting = false;
    bool rewrite = false;    // a plain or quoted write, not a pair test
    bool uncomment = false;  // an uncomment mode: the lines held are comments
    // The line behind the held ones would go on the value taken back: the
    // uncomment would take it from the key or value it belongs to.
    bool captures_next = false;
    std::string value;  // the value so far, as a read gives it
    std::size_t blank_pieces = 0;
    std::vector<PairLine> lines;
    std::size_t size = 0;
  } pair_;
  SectionPass pass_;
  CurrentLine line_;
  LineOutput out_;
  HeldBlanks held_;
  bool in_target_ = false;
  // The last line of the target section was a key line, or a line that
  // continues one.
  bool below_key_ = false;
  std::size_t key_indent_ = 0;  // that key line's depth, as the rules count it
  Following following_ = Following::none;
  bool finished_ = false;  // the change is made or the target section has ended
  RewriteOutcome outcome_;
};

}  // namespace

RewriteOutcome rewrite_text(PhysicalLines& input, TextOutput& output, Mode mode,
                            const char* section, const char* key, const char* value,
                            NameRules rules, std::string_view file_key_model) {
  if (is_rename_mode(mode)) {
    auto text = [](const char* given) { return std::string_view(given ? given : ""); };
    if (mode == mode_rename_section)
      return rename_section(input, output, text(section), text(key), rules);
    return rename_key(input, output, text(section), text(key), text(value), rules);
  }
  return Rewrite(input, output, mode, section, key, value, rules.rules(), file_key_model).run();
}

}  // namespace quill::profile
