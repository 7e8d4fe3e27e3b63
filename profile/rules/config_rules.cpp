// The config rules: files as the common Python configuration parser reads
// them with its defaults. A line whose first byte other than white space
// is "#" or ";" is a comment; a header begins its line with "[" and names
// the text up to the line's last "]", exactly as it is written (section
// names compare with their case); a key line holds "=" or ":", the first
// of them is its delimiter, and its name and value are trimmed; names of
// keys compare ignoring case. A line indented deeper than the key line
// above it goes on that key's value, whatever it holds, and blank and
// comment lines inside a value do not end it. Quotes are part of a value.
// A changed key line keeps all but its value: its indentation, its
// delimiter and the blanks around it, and the blanks behind the value.
#include <string>
#include <string_view>

#include "profile/rules/line_rules.h"
#include "profile/text/text_conventions.h"

namespace quill::profile {

namespace {

// The white space the parser strips around names and values: tab, LF, VT,
// FF, CR, space and the four separator controls its text counts as white.
constexpr ByteSet white("\t\n\v\f\r \x1c\x1d\x1e\x1f");
constexpr ByteSet comment_marks("#;");

// The first "=" or ":" from from on; npos when there is none.
std::size_t find_delimiter(std::string_view text, std::size_t from) {
  return text.find_first_of("=:", from);
}

class ConfigRules final : public LineRules {
 public:
  LineView view(std::string_view text, bool whole) const override {
    LineView v;
    v.whole = whole;
    v.indent = white.skip(text, 0);
    v.depth = v.indent;
    if (v.indent == text.size()) {
      v.class_known = whole;
      v.value = v.name = {text.size(), text.size()};
      return v;
    }
    char first = text[v.indent];
    if (comment_marks.has(first)) {
      v.kind = LineKind::comment;
      v.marker_end = v.indent + 1;
      return v;
    }
    if (first == '[' && v.indent == 0) {
      read_header(v, text);
      return v;
    }
    v.kind = LineKind::key;
    // Any indented line may go on a value above: how deep it is decides.
    v.continues = v.indent > 0;
    v.delimiter_at = find_delimiter(text, v.indent);
    // A name longer than the look ends at the first delimiter to come.
    v.delimiter = v.delimiter_at == npos ? '=' : text[v.delimiter_at];
    if (v.delimiter_at == npos && !whole) v.other_delimiter = ':';
    std::size_t name_limit = v.delimiter_at == npos ? text.size() : v.delimiter_at;
    v.name = {v.indent, white.trim_end(text, v.indent, name_limit)};
    v.name_whole = v.delimiter_at != npos || whole;
    if (v.delimiter_at == npos) {
      v.value = {text.size(), text.size()};
      return v;
    }
    v.value = {white.skip(text, v.delimiter_at + 1), text.size()};
    v.value_whole = whole;
    if (whole) v.value.end = white.trim_end(text, v.value.begin, text.size());
    return v;
  }

  LineView class_view(std::string_view text, bool whole) const override {
    return view(text, whole);
  }

  std::string_view given_name(std::string_view name) const override { return name; }

  std::string_view given_value(std::string_view value) const override {
    std::size_t begin = white.skip(value, 0);
    return value.substr(begin, white.trim_end(value, begin, value.size()) - begin);
  }

  // A header begins its line with "[".
  const HeaderStart* header_start() const override {
    static const HeaderStart start{'[', {}};
    return &start;
  }

  bool header_may_name(std::string_view bytes, std::string_view section) const override {
    std::size_t n = section.size();
    if (bytes.size() <= n) return true;
    for (std::size_t i = 0; i < n; ++i) {
      if (bytes[i] == '\r') return true;  // no text: decided on the line
      if (bytes[i] != section[i]) return false;
    }
    // A header without a "]" is named by the rest of its line.
    if (bytes[n] == '\n' || bytes[n] == '\0' || bytes[n] == '\r') return true;
    // The name runs to the line's last "]": a "]" here may be inside it.
    for (std::size_t i = n; i < bytes.size(); ++i) {
      char c = bytes[i];
      if (c == ']') return true;
      if (c == '\n' || c == '\0') return false;
    }
    return true;
  }

  std::optional<ChangedLine> replaced(const LineView& v, std::string_view text,
                                      std::string_view key,
                                      std::string_view value_text) const override {
    if (!v.whole) return std::nullopt;
    return with_value(v, text, key, value_text, v.value.end);
  }

  std::optional<ChangedLine> inserted(const LineView& v, std::string_view text,
                                      std::string_view key,
                                      std::string_view value) const override {
    if (!v.whole) return std::nullopt;
    return with_value(v, text, key, value, v.value.begin);
  }

  std::optional<ChangedLine> appended(const LineView& v, std::string_view text,
                                      std::string_view value) const override {
    if (!v.whole) return std::nullopt;
    std::string out;
    if (v.delimiter_at == npos) {
      out = text.substr(0, v.name.end);
      out += " = ";
      out += value;
      return ChangedLine{0, std::move(out), npos, false};
    }
    out = text.substr(0, v.value.end);
    out += mirrored_blanks(v, text);
    out += value;
    out += text.substr(v.value.end);
    return ChangedLine{0, std::move(out), npos, false};
  }

  std::optional<ChangedLine> uncommented(const LineView& v, std::string_view text) const override {
    if (!v.whole) return std::nullopt;
    // The indentation stays; only the mark goes.
    std::string out(text.substr(0, v.indent));
    out += text.substr(v.marker_end);
    return ChangedLine{0, std::move(out), npos, false};
  }

  std::string key_line(std::string_view key, std::string_view value_text) const override {
    std::string line(key);
    line += " = ";
    line += value_text;
    return line;
  }

  bool key_lines_follow_file() const override { return true; }

  // The model's front (indentation, delimiter and the blanks around it)
  // around the new name; where the model ends at its delimiter, the blanks
  // in front of it go behind it too, as for a changed line.
  std::string key_line_like(std::string_view model, std::string_view key,
                            std::string_view value_text) const override {
    LineView v = view(model, true);
    if (v.kind != LineKind::key || v.delimiter_at == npos) return key_line(key, value_text);
    std::string line(model.substr(0, v.name.begin));
    line += key;
    line += model.substr(v.name.end, v.value.begin - v.name.end);
    line += mirrored_blanks(v, model);
    line += value_text;
    return line;
  }

  const EntryGrouping& entries() const override { return EntryGrouping::values_over_lines(); }
  // Every section has the keys of DEFAULT it lacks; DEFAULT itself none.
  std::string_view fallback_for(std::string_view section) const override {
    return section == default_section ? std::string_view() : default_section;
  }
  // Section names compare with their letter case.
  std::string section_key(std::string_view name) const override { return std::string(name); }
  // A value is laid out over lines at its LFs; a line of it that would read
  // as a comment would be left out of the value.
  ValueFlaw value_flaw(std::string_view value) const override {
    if (value.find('\r') != std::string_view::npos) return {ValueFlaw::Reason::carriage_return};
    if (value.find('\0') != std::string_view::npos) return {ValueFlaw::Reason::nul};
    for (std::size_t lf = value.find('\n'); lf != std::string_view::npos;
         lf = value.find('\n', lf + 1)) {
      std::string_view piece = value.substr(lf + 1);
      piece = piece.substr(0, piece.find('\n'));
      LineView line = view(piece, true);
      if (line.kind == LineKind::comment)
        return {ValueFlaw::Reason::comment_line, piece[line.marker_end - 1]};
    }
    return {};
  }
  // The parser refuses a file with a key line of no name.
  bool writable_key_name(std::string_view name) const override { return !name.empty(); }

  const RunRules& runs() const override {
    static const RunRules rules{white, white, white, {}};
    return rules;
  }

 private:
  static constexpr bool section_names_keep_case_ = true;
  static constexpr std::string_view default_section = "DEFAULT";

  // The line with the key as given and value behind its delimiter (and the
  // blanks around it), then the line's bytes from keep on: the blanks behind
  // the old value (a replace) or the old value itself (an insert). A line
  // without a delimiter gets " = " and value.
  static ChangedLine with_value(const LineView& v, std::string_view text, std::string_view key,
                                std::string_view value, std::size_t keep) {
    std::string out(text.substr(0, v.name.begin));
    out += key;
    if (v.delimiter_at == npos) {
      out += " = ";
      out += value;
      return ChangedLine{0, std::move(out), npos, false};
    }
    out += text.substr(v.name.end, v.value.begin - v.name.end);
    out += mirrored_blanks(v, text);
    out += value;
    out += text.substr(keep);
    return ChangedLine{0, std::move(out), npos, false};
  }

  // A header: its name is the text behind "[" up to the line's last "]"
  // (the first, while the line is not seen whole), compared exactly.
  static void read_header(LineView& v, std::string_view text) {
    v.kind = LineKind::header;
    v.marker_end = 1;
    v.delimiter = ']';
    v.name_exact = section_names_keep_case_;
    v.delimiter_at = v.whole ? text.rfind(']') : text.find(']', 1);
    if (v.delimiter_at == 0) v.delimiter_at = npos;
    v.name = {1, v.delimiter_at == npos ? text.size() : v.delimiter_at};
    v.name_whole = v.whole;
  }
};

}  // namespace

const LineRules& config_line_rules() {
  static const ConfigRules rules;
  return rules;
}

}  // namespace quill::profile
