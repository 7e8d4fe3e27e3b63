// How a write makes the key lines it adds: where the rules make new key
// lines like the file's, like the section's last key line above the new
// one, else like the file's first key line, which the write learns from
// the lines it passes; elsewhere as the rules make one alone.
#pragma once

#include <string>
#include <string_view>

#include "profile/rules/line_rules.h"

namespace quill::profile {

class KeyLineStyle {
 public:
  // file_model: the front of the first key line of the text above a part
  // of a text the write is given (up to its value, from its name on), if
  // any; otherwise it is learned from the lines passed.
  KeyLineStyle(const LineRules& rules, std::string_view file_model);

  // Whether the file's first key line is still to be seen: the lines in
  // front of the section are then to be looked at one by one.
  bool learning() const { return follows_file_ && !file_known_; }
  // A key line (v: its view, text: its text) in front of the section a
  // write is about; one inside that section.
  void saw_file_line(const LineView& v, std::string_view text);
  void saw_section_line(const LineView& v, std::string_view text);
  // A new key line of key with value_text; styled_by_file set where no key
  // line of its section stood above it to be its model.
  std::string make(std::string_view key, std::string_view value_text, bool& styled_by_file) const;

  // The front of a key line up to its value, from its name on.
  static std::string model_of(const LineView& v, std::string_view text);

 private:
  const LineRules& rules_;
  const bool follows_file_;
  std::string file_model_;
  bool file_known_ = false;
  std::string section_model_;
  std::string section_indent_;
};

}  // namespace quill::profile
