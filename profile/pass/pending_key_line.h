// A changed key line of a value that goes on over lines, held back until
// the lines below it show how the lines that continue the key are
// indented: the line, and the pieces of the new value that go on lines of
// their own behind it, indented like the key's first old continuation
// (four blanks deeper than the key line where it has none).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "profile/rules/line_rules.h"

namespace quill::profile {

class PendingKeyLine {
 public:
  explicit PendingKeyLine(const LineRules& rules) : rules_(rules) {}

  bool held() const { return held_; }
  // The pieces of the new value behind its first, each to go on a line of
  // its own behind the key line.
  void set_tail(std::vector<std::string_view>::const_iterator begin,
                std::vector<std::string_view>::const_iterator end) {
    tail_.assign(begin, end);
  }
  // The last of them (there is one), to which an insert adds the old value.
  std::string& last_piece() { return tail_.back(); }
  // Holds line; a key line whose value begins on the next line
  // (value_below) ends at its delimiter.
  void hold(std::string line, bool value_below);
  // The line held is line now (an append that passed its line).
  void replace_line(std::string line) { line_ = std::move(line); }
  // Learns how the lines that continue the key are indented from the first.
  void learn_indent(std::string_view text);
  // The held line and the lines of its pieces, as one text whose LFs end
  // lines, and none held from now on; value_goes_on: old lines of the value
  // follow them. None where nothing is held.
  std::optional<std::string> take(bool value_goes_on);

  // An append's line as it lay, its line end included: what is written in
  // its place where it is not the value's last line after all.
  std::string original;

 private:
  const LineRules& rules_;
  bool held_ = false;
  std::string line_;  // as it is to be written
  std::vector<std::string> tail_;
  std::string key_indent_;
  std::optional<std::string> indent_;  // of the key's first old continuation
};

}  // namespace quill::profile
