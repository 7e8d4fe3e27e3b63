// The exact rules: a line's first byte decides its class, a name is every
// byte up to its delimiter, and a value is all that follows the white space
// behind the "=". A changed key line is the caller's key, the "=" and the
// blanks behind it as they lie, and the value, with the old value or the
// old line kept as the mode says.
#include <string>
#include <string_view>

#include "profile/rules/line_rules.h"
#include "profile/text/text_conventions.h"

namespace quill::profile {

namespace {

// The white space of profile text: tab, LF, VT, FF, CR and space.
constexpr ByteSet white("\t\n\v\f\r ");
// A line begun by one of these is blank, or goes on the value above.
constexpr ByteSet blank_starts("\t ");

bool all_white(std::string_view text) { return white.skip(text, 0) == text.size(); }

// The blanks and tabs in front of a line's text.
std::size_t blanks_in_front(std::string_view text) {
  std::size_t n = 0;
  while (n < text.size() && blank_starts.has(text[n])) ++n;
  return n;
}

class ExactRules final : public LineRules {
 public:
  LineView view(std::string_view text, bool whole) const override {
    LineView v;
    v.whole = whole;
    v.value_runs_to_end = true;
    if (text.empty()) {
      v.class_known = whole;
      return v;
    }
    char first = text[0];
    if (first == ';') {
      v.kind = LineKind::comment;
      v.marker_end = 1;
      return v;
    }
    if (first == '[') {
      v.kind = LineKind::header;
      v.marker_end = 1;
      read_name(v, text, 1, ']');
      return v;
    }
    read_name(v, text, 0, '=');
    if (blank_starts.has(first)) {
      v.kind = all_white(text) ? LineKind::blank : LineKind::continuation;
      v.depth = blanks_in_front(text);
      // White space as far as the bytes go is taken as a blank line: it
      // continues nothing. An indented line that holds "=" is a setting of
      // its own to every other reader of such files: it continues no value
      // (and, indented, holds no key either).
      if (v.kind == LineKind::continuation) {
        v.continues = v.delimiter_at == npos;
        v.continues_known = v.delimiter_at != npos || whole;
      }
    } else {
      v.kind = white.has(first) ? LineKind::other : LineKind::key;
    }
    if (v.delimiter_at != npos) {
      v.value = {white.skip(text, v.delimiter_at + 1), text.size()};
      v.value_whole = whole;
    } else {
      v.value = {text.size(), text.size()};
    }
    return v;
  }

  // The first byte decides the class, and the rest is cheap to read.
  LineView class_view(std::string_view text, bool whole) const override {
    return view(text, whole);
  }

  std::string_view given_name(std::string_view name) const override { return name; }
  std::string_view given_value(std::string_view value) const override { return value; }

  const HeaderStart* header_start() const override {
    static const HeaderStart start{'[', {}};
    return &start;
  }

  bool header_may_name(std::string_view bytes, std::string_view section) const override {
    std::size_t n = section.size();
    if (bytes.size() <= n) return true;
    for (std::size_t i = 0; i < n; ++i) {
      if (bytes[i] == '\r') return true;  // no text: decided on the line
      if (fold_ascii(bytes[i]) != fold_ascii(section[i])) return false;
    }
    char next = bytes[n];
    return next == ']' || next == '\n' || next == '\r' || next == '\0';
  }

  std::optional<ChangedLine> replaced(const LineView& v, std::string_view text,
                                      std::string_view key,
                                      std::string_view value_text) const override {
    if (v.delimiter_at == npos) return ChangedLine{0, key_line(key, value_text), npos, false};
    std::optional<std::string> head = head_of_value(v, text, key);
    if (!head) return std::nullopt;
    *head += value_text;
    return ChangedLine{0, std::move(*head), npos, false};
  }

  std::optional<ChangedLine> inserted(const LineView& v, std::string_view text,
                                      std::string_view key,
                                      std::string_view value) const override {
    // The old value follows the new one; a bare key has none (bytes
    // behind a NUL that ends its text stay).
    if (v.delimiter_at == npos) return ChangedLine{0, key_line(key, value), text.size(), false};
    std::optional<std::string> head = head_of_value(v, text, key);
    // White space behind the "=" longer than a look is passed over as it
    // is read, not held: the value follows the "=".
    if (!head) return ChangedLine{0, key_line(key, value), v.delimiter_at + 1, true};
    *head += value;
    return ChangedLine{0, std::move(*head), v.value.begin, false};
  }

  std::optional<ChangedLine> appended(const LineView& v, std::string_view text,
                                      std::string_view value) const override {
    // The line as it lies, then the value; where the text ends before the
    // line does (at a NUL), the value goes at the text's end, where a read
    // finds it, and the bytes behind follow.
    std::string added = v.delimiter_at == npos ? "=" : "";
    added += value;
    if (!v.whole) return ChangedLine{npos, added, npos, false};
    return ChangedLine{text.size(), added, text.size(), false};
  }

  std::optional<ChangedLine> uncommented(const LineView& v, std::string_view) const override {
    return ChangedLine{0, {}, v.marker_end, false};
  }

  const RunRules& runs() const override {
    static const RunRules rules{white, {}, {}, {}};
    return rules;
  }

 private:
  // A changed line up to its value: key, then the "=" and the blanks behind
  // it as they lie; none while those may go on past the bytes looked at.
  static std::optional<std::string> head_of_value(const LineView& v, std::string_view text,
                                                  std::string_view key) {
    if (!v.whole && v.value.begin == text.size()) return std::nullopt;
    std::string head(key);
    head += text.substr(v.delimiter_at, v.value.begin - v.delimiter_at);
    return head;
  }

  // The name from from up to the first delimiter, or the end of text.
  static void read_name(LineView& v, std::string_view text, std::size_t from, char delimiter) {
    v.delimiter = delimiter;
    v.delimiter_at = text.find(delimiter, from);
    v.name = {from, v.delimiter_at == npos ? text.size() : v.delimiter_at};
    v.name_whole = v.delimiter_at != npos || v.whole;
  }
};

}  // namespace

const LineRules& exact_line_rules() {
  static const ExactRules rules;
  return rules;
}

}  // namespace quill::profile
