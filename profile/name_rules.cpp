#include "profile/name_rules.h"

#include "profile/text_conventions.h"

namespace quill::profile {

namespace {

std::size_t skip_space(std::string_view text, std::size_t from) {
  while (from < text.size() && is_profile_space(text[from])) ++from;
  return from;
}

// The end of text[from, to) without its trailing white space.
std::size_t trim_end(std::string_view text, std::size_t from, std::size_t to) {
  while (to > from && is_profile_space(text[to - 1])) --to;
  return to;
}

std::string_view trim_both(std::string_view text) {
  std::size_t begin = skip_space(text, 0);
  return text.substr(begin, trim_end(text, begin, text.size()) - begin);
}

bool is_quote(char c) { return c == '"' || c == '\''; }

// Narrows [begin, end) of text to the inside of one pair of matching quotes
// around it, when it is longer than one byte.
void strip_quotes(std::string_view text, std::size_t& begin, std::size_t& end) {
  if (end - begin > 1 && is_quote(text[begin]) && text[end - 1] == text[begin]) {
    ++begin;
    --end;
  }
}

// Under the trim rules, what goes behind the "=" of a changed line whose old
// value is empty and which ends at its "=": the blanks that stand in front
// of the "=", so "port =" becomes "port = 1" rather than "port =1".
std::string_view mirrored_blanks(std::string_view line, const KeyLineLayout& parts) {
  if (parts.equals == KeyLineLayout::npos || parts.equals + 1 != line.size()) return {};
  return line.substr(parts.name_end, parts.equals - parts.name_end);
}

}  // namespace

std::size_t NameRules::indentation(std::string_view line) const {
  return trims() ? skip_space(line, 0) : 0;
}

LineClass NameRules::line_class(std::string_view line) const {
  std::size_t at = indentation(line);
  if (at == line.size()) return LineClass::plain;
  char first = line[at];
  if (first == ';') return LineClass::comment;
  if (is_profile_space(first)) return LineClass::indented;
  if (first == '[') return LineClass::header;
  return LineClass::plain;
}

std::string_view NameRules::section_name(std::string_view header_line) const {
  std::string_view after = header_line.substr(indentation(header_line));
  if (!after.empty()) after.remove_prefix(1);  // the "["
  std::string_view name = after.substr(0, after.find(']'));
  return trims() ? trim_both(name) : name;
}

KeyLineLayout NameRules::layout(std::string_view line) const {
  KeyLineLayout parts;
  parts.name_begin = indentation(line);
  parts.equals = line.find('=', parts.name_begin);
  std::size_t name_limit = parts.equals == KeyLineLayout::npos ? line.size() : parts.equals;
  parts.name_end = trims() ? trim_end(line, parts.name_begin, name_limit) : name_limit;
  if (parts.equals == KeyLineLayout::npos) {
    parts.value_begin = parts.value_end = line.size();
    return parts;
  }
  parts.value_begin = skip_space(line, parts.equals + 1);
  parts.value_end = line.size();
  if (trims()) {
    parts.value_end = trim_end(line, parts.value_begin, line.size());
    strip_quotes(line, parts.value_begin, parts.value_end);
  }
  return parts;
}

std::string_view NameRules::key_name(std::string_view line) const {
  KeyLineLayout parts = layout(line);
  return line.substr(parts.name_begin, parts.name_end - parts.name_begin);
}

std::string_view NameRules::value(std::string_view line) const {
  KeyLineLayout parts = layout(line);
  return line.substr(parts.value_begin, parts.value_end - parts.value_begin);
}

std::string_view NameRules::given_name(std::string_view name) const {
  return trims() ? trim_both(name) : name;
}

std::string_view NameRules::given_value(std::string_view value) const {
  if (!trims()) return value;
  std::size_t begin = skip_space(value, 0);
  std::size_t end = trim_end(value, begin, value.size());
  strip_quotes(value, begin, end);
  return value.substr(begin, end - begin);
}

bool NameRules::section_matches(std::string_view header_line, std::string_view section) const {
  return equal_ignoring_ascii_case(section_name(header_line), given_name(section));
}

bool NameRules::key_matches(std::string_view line, std::string_view key) const {
  return equal_ignoring_ascii_case(key_name(line), given_name(key));
}

bool NameRules::pair_matches(std::string_view line, std::string_view value) const {
  KeyLineLayout parts = layout(line);
  if (parts.equals == KeyLineLayout::npos) return false;
  return equal_ignoring_ascii_case(
      line.substr(parts.value_begin, parts.value_end - parts.value_begin), given_value(value));
}

std::string NameRules::replaced_line(std::string_view line, std::string_view key,
                                     std::string_view value_text) const {
  std::string out;
  KeyLineLayout parts = layout(line);
  if (trims()) {
    out = line.substr(0, parts.name_begin);
    out += given_name(key);
    if (parts.equals != KeyLineLayout::npos) {
      // The blanks in front of "=", the "=" and the blanks behind it.
      std::size_t after = skip_space(line, parts.equals + 1);
      out += line.substr(parts.name_end, after - parts.name_end);
      out += mirrored_blanks(line, parts);
    } else {
      out += '=';
    }
  } else {
    out = key;
    out += '=';
  }
  out += value_text;
  return out;
}

std::string NameRules::inserted_line(std::string_view line, std::string_view key,
                                     std::string_view value) const {
  KeyLineLayout parts = layout(line);
  std::string out;
  if (parts.equals == KeyLineLayout::npos) {
    // The key alone: it gets "=" and the value.
    out = line.substr(0, parts.name_end);
    out += '=';
    out += value;
    return out;
  }
  if (trims()) {
    out = line.substr(0, parts.name_begin);
    out += given_name(key);
    out += line.substr(parts.name_end, parts.value_begin - parts.name_end);
    out += mirrored_blanks(line, parts);
  } else {
    out = key;
    out += '=';
  }
  out += value;
  out += line.substr(parts.value_begin);
  return out;
}

std::string NameRules::appended_line(std::string_view line, std::string_view value) const {
  KeyLineLayout parts = layout(line);
  std::string out;
  if (parts.equals == KeyLineLayout::npos) {
    out = line.substr(0, parts.name_end);
    out += '=';
    out += value;
    return out;
  }
  out = line.substr(0, parts.value_end);
  if (trims()) out += mirrored_blanks(line, parts);
  out += value;
  out += line.substr(parts.value_end);
  return out;
}

void RunNameMatch::operator()(std::string_view run) {
  for (char c : run) {
    if (!equal_) return;
    if (trims_ && is_profile_space(c)) {
      if (!started_) continue;
      // Blanks inside the name must match it; trailing ones need not.
      if (!blanks_differ_ && tentative_ < wanted_.size() && wanted_[tentative_] == c)
        ++tentative_;
      else
        blanks_differ_ = true;
      continue;
    }
    started_ = true;
    if (blanks_differ_ || tentative_ >= wanted_.size() ||
        fold_ascii(wanted_[tentative_]) != fold_ascii(c)) {
      equal_ = false;
      return;
    }
    seen_ = ++tentative_;
  }
}

void ValueShape::operator()(std::string_view run) {
  if (run.empty()) return;
  if (size_ == 0) first_ = run[0];
  for (std::size_t i = run.size(); i > 0; --i) {
    if (!is_profile_space(run[i - 1])) {
      text_end_ = size_ + i;
      last_ = run[i - 1];
      break;
    }
  }
  size_ += run.size();
}

std::size_t ValueShape::begin(NameRules rules) const {
  if (!rules.trims()) return 0;
  return text_end_ > 1 && is_quote(first_) && last_ == first_ ? 1 : 0;
}

std::size_t ValueShape::end(NameRules rules) const {
  if (!rules.trims()) return size_;
  return text_end_ - begin(rules);
}

}  // namespace quill::profile
