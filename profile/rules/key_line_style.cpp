#include "profile/rules/key_line_style.h"

namespace quill::profile {

KeyLineStyle::KeyLineStyle(const LineRules& rules, std::string_view file_model)
    : rules_(rules),
      follows_file_(rules.key_lines_follow_file()),
      file_model_(file_model),
      file_known_(!file_model.empty()) {}

std::string KeyLineStyle::model_of(const LineView& v, std::string_view text) {
  return std::string(text.substr(v.name.begin, v.value.begin - v.name.begin));
}

void KeyLineStyle::saw_file_line(const LineView& v, std::string_view text) {
  if (file_known_ || v.delimiter_at == npos) return;
  file_model_ = model_of(v, text);
  file_known_ = true;
}

// A new key line below it takes its style; its indentation too, unless a
// line without a delimiter (which a line indented deeper would go on)
// stands between them.
void KeyLineStyle::saw_section_line(const LineView& v, std::string_view text) {
  if (!follows_file_) return;
  saw_file_line(v, text);
  if (v.delimiter_at == npos) {
    section_indent_.clear();
    return;
  }
  section_model_ = model_of(v, text);
  section_indent_ = text.substr(0, v.name.begin);
}

std::string KeyLineStyle::make(std::string_view key, std::string_view value_text,
                               bool& styled_by_file) const {
  if (!section_model_.empty())
    return rules_.key_line_like(section_indent_ + section_model_, key, value_text);
  styled_by_file = true;
  return rules_.key_line_like(file_model_, key, value_text);
}

}  // namespace quill::profile
