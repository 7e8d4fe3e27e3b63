#include "profile/rewrite.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "profile/name_rules.h"
#include "profile/text_conventions.h"

namespace quill::profile {

std::uint8_t WriteMode = mode_plain;

namespace {

using platform::TextInput;
using platform::TextOutput;

// Held blank lines are kept in memory until the section shows where they
// go; a run larger than this is refused rather than grown without bound.
constexpr std::size_t held_limit = 16u << 20;

// Empty (a NUL first byte reads as empty too), or begun by LF, tab or space.
bool is_engine_blank(std::string_view head) {
  if (head.empty()) return true;
  char c = head[0];
  return c == '\0' || c == '\n' || c == '\t' || c == ' ';
}

bool all_white(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return is_profile_space(c); });
}

class Rewriter : private TextInput::LineTest {
 public:
  Rewriter(TextInput& in, TextOutput& out, std::uint8_t mode, const char* section,
           const char* key, const char* value, NameRules rules)
      : in_(in),
        out_(out),
        mode_(mode),
        rules_(rules),
        section_(rules.given_name(section)),
        key_(rules.given_name(key ? key : "")),
        value_(value ? value : ""),
        head_want_(std::min<std::size_t>(TextInput::max_head,
                                         std::max<std::size_t>(4096, section_.size() + key_.size() +
                                                                         value_.size() + 64))) {
    outcome_.result_count = value ? saturated_count(value_.size()) : 1;
  }

  RewriteOutcome run() {
    while (!finished_) {
      if (!in_target_) {
        // Under rules whose headers may be indented, every line is looked at.
        if (rules_.headers_start_lines() && !in_.copy_lines_until(out_, '[', *this)) break;
        TextInput::LineHead head;
        if (!next_line(head)) break;
        in_target_ = names_section(head);
        if (in_target_ && mode_ == mode_delete_section)
          skip_current();
        else
          copy_current();
        continue;
      }
      TextInput::LineHead head;
      if (!next_line(head)) break;
      in_target_line(head);
      if (!outcome_.complete) return outcome_;
    }
    if (finished_) {
      in_.copy_rest(out_);
    } else {
      end_of_input();
    }
    return outcome_;
  }

 private:
  // The line's text for matching: up to its first NUL.
  static std::string_view text_of(const TextInput::LineHead& head) {
    std::string_view t = head.text;
    std::size_t nul = t.find('\0');
    return nul == std::string_view::npos ? t : t.substr(0, nul);
  }
  static bool text_complete(const TextInput::LineHead& head) {
    return head.complete || head.text.find('\0') != std::string_view::npos;
  }

  // A whole header line seen during a bulk copy: the copy stops at the target.
  bool stops_at(std::string_view line) const override {
    return header_names_section(line.substr(0, line.find('\0')));
  }

  bool header_names_section(std::string_view text) const {
    return match_name(text.substr(1), section_, ']') != 0;
  }

  // A header line names the section when the text after its "[" up to the
  // first "]" (or the end) equals it; decided only on text that holds the "]"
  // or ends.
  bool names_section(const TextInput::LineHead& head) const {
    if (rules_.trims())
      return rules_.line_class(text_of(head)) == LineClass::header &&
             rules_.section_matches(text_of(head), section_);
    std::string_view name = text_of(head).substr(1);
    if (name.find(']') == std::string_view::npos && !text_complete(head)) return false;
    return header_names_section(text_of(head));
  }

  // Shows the next line. When its head is too short for a decision that the
  // rest of the line could still change (a name, a value or a run of white
  // space longer than the head), the whole line is taken into memory and
  // decided on and written from there.
  bool next_line(TextInput::LineHead& head) {
    taken_whole_ = false;
    if (!in_.peek_line(head_want_, head)) return false;
    // The trim rules decide on whole lines.
    if (!text_complete(head) && (rules_.trims() || needs_whole_line(head))) {
      taken_.clear();
      in_.take_line(taken_);
      taken_whole_ = true;
      head.text = taken_;
      head.complete = true;
    }
    return true;
  }

  static bool starts_ignoring_case(std::string_view whole, std::string_view part) {
    return part.size() <= whole.size() &&
           equal_ignoring_ascii_case(whole.substr(0, part.size()), part);
  }

  bool needs_whole_line(const TextInput::LineHead& head) const {
    std::string_view text = text_of(head);
    if (text.empty()) return false;
    if (!in_target_) {
      std::string_view name = text.substr(1);
      return text[0] == '[' && name.find(']') == std::string_view::npos &&
             starts_ignoring_case(section_, name);
    }
    if (text[0] == ';' || text[0] == '[' || is_engine_blank(head.text) || mode_ == mode_blind ||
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

  // Writes the current line from byte from on (no line end) and consumes it.
  void copy_current_from(std::size_t from) {
    if (taken_whole_)
      out_.write_raw(std::string_view(taken_).substr(from));
    else
      in_.copy_line(out_, from);
  }

  void add_to_result(std::size_t n) {
    outcome_.result_count = saturated_count(static_cast<std::size_t>(outcome_.result_count) + n);
  }

  void copy_current() {
    copy_current_from(0);
    out_.end_line();
  }

  void skip_current() {
    if (!taken_whole_) in_.skip_line();
  }

  void write_key_line() {
    out_.write_text(key_);
    if (mode_ == mode_quoted) {
      out_.write_raw("=\"");
      out_.write_text(value_);
      out_.write_raw("\"");
    } else {
      out_.write_raw("=");
      out_.write_text(value_);
    }
    out_.end_line();
  }

  void hold_current() {
    std::size_t start = held_.size();
    if (taken_whole_)
      held_ += taken_;
    else
      in_.take_line(held_);
    held_ends_.push_back(held_.size());
    if (held_white_ && !all_white(std::string_view(held_).substr(start))) held_white_ = false;
    if (held_.size() > held_limit) outcome_.complete = false;
  }

  void release_held() {
    std::size_t start = 0;
    for (std::size_t end : held_ends_) {
      out_.write_raw(std::string_view(held_).substr(start, end - start));
      out_.end_line();
      start = end;
    }
    held_.clear();
    held_ends_.clear();
    held_white_ = true;
  }

  // The engine's classes: under the exact rules by the first byte, under the
  // trim rules by the first byte after the indentation; a blank line is then
  // one of white space alone.
  bool is_comment(std::string_view text) const {
    return rules_.trims() ? rules_.line_class(text) == LineClass::comment
                          : !text.empty() && text[0] == ';';
  }
  bool is_header(std::string_view text) const {
    return rules_.trims() ? rules_.line_class(text) == LineClass::header
                          : !text.empty() && text[0] == '[';
  }
  bool is_blank(const TextInput::LineHead& head) const {
    return rules_.trims() ? all_white(text_of(head)) : is_engine_blank(head.text);
  }

  void in_target_line(const TextInput::LineHead& head) {
    std::string_view text = text_of(head);
    if (is_comment(head.text)) return copy_current();
    if (mode_ == mode_blind) {
      write_key_line();
      copy_current();
      finished_ = true;
      return;
    }
    if (is_blank(head)) return hold_current();
    if (is_header(head.text)) {
      finished_ = true;
      if (is_adding_mode(mode_)) write_key_line();
      release_held();
      return copy_current();
    }
    release_held();
    if (mode_ == mode_delete_section) return skip_current();
    // The key match needs the text before the first "=", or the whole text.
    std::size_t equals = text.find('=');
    bool decided = equals != std::string_view::npos || text_complete(head);
    if (!decided || !rules_.key_matches(text, key_)) return copy_current();
    if (rules_.trims()) return trimmed_matching_line(text, equals);
    matching_line(head, text, equals);
  }

  // A line of the key under the trim rules, which is always whole: the
  // changed line is made by the rules, so it keeps its indentation and the
  // blanks around its "=".
  void trimmed_matching_line(std::string_view text, std::size_t equals) {
    switch (mode_) {
      case mode_quoted: {
        add_to_result(2);
        std::string quoted(value_.size() + 2, '"');
        value_.copy(quoted.data() + 1, value_.size());
        return replace_current(rules_.replaced_line(text, key_, quoted));
      }
      case mode_plain:
        return replace_current(rules_.replaced_line(text, key_, value_));
      case mode_insert:
        return replace_current(rules_.inserted_line(text, key_, value_));
      case mode_append:
        return replace_current(rules_.appended_line(text, value_));
      case mode_pair:
      case mode_delete_pair:
      case mode_comment_pair:
        if (equals == std::string_view::npos || !rules_.pair_matches(text, value_))
          return copy_current();
        if (mode_ == mode_pair) {
          copy_current();
          finished_ = true;
        } else if (mode_ == mode_delete_pair) {
          skip_current();
          finished_ = true;
        } else {
          out_.write_raw(";");
          copy_current();
        }
        return;
      default:
        return matching_line_common();
    }
  }

  void replace_current(const std::string& line) {
    skip_current();
    out_.write_text(line);
    out_.end_line();
    finished_ = true;
  }

  // What the comment and delete modes do with a line of the key, under
  // either rules.
  void matching_line_common() {
    if (mode_ == mode_comment_key) {
      out_.write_raw(";");
      copy_current();
      add_to_result(1);
    } else if (mode_ == mode_delete_key) {
      skip_current();
      finished_ = true;
    } else {
      copy_current();
    }
  }

  void matching_line(const TextInput::LineHead& head, std::string_view text, std::size_t equals) {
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
        if (has_equals) {
          std::size_t from = old_value_offset(text);
          out_.write_text(key_);
          out_.write_raw("=");
          out_.write_text(value_);
          copy_current_from(from);
        } else {
          // A bare key: taken as the key with an empty value.
          copy_current_from(0);
          out_.write_raw("=");
          out_.write_text(value_);
        }
        out_.end_line();
        finished_ = true;
        return;
      case mode_append:
        copy_current_from(0);
        if (!has_equals) out_.write_raw("=");
        out_.write_text(value_);
        out_.end_line();
        finished_ = true;
        return;
      case mode_comment_key:
      case mode_delete_key:
        return matching_line_common();
      case mode_pair:
      case mode_delete_pair:
      case mode_comment_pair:
        return pair_test(head, text, equals);
      default:
        return copy_current();
    }
  }

  // Where the old value starts: behind the "=" and its leading white space.
  static std::size_t old_value_offset(std::string_view text) {
    return text.size() - value_of(text).size();
  }

  void pair_test(const TextInput::LineHead& head, std::string_view text, std::size_t equals) {
    if (equals == std::string_view::npos) return copy_current();
    std::string_view old_value = text.substr(old_value_offset(text));
    // The old value is whole only when the line's text ends in the head.
    bool equal = text_complete(head) && equal_ignoring_ascii_case(old_value, value_);
    if (!equal) return copy_current();
    if (mode_ == mode_pair) {
      copy_current();
      finished_ = true;
    } else if (mode_ == mode_delete_pair) {
      skip_current();
      finished_ = true;
    } else {
      out_.write_raw(";");
      copy_current();
    }
  }

  void end_of_input() {
    if (is_adding_mode(mode_)) {
      if (!in_target_) {
        out_.end_line();
        out_.write_raw("[");
        out_.write_text(section_);
        out_.write_raw("]");
        out_.end_line();
      }
      write_key_line();
    }
    // Trailing blank lines of the last section go only when they are white
    // space alone; a held line with text is written back.
    if (!held_white_) release_held();
  }

  TextInput& in_;
  TextOutput& out_;
  std::uint8_t mode_;
  NameRules rules_;
  std::string_view section_;
  std::string_view key_;
  std::string_view value_;
  std::size_t head_want_;
  std::string taken_;  // the current line, when taken whole
  bool taken_whole_ = false;
  bool in_target_ = false;
  bool finished_ = false;
  std::string held_;
  std::vector<std::size_t> held_ends_;
  bool held_white_ = true;
  RewriteOutcome outcome_;
};

}  // namespace

RewriteOutcome rewrite(TextInput& input, TextOutput& output, std::uint8_t mode,
                       const char* section, const char* key, const char* value,
                       NameRules rules) {
  return Rewriter(input, output, mode, section, key, value, rules).run();
}

}  // namespace quill::profile

std::int16_t profile_rewrite(quill::platform::TextInput& input,
                             quill::platform::TextOutput& output, const char* section,
                             const char* key, const char* value) {
  return quill::profile::rewrite(input, output, quill::profile::WriteMode, section, key, value)
      .result_count;
}
