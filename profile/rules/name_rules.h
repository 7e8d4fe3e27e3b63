// Which rules a read or a write follows, as a small value that callers
// hand down: it refers to one rule set (line_rules.h) and answers the
// questions callers ask of a whole line through it. In every rule set names
// compare ignoring ASCII letter case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "profile/rules/line_rules.h"

namespace quill::profile {

// The reader's class of a line.
enum class LineClass : std::uint8_t {
  comment,   // ";"
  indented,  // no header and no key: begun by white space the rules don't pass over
  header,    // "["
  plain,     // anything else, the empty line included: may be a key line
};

class NameRules {
 public:
  static NameRules exact() { return NameRules(exact_line_rules()); }
  static NameRules trim() { return NameRules(trim_line_rules()); }
  static NameRules config() { return NameRules(config_line_rules()); }
  static NameRules php() { return NameRules(php_line_rules()); }

  const LineRules& rules() const { return *rules_; }
  // The view of a whole line.
  LineView view(std::string_view line) const { return rules_->view(line, true); }

  LineClass line_class(std::string_view line) const;
  // The section name of a header line (the line as read, indentation
  // included): the text after its "[" up to the first "]" or the end.
  std::string_view section_name(std::string_view header_line) const;
  // The key name of a line: the text before its first "=", or the whole
  // line when it has none.
  std::string_view key_name(std::string_view line) const;
  // The value of a key line; empty when the line has no "=" or nothing
  // stands after it.
  std::string_view value(std::string_view line) const;
  // A section or key name as a caller gave it, ready to compare.
  std::string_view given_name(std::string_view name) const { return rules_->given_name(name); }
  // A value as a caller gave it, ready to compare with a line's value.
  std::string_view given_value(std::string_view value) const {
    return rules_->given_value(value);
  }

  // The header line names section / the line is a line of key / the line's
  // value equals value: each ignoring ASCII case.
  bool section_matches(std::string_view header_line, std::string_view section) const;
  bool key_matches(std::string_view line, std::string_view key) const;
  bool pair_matches(std::string_view line, std::string_view value) const;

  // The key line that replaces line: line with value_text in place of its
  // value, all else kept (value_text as it is to be written, quotes
  // included).
  std::string replaced_line(std::string_view line, std::string_view key,
                            std::string_view value_text) const;
  // line with value put in front of its old value.
  std::string inserted_line(std::string_view line, std::string_view key,
                            std::string_view value) const;
  // line with value put behind its old value.
  std::string appended_line(std::string_view line, std::string_view value) const;

  bool operator==(const NameRules& other) const { return rules_ == other.rules_; }

 private:
  explicit NameRules(const LineRules& rules) : rules_(&rules) {}
  const LineRules* rules_;
};

}  // namespace quill::profile
