#include "profile/rewrite.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "profile/current_line.h"
#include "profile/held_blanks.h"
#include "profile/line_output.h"
#include "profile/line_rules.h"
#include "profile/rename.h"
#include "profile/text_conventions.h"

namespace quill::profile {

namespace {

using platform::TextOutput;

// One run of the engine: what it is asked to do, where it stands in the
// input (before, in or past the target section), the blank lines it holds
// and the result so far. The line being decided on is the CurrentLine's.
class Rewrite {
  // What becomes of the lines that continue the key line last handled.
  enum class Following : std::uint8_t { none, keep, drop, comment, uncomment };

 public:
  Rewrite(PhysicalLines& in, TextOutput& out, Mode mode, const char* section, const char* key,
          const char* value, const LineRules& rules)
      : in_(in),
        mode_(mode),
        rules_(rules),
        section_(rules.given_name(section)),
        key_(rules.given_name(key ? key : "")),
        value_(value ? value : ""),
        wanted_value_(rules.given_value(value_)),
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
    in_.writes_to(out_.out());
    if (in_.has_byte_order_mark()) out_.out().write_raw(PhysicalLines::byte_order_mark);
    // Where headers are known by a mark, the lines before the target
    // section are copied in bulk up to each header that may be it.
    const HeaderStart* start = rules_.header_start();
    while (!finished_) {
      if (!in_target_ && start && !copy_to_candidate(*start)) break;
      using Detail = CurrentLine::Detail;
      if (!line_.next(in_target_ ? Detail::all : Detail::class_only)) break;
      // A line whose first bytes don't settle what to do is decided whole;
      // one that not even all of it settles stays as it is.
      if (!decide()) {
        if (!line_.whole()) line_.take_whole();
        if (!decide()) out_.copy_line();
      }
      if (!outcome_.complete) return outcome_;
    }
    if (finished_) {
      if (following_ == Following::drop) drop_continuations();
      if (outcome_.complete) in_.copy_rest(out_.out());
    }
    else
      end_of_input();
    PhysicalLines::end_text(out_.out());
    return outcome_;
  }

 private:
  // Copies the lines in front of the next header that may name the
  // section; false at the end of the input.
  bool copy_to_candidate(const HeaderStart& start) {
    bool found = in_.copy_to_next_header(out_.out(), start.mark, start.indentation,
                                         [&](std::string_view bytes) {
                                           return rules_.header_may_name(bytes, section_);
                                         });
    // A last line without a line end gets one before a new section.
    if (!found && in_.copied_open_line()) out_.set_open_line(true);
    return found;
  }

  // Handles the current line. False, having done nothing, when the bytes
  // shown don't settle what to do.
  bool decide() {
    const LineView& v = line_.view();
    if (!v.class_known) return false;
    if (!in_target_) return line_outside();
    if (v.kind == LineKind::comment) {
      bool done = comment_line();
      if (done && following_ != Following::uncomment) below_key_ = false;
      return done;
    }
    if (mode_ == mode_blind) {
      // The key line at the head of the section, in front of any line but
      // the comments that open it.
      write_key_line();
      out_.copy_line();
      finished_ = true;
      return true;
    }
    if (below_key_) {
      if (!v.continues_known) return false;
      if (continues_key(v, line_.text())) {
        continuation_line();
        return true;
      }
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
      Match comments_out = comments_out_key(rules_.view(commented, line_.whole()), commented);
      if (comments_out == Match::undecided) return false;
      if (comments_out == Match::yes) {
        std::optional<ChangedLine> change = rules_.uncommented(v, line_.text());
        if (!change) return false;
        // The line becomes a key line again, so it takes its place after the
        // blank lines held before it, as any key line does.
        write_held();
        out_.write_changed(*change);
        add_to_result(1);
        following_ = Following::uncomment;
        below_key_ = true;
        key_indent_ = leading_blanks(commented);
        return true;
      }
      if (following_ == Following::uncomment && below_key_) {
        // A commented-out line that went on the value of the line made a
        // key line again loses its mark with it.
        // Its mark stands in front of the continuation's indentation (a
        // tab, or more than the one blank that sets a comment's words off).
        LineView behind = rules_.view(commented, line_.whole());
        if (!behind.continues_known) return false;
        bool indented = commented.starts_with('\t') || commented.starts_with("  ");
        if (continues_key(behind, commented) && indented) {
          std::optional<ChangedLine> change = rules_.uncommented(v, line_.text());
          if (!change) return false;
          out_.write_changed(*change);
          return true;
        }
      }
    }
    following_ = Following::none;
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
    if (mode_ != mode_uncomment_pair) return Match::yes;
    return value_match(v, text, wanted_value_);
  }

  // A key line, or a line like it; the lines below it that continue it
  // belong to it.
  bool content_line() {
    const LineView& v = line_.view();
    below_key_ = v.kind == LineKind::key;
    key_indent_ = leading_blanks(line_.text());
    if (mode_ == mode_delete_section) {
      write_held();
      out_.skip_line();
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
        change = rules_.replaced(v, text, key_, value_);
        break;
      case mode_quoted:
        change = rules_.replaced(v, text, key_, quoted_value());
        break;
      case mode_insert:
        change = rules_.inserted(v, text, key_, value_);
        break;
      case mode_append:
        change = rules_.appended(v, text, value_);
        break;
      case mode_comment_key:
        write_held();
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
    out_.write_changed(*change);
    // A new value stands alone; one put in front of or behind the old
    // value keeps the lines that continue it.
    finish(mode_plain == mode_ || mode_quoted == mode_ ? Following::drop : Following::keep);
    return true;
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

  static std::size_t leading_blanks(std::string_view text) {
    std::size_t n = 0;
    while (n < text.size() && (text[n] == ' ' || text[n] == '\t')) ++n;
    return n;
  }

  // Whether a line below the key line (or its continuations) goes on its
  // value: the rules say it may, and it is indented deeper than the key
  // line. (An indented key line, as the trim rules read one, is continued
  // only by lines indented deeper: the lines of a list that each hold an
  // "=" are key lines of their own, and the lines between them are not
  // theirs.)
  bool continues_key(const LineView& v, std::string_view text) const {
    return v.continues && leading_blanks(text) > key_indent_;
  }

  // A line that continues the key line above it, handled as that line was.
  void continuation_line() {
    switch (following_) {
      case Following::drop:
        out_.skip_line();
        break;
      case Following::comment:
        out_.write_commented(rules_.comment_mark());
        break;
      default:
        line_in_place();
        break;
    }
  }

  // Drops the lines that continue the key line just changed or dropped;
  // the first line that does not is left to be copied.
  void drop_continuations() {
    while (line_.next(CurrentLine::Detail::all)) {
      if (!line_.view().continues_known && !line_.whole()) line_.take_whole();
      if (!continues_key(line_.view(), line_.text())) {
        // A line taken into memory is no longer in the input: copied here.
        if (line_.taken()) out_.copy_line();
        return;
      }
      out_.skip_line();
    }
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

  void write_key_line() {
    out_.write_new_line(
        rules_.key_line(key_, mode_ == mode_quoted ? quoted_value() : std::string(value_)));
  }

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
  const std::string_view wanted_value_;  // as a line's value is compared with it
  CurrentLine line_;
  LineOutput out_;
  HeldBlanks held_;
  bool in_target_ = false;
  // The last line of the target section was a key line, or a line that
  // continues one.
  bool below_key_ = false;
  std::size_t key_indent_ = 0;  // the blanks and tabs in front of that key line
  Following following_ = Following::none;
  bool finished_ = false;  // the change is made or the target section has ended
  RewriteOutcome outcome_;
};

}  // namespace

RewriteOutcome rewrite_text(PhysicalLines& input, TextOutput& output, Mode mode,
                            const char* section, const char* key, const char* value,
                            NameRules rules) {
  if (is_rename_mode(mode)) {
    auto text = [](const char* given) { return std::string_view(given ? given : ""); };
    if (mode == mode_rename_section)
      return rename_section(input, output, text(section), text(key), rules);
    return rename_key(input, output, text(section), text(key), text(value), rules);
  }
  return Rewrite(input, output, mode, section, key, value, rules.rules()).run();
}

}  // namespace quill::profile
