#include "profile/rewrite.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "profile/name_rules.h"
#include "profile/rename.h"
#include "profile/text_conventions.h"

namespace quill::profile {

namespace {

using platform::TextOutput;
using Head = RawLineSource::Head;

// Blank lines of the target section wait until the section shows where
// they go. From a file they are copied again from where they lie; from an
// input that can't be read again (a pipe) they wait in memory, and a run
// larger than this is refused rather than grown without bound.
constexpr std::size_t waiting_memory_limit = 16u << 20;

bool all_white(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return is_profile_space(c); });
}

// Empty (a NUL first byte reads as empty too), or begun by tab or space.
bool is_engine_blank(std::string_view text) {
  return text.empty() || text[0] == '\t' || text[0] == ' ';
}

// The index into raw of the byte that is byte text_offset of raw without
// its CRs.
std::size_t raw_index(std::string_view raw, std::size_t text_offset) {
  std::size_t i = 0;
  for (;; ++i) {
    while (i < raw.size() && raw[i] == '\r') ++i;
    if (text_offset == 0 || i >= raw.size()) return i;
    --text_offset;
  }
}

class Rewriter {
 public:
  Rewriter(RawLineSource& in, TextOutput& out, std::uint8_t mode, const char* section,
           const char* key, const char* value, NameRules rules)
      : in_(in),
        out_(out),
        mode_(mode),
        rules_(rules),
        section_(rules.given_name(section)),
        key_(rules.given_name(key ? key : "")),
        value_(value ? value : ""),
        head_want_(std::max<std::size_t>(64 * 1024, section_.size() + key_.size() +
                                                        value_.size() + 64)) {
    // The uncomment modes count the lines they change, from none.
    if (is_uncomment_mode(mode))
      outcome_.result_count = 0;
    else
      outcome_.result_count = value ? saturated_count(value_.size()) : 1;
  }

  RewriteOutcome run() {
    if (in_.has_byte_order_mark()) out_.write_raw(RawLineSource::byte_order_mark);
    while (!finished_) {
      Head head;
      if (!in_target_) {
        // Where headers may be indented, every line is looked at.
        if (rules_.headers_start_lines() && !in_.copy_to_next_header(out_, section_)) {
          // A last line without a line end gets one before a new section.
          if (in_.copied_open_line()) open_line_ = true;
          break;
        }
        if (!next_line(head)) break;
        in_target_ = names_section();
        if (in_target_ && mode_ == mode_delete_section)
          skip_current();
        else
          copy_current();
        continue;
      }
      if (!next_line(head)) break;
      in_target_line();
      if (!outcome_.complete) return outcome_;
    }
    if (finished_)
      in_.copy_rest(out_);
    else
      end_of_input();
    RawLineSource::end_text(out_);
    return outcome_;
  }

 private:
  // --- The current line ---

  // Shows the next line and its text for matching: CRs dropped, up to its
  // first NUL. When its head is too short for a decision that the rest of
  // the line could still change (a name, a value or a run of white space
  // longer than the head), the whole line is taken into memory and decided
  // on and written from there.
  bool next_line(Head& head) {
    taken_whole_ = false;
    value_streamed_ = false;
    if (!in_.peek_line(head_want_, head)) return false;
    raw_ = head.bytes;
    complete_ = head.complete;
    set_text();
    if (!complete_ && needs_whole_line()) {
      // The value of a matching key line, behind a long run of white space
      // or as long as the caller's, is gone through as the line is read; a
      // file gives the line again from where it lies.
      if (in_.seekable() && value_decides()) {
        value_streamed_ = true;
        return true;
      }
      taken_.clear();
      in_.take_content(taken_);
      taken_whole_ = true;
      raw_ = taken_;
      complete_ = true;
      set_text();
    }
    return true;
  }

  void set_text() {
    std::string_view raw = raw_;
    if (raw.find('\r') != std::string_view::npos) {
      stripped_.clear();
      for (char c : raw)
        if (c != '\r') stripped_ += c;
      raw = stripped_;
    }
    has_nul_ = raw.find('\0') != std::string_view::npos;
    text_ = raw.substr(0, raw.find('\0'));
  }

  // The text is all there is to decide on: the line is whole, or a NUL ends
  // its text within the head.
  bool text_complete() const { return complete_ || has_nul_; }

  bool header_names_section(std::string_view text) const {
    return match_name(text.substr(1), section_, ']') != 0;
  }

  // A header line names the section when the text after its "[" up to the
  // first "]" (or the end) equals it; decided only on text that holds the
  // "]" or ends.
  bool names_section() const {
    if (rules_.trims()) {
      if (rules_.line_class(text_) != LineClass::header) return false;
      if (text_.find(']') == std::string_view::npos && !text_complete()) return false;
      return rules_.section_matches(text_, section_);
    }
    if (text_.empty() || text_[0] != '[') return false;
    std::string_view name = text_.substr(1);
    if (name.find(']') == std::string_view::npos && !text_complete()) return false;
    return header_names_section(text_);
  }

  static bool starts_ignoring_case(std::string_view whole, std::string_view part) {
    return part.size() <= whole.size() &&
           equal_ignoring_ascii_case(whole.substr(0, part.size()), part);
  }

  // A matching key line with "=" in a mode that decides on its value.
  bool value_decides() const {
    bool value_mode = mode_ == mode_insert || mode_ == mode_pair || mode_ == mode_delete_pair ||
                      mode_ == mode_comment_pair;
    return !rules_.trims() && in_target_ && value_mode && !text_.empty() && text_[0] != '[' &&
           text_[0] != ';' && text_.find('=') != std::string_view::npos &&
           match_name(text_, key_, '=') != 0;
  }

  // Under the trim rules: a header that may name the section, a run of
  // blanks that may still lead to text, and a line that may be one of the
  // key are decided on whole.
  bool trimmed_needs_whole_line() const {
    std::string_view text = text_;
    std::size_t indent = rules_.indentation(text);
    if (indent == text.size()) return true;
    LineClass kind = rules_.line_class(text);
    if (kind == LineClass::header) {
      if (in_target_) return false;  // it ends the section, whatever its name
      std::string_view name = text.substr(indent + 1);
      return name.find(']') == std::string_view::npos &&
             starts_ignoring_case(section_, rules_.given_name(name));
    }
    if (!in_target_ || mode_ == mode_blind || mode_ == mode_delete_section) return false;
    // A comment line may hold the key an uncomment mode looks for.
    if (kind == LineClass::comment) return is_uncomment_mode(mode_);
    if (text.find('=') == std::string_view::npos)
      return starts_ignoring_case(key_, rules_.given_name(text));
    return rules_.key_matches(text, key_);
  }

  bool needs_whole_line() const {
    if (has_nul_) return false;
    if (rules_.trims()) return trimmed_needs_whole_line();
    std::string_view text = text_;
    if (text.empty()) return false;
    if (!in_target_) {
      std::string_view name = text.substr(1);
      return text[0] == '[' && name.find(']') == std::string_view::npos &&
             starts_ignoring_case(section_, name);
    }
    if (text[0] == ';' && is_uncomment_mode(mode_)) return commented_needs_whole_line(text.substr(1));
    if (text[0] == ';' || text[0] == '[' || is_engine_blank(text) || mode_ == mode_blind ||
        mode_ == mode_delete_section)
      return false;
    std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) return starts_ignoring_case(key_, text);
    if (!match_name(text, key_, '=')) return false;
    std::size_t from = old_value_offset(text);
    if (mode_ == mode_insert) return from == text.size();
    if (mode_ == mode_pair || mode_ == mode_delete_pair || mode_ == mode_comment_pair)
      return starts_ignoring_case(value_, text.substr(from));
    return false;
  }

  // Whether the head of a ";" line is too short to tell if it comments out
  // a key line of the key (and, for a pair, its value).
  bool commented_needs_whole_line(std::string_view rest) const {
    if (rest.empty() || !is_key_line_start(rest[0])) return false;
    std::size_t equals = rest.find('=');
    if (equals == std::string_view::npos) return starts_ignoring_case(key_, rest);
    if (mode_ != mode_uncomment_pair || !match_name(rest, key_, '=')) return false;
    return starts_ignoring_case(value_, rest.substr(old_value_offset(rest)));
  }

  // A line begun by this byte may be a key line: not a comment, header or
  // indented line.
  static bool is_key_line_start(char c) { return c != ';' && c != '[' && !is_profile_space(c); }

  // A ";" directly followed by a key line of the key (and, in the pair mode,
  // with an equal value): the form a comment of the key leaves.
  bool comments_out_key(std::string_view text) const {
    if (rules_.trims()) {
      std::string_view rest = text.substr(rules_.indentation(text) + 1);
      if (rules_.line_class(rest) != LineClass::plain || rest.find('=') == std::string_view::npos ||
          !rules_.key_matches(rest, key_))
        return false;
      return mode_ != mode_uncomment_pair || (text_complete() && rules_.pair_matches(rest, value_));
    }
    std::string_view rest = text.substr(1);
    if (rest.empty() || !is_key_line_start(rest[0])) return false;
    if (rest.find('=') == std::string_view::npos || !match_name(rest, key_, '=')) return false;
    if (mode_ != mode_uncomment_pair) return true;
    return text_complete() && equal_ignoring_ascii_case(rest.substr(old_value_offset(rest)), value_);
  }

  // --- Output ---

  // The line end of a new or changed line.
  std::string_view new_line_end() const { return in_.first_line_end(); }

  // A copied last line without a line end gets one once more follows it.
  void settle() {
    if (!open_line_) return;
    out_.write_raw(new_line_end());
    open_line_ = false;
  }

  // Caller's text; an LF in it ends a line like the file's lines end.
  void write_text(std::string_view text) {
    if (new_line_end() == "\n")
      out_.write_raw(text);
    else
      out_.write_text(text);
  }

  void end_changed_line() { out_.write_raw(new_line_end()); }

  // Writes the current line's bytes from raw byte from on (no line end) and
  // consumes it.
  void copy_current_from(std::size_t from) {
    settle();
    if (taken_whole_)
      out_.write_raw(std::string_view(taken_).substr(from));
    else
      in_.copy_content(out_, from);
  }

  // Writes the current line as it lies, its own line end included.
  void copy_current() {
    copy_current_from(0);
    out_.write_raw(in_.line_end());
    open_line_ = in_.line_end().empty();
  }

  void skip_current() {
    if (!taken_whole_) in_.skip_line();
  }

  void add_to_result(std::size_t n) {
    outcome_.result_count = saturated_count(static_cast<std::size_t>(outcome_.result_count) + n);
  }

  void write_key_line() {
    settle();
    write_text(key_);
    if (mode_ == mode_quoted) {
      out_.write_raw("=\"");
      write_text(value_);
      out_.write_raw("\"");
    } else {
      out_.write_raw("=");
      write_text(value_);
    }
    end_changed_line();
  }

  // --- Waiting blank lines: one run of whole lines of white space, a
  // range of the input ---

  void add_waiting(long long from, long long to) {
    if (waiting_from_ < 0) waiting_from_ = from;
    waiting_to_ = to;
  }

  void write_waiting() {
    if (waiting_from_ < 0) return;
    if (in_.seekable()) {
      if (!in_.copy_again(out_, waiting_from_, waiting_to_)) outcome_.complete = false;
    } else {
      out_.write_raw(waiting_memory_);
    }
    waiting_from_ = -1;
    waiting_memory_.clear();
  }

  void keep_waiting(std::string_view bytes) {
    waiting_memory_ += bytes;
    if (waiting_memory_.size() > waiting_memory_limit) outcome_.complete = false;
  }

  // A line begun by a space or a tab, or empty: waits when it is white space
  // alone; otherwise (a continuation of the value above) written in its
  // place behind the waiting lines, or dropped with a deleted section.
  void blank_line() {
    if (!all_white(raw_)) return line_in_place();
    long long start = in_.line_offset();
    bool seekable = in_.seekable();
    std::size_t memory_start = waiting_memory_.size();
    // Whole lines of white space are the common case; a long one is
    // examined piece by piece, and its end decides.
    bool white = true;
    in_.consume_line([&](std::string_view piece) {
      if (white && !complete_ && !all_white(piece)) white = false;
      if (!seekable) keep_waiting(piece);
    });
    if (!seekable) keep_waiting(in_.line_end());
    if (!outcome_.complete) return;
    if (white) return add_waiting(start, in_.position());
    // Text after all: the waiting lines, then this one as it lies.
    if (seekable) {
      add_waiting(start, mode_ == mode_delete_section ? start : in_.position());
      if (!in_.copy_again(out_, waiting_from_, waiting_to_)) outcome_.complete = false;
    } else {
      if (mode_ == mode_delete_section) waiting_memory_.resize(memory_start);
      out_.write_raw(waiting_memory_);
      waiting_memory_.clear();
    }
    waiting_from_ = -1;
    if (mode_ != mode_delete_section) open_line_ = in_.line_end().empty();
  }

  void line_in_place() {
    write_waiting();
    if (mode_ == mode_delete_section) return skip_current();
    copy_current();
  }

  // --- The target section ---

  // The engine's classes: under the exact rules by the first byte; under
  // the trim rules by the first byte behind the indentation, and a blank
  // line is one of white space alone.
  bool is_comment() const {
    return rules_.trims() ? rules_.line_class(text_) == LineClass::comment
                          : !text_.empty() && text_[0] == ';';
  }
  bool is_header() const {
    return rules_.trims() ? rules_.line_class(text_) == LineClass::header
                          : !text_.empty() && text_[0] == '[';
  }
  bool is_blank() const { return rules_.trims() ? all_white(text_) : is_engine_blank(text_); }

  void in_target_line() {
    std::string_view text = text_;
    if (is_comment() && is_uncomment_mode(mode_) && comments_out_key(text)) {
      // The line becomes a key line again, so it takes its place after the
      // blank lines waiting before it, as any key line does.
      write_waiting();
      if (rules_.trims()) {
        // Its indentation stays; only the ";" goes.
        std::size_t at = rules_.indentation(text);
        settle();
        write_text(text.substr(0, at));
        write_text(text.substr(at + 1));
        skip_current();
      } else {
        copy_current_from(raw_index(raw_, 1));
      }
      end_changed_line();
      add_to_result(1);
      return;
    }
    if (is_comment()) {
      write_waiting();
      return copy_current();
    }
    if (mode_ == mode_blind) {
      write_key_line();
      copy_current();
      finished_ = true;
      return;
    }
    if (is_blank()) return blank_line();
    if (is_header()) {
      finished_ = true;
      if (is_adding_mode(mode_)) write_key_line();
      write_waiting();
      return copy_current();
    }
    write_waiting();
    if (mode_ == mode_delete_section) return skip_current();
    // The key match needs the text before the first "=", or the whole text.
    std::size_t equals = text.find('=');
    bool decided = equals != std::string_view::npos || text_complete();
    if (!decided || !rules_.key_matches(text, key_)) return copy_current();
    if (rules_.trims()) return trimmed_matching_line(text, equals);
    matching_line(text, equals);
  }

  // A line of the key under the trim rules, whole: a changed line is made by
  // the rules, so it keeps its indentation and the blanks around its "=".
  void trimmed_matching_line(std::string_view text, std::size_t equals) {
    switch (mode_) {
      case mode_plain:
        return replace_current(rules_.replaced_line(text, key_, value_));
      case mode_quoted: {
        add_to_result(2);
        std::string quoted(value_.size() + 2, '"');
        value_.copy(quoted.data() + 1, value_.size());
        return replace_current(rules_.replaced_line(text, key_, quoted));
      }
      case mode_insert:
        return change_current(rules_.inserted_line(text, key_, value_));
      case mode_append:
        return change_current(rules_.appended_line(text, value_));
      case mode_pair:
      case mode_delete_pair:
      case mode_comment_pair:
        if (equals == std::string_view::npos || !rules_.pair_matches(text, value_))
          return copy_current();
        return pair_matched();
      default:
        return matching_line(text, equals);  // comment and delete: as under the exact rules
    }
  }

  void replace_current(const std::string& line) {
    settle();
    write_text(line);
    end_changed_line();
    skip_current();
    finished_ = true;
  }

  // As replace_current for a line changed around its old value: the bytes
  // behind a NUL that ends the line's text follow the changed text.
  void change_current(const std::string& text) {
    if (!has_nul_) return replace_current(text);
    settle();
    write_text(text);
    copy_current_from(raw_index(raw_, text_.size()));
    end_changed_line();
    finished_ = true;
  }

  void matching_line(std::string_view text, std::size_t equals) {
    bool has_equals = equals != std::string_view::npos;
    switch (mode_) {
      case mode_plain:
      case mode_quoted:
        if (mode_ == mode_quoted) add_to_result(2);
        write_key_line();
        skip_current();
        finished_ = true;
        return;
      case mode_insert:
        settle();
        write_text(key_);
        out_.write_raw("=");
        write_text(value_);
        if (value_streamed_) {
          copy_value_streamed(raw_index(raw_, equals) + 1);
        } else if (has_equals) {
          copy_current_from(raw_index(raw_, old_value_offset(text)));
        } else if (has_nul_) {
          // A bare key: taken as the key with an empty value; the bytes
          // behind its NUL stay behind the new value.
          copy_current_from(raw_index(raw_, text.size()));
        } else {
          // A bare key: taken as the key with an empty value.
          skip_current();
        }
        end_changed_line();
        finished_ = true;
        return;
      case mode_append:
        if (has_nul_) {
          // A NUL ends the line's text: the value goes behind the text,
          // where a read finds it, and the bytes behind the NUL follow.
          std::size_t nul_at = raw_index(raw_, text.size());
          settle();
          out_.write_raw(raw_.substr(0, nul_at));
          if (!has_equals) out_.write_raw("=");
          write_text(value_);
          copy_current_from(nul_at);
        } else {
          copy_current_from(0);
          if (!has_equals) out_.write_raw("=");
          write_text(value_);
        }
        end_changed_line();
        finished_ = true;
        return;
      case mode_comment_key:
        comment_current();
        add_to_result(1);
        return;
      case mode_delete_key:
        skip_current();
        finished_ = true;
        return;
      case mode_pair:
      case mode_delete_pair:
      case mode_comment_pair:
        return pair_test(text, equals);
      default:
        return copy_current();
    }
  }

  void comment_current() {
    settle();
    out_.write_raw(";");
    copy_current_from(0);
    end_changed_line();
  }

  // Where the old value starts: behind the "=" and its leading white space.
  static std::size_t old_value_offset(std::string_view text) {
    return text.size() - value_of(text).size();
  }

  // Writes the current line's value from raw byte from on without its
  // leading white space, consuming the line.
  void copy_value_streamed(std::size_t from) {
    bool in_value = false;
    in_.consume_line(
        [&](std::string_view piece) {
          if (!in_value) {
            std::size_t i = 0;
            while (i < piece.size() && is_profile_space(piece[i])) ++i;
            if (i == piece.size()) return;
            in_value = true;
            piece.remove_prefix(i);
          }
          out_.write_raw(piece);
        },
        from);
  }

  // Consumes the current line from raw byte from on, comparing its value
  // (leading white space and CRs aside, up to a NUL) with the caller's.
  bool value_streamed_equals(std::size_t from) {
    bool in_value = false;
    bool equal = true;
    bool text_ended = false;
    std::size_t matched = 0;
    in_.consume_line(
        [&](std::string_view piece) {
          for (char c : piece) {
            if (!equal || text_ended) return;
            if (!in_value) {
              if (is_profile_space(c)) continue;
              in_value = true;
            }
            if (c == '\r') continue;
            if (c == '\0') {
              text_ended = true;
              return;
            }
            if (matched == value_.size() || fold_ascii(c) != fold_ascii(value_[matched])) {
              equal = false;
              return;
            }
            ++matched;
          }
        },
        from);
    return equal && matched == value_.size();
  }

  // The pair test on a line whose value is compared as it is read; the
  // line is then written again from the file as the mode says.
  void pair_test_streamed(std::size_t equals) {
    long long start = in_.line_offset();
    bool equal = value_streamed_equals(raw_index(raw_, equals) + 1);
    long long end = in_.position();
    long long content_end = end - static_cast<long long>(in_.line_end().size());
    bool copied = true;
    if (!equal || mode_ == mode_pair) {
      settle();
      copied = in_.copy_again(out_, start, end);
      open_line_ = in_.line_end().empty();
      if (equal) finished_ = true;
    } else if (mode_ == mode_delete_pair) {
      finished_ = true;
    } else {
      settle();
      out_.write_raw(";");
      copied = in_.copy_again(out_, start, content_end);
      end_changed_line();
    }
    if (!copied) outcome_.complete = false;
  }

  void pair_test(std::string_view text, std::size_t equals) {
    if (equals == std::string_view::npos) return copy_current();
    if (value_streamed_) return pair_test_streamed(equals);
    std::string_view old_value = text.substr(old_value_offset(text));
    // The old value is whole only when the line's text ends in the head.
    bool equal = text_complete() && equal_ignoring_ascii_case(old_value, value_);
    if (!equal) return copy_current();
    pair_matched();
  }

  // A line whose value passed the pair test: kept (the pair is there),
  // dropped or commented out, by the mode.
  void pair_matched() {
    if (mode_ == mode_pair) {
      copy_current();
      finished_ = true;
    } else if (mode_ == mode_delete_pair) {
      skip_current();
      finished_ = true;
    } else {
      comment_current();
    }
  }

  void end_of_input() {
    if (is_adding_mode(mode_)) {
      if (!in_target_) {
        settle();
        out_.write_raw(new_line_end());
        out_.write_raw("[");
        write_text(section_);
        out_.write_raw("]");
        end_changed_line();
      }
      write_key_line();
    }
    // Blank lines that end the last section stay behind its last line.
    write_waiting();
  }

  RawLineSource& in_;
  TextOutput& out_;
  std::uint8_t mode_;
  NameRules rules_;
  std::string_view section_;
  std::string_view key_;
  std::string_view value_;
  std::size_t head_want_;
  std::string_view raw_;   // the current line's bytes as shown (head or whole)
  std::string_view text_;  // its text for matching
  std::string stripped_;   // the text without CRs, when the line holds any
  bool complete_ = false;
  bool has_nul_ = false;
  std::string taken_;  // the current line, when taken whole
  bool taken_whole_ = false;
  bool value_streamed_ = false;  // the current line's value is decided on as it is read
  bool in_target_ = false;
  bool finished_ = false;
  bool open_line_ = false;  // the last line written had no line end of its own
  long long waiting_from_ = -1;
  long long waiting_to_ = -1;
  std::string waiting_memory_;
  RewriteOutcome outcome_;
};

}  // namespace

RewriteOutcome rewrite(RawLineSource& input, TextOutput& output, std::uint8_t mode,
                       const char* section, const char* key, const char* value,
                       NameRules rules) {
  if (is_rename_mode(mode)) {
    auto text = [](const char* given) { return std::string_view(given ? given : ""); };
    if (mode == mode_rename_section)
      return rename_section(input, output, text(section), text(key), rules);
    return rename_key(input, output, text(section), text(key), text(value), rules);
  }
  return Rewriter(input, output, mode, section, key, value, rules).run();
}

}  // namespace quill::profile
