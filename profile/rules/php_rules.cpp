// The php rules: files as PHP's ini reader reads them with its raw scanner
// and sections kept apart. A line whose first byte other than blanks is ";"
// is a comment; a header begins with "[" and names the text up to the first
// "]", as it lies; a key line holds "=", and its name and value are
// trimmed of blanks and tabs. Names compare exactly. A ";" outside quotes
// ends a value; a value that begins with '"' and ends, comment aside, with
// the line's last '"' loses those two quotes, and nothing in it is decoded.
// A line without "=" holds no entry. The last line of a repeated key is the
// one that counts, and a later section of a name replaces an earlier one.
// Keys in front of the first header form the section with the empty name.
#include <algorithm>
#include <string>
#include <string_view>

#include "profile/rules/line_rules.h"
#include "profile/text/text_conventions.h"

namespace quill::profile {

namespace {

// The blanks PHP trims around names and values.
constexpr ByteSet white("\t ");
constexpr ByteSet quotes("\"");

// Lines that continue nothing; a key line needs its "=" to hold an entry.
class PhpEntries final : public EntryGrouping {
 public:
  Match joins_value(const LineView&, std::size_t) const override { return Match::no; }
  bool value_may_go_on(const LineView&) const override { return false; }
  bool may_lie_inside(LineKind) const override { return false; }
  bool names_entry(bool delimited) const override { return delimited; }
  bool laid_out_over_lines(std::string_view) const override { return false; }
  bool indentation_joins(std::size_t) const override { return false; }
};

// Where the value that begins at begin ends, and whether it loses a pair of
// quotes: a value that begins with '"' runs, past any ";", to the line's
// last '"'; from there a ";" ends the line's value; the blanks in front of
// that end are dropped. The quotes go when nothing but blanks follows the
// closing one.
struct ValueBounds {
  Span span;
  bool quoted = false;
  std::size_t comment = npos;  // where an inline comment begins
};

ValueBounds value_bounds(std::string_view text, std::size_t begin) {
  ValueBounds b;
  std::size_t scan_from = begin;
  std::size_t closing = npos;
  if (begin < text.size() && text[begin] == '"') {
    std::size_t last = text.rfind('"');
    if (last > begin) {
      closing = last;
      scan_from = last + 1;
    }
  }
  b.comment = text.find(';', scan_from);
  std::size_t end = b.comment == npos ? text.size() : b.comment;
  end = white.trim_end(text, begin, end);
  if (closing != npos && end == closing + 1) {
    b.span = {begin + 1, closing};
    b.quoted = true;
  } else {
    b.span = {begin, end};
  }
  return b;
}

class PhpRules final : public LineRules {
 public:
  LineView view(std::string_view text, bool whole) const override {
    LineView v = class_view(text, whole);
    if (v.kind != LineKind::key) return v;
    v.delimiter = '=';
    v.name_exact = true;
    // A ";" in front of the "=" begins a comment: the line holds no entry.
    std::size_t semicolon = text.find(';', v.indent);
    v.delimiter_at = text.find('=', v.indent);
    if (v.delimiter_at != npos && semicolon < v.delimiter_at) v.delimiter_at = npos;
    std::size_t name_limit = v.delimiter_at == npos ? std::min(semicolon, text.size())
                                                    : v.delimiter_at;
    v.name = {v.indent, white.trim_end(text, v.indent, name_limit)};
    v.name_whole = v.delimiter_at != npos || whole;
    if (v.delimiter_at == npos) {
      v.value = {text.size(), text.size()};
      return v;
    }
    v.value = {white.skip(text, v.delimiter_at + 1), text.size()};
    v.value_whole = whole;
    if (whole) {
      ValueBounds b = value_bounds(text, v.value.begin);
      v.value = b.span;
      v.quoted = b.quoted;
    }
    return v;
  }

  LineView class_view(std::string_view text, bool whole) const override {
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
    if (first == ';') {
      v.kind = LineKind::comment;
      v.marker_end = v.indent + 1;
      return v;
    }
    if (first == '[') {
      v.kind = LineKind::header;
      v.marker_end = v.indent + 1;
      v.delimiter = ']';
      v.name_exact = true;
      v.delimiter_at = text.find(']', v.marker_end);
      v.name = {v.marker_end, v.delimiter_at == npos ? text.size() : v.delimiter_at};
      v.name_whole = v.delimiter_at != npos || whole;
      return v;
    }
    v.kind = LineKind::key;
    return v;
  }

  std::string_view given_name(std::string_view name) const override { return name; }
  std::string_view given_value(std::string_view value) const override { return value; }

  const HeaderStart* header_start() const override {
    static const HeaderStart start{'[', white};
    return &start;
  }

  bool header_may_name(std::string_view bytes, std::string_view section) const override {
    std::size_t n = section.size();
    if (bytes.size() <= n) return true;
    for (std::size_t i = 0; i < n; ++i) {
      if (bytes[i] == '\r') return true;  // no text: decided on the line
      if (bytes[i] != section[i]) return false;
    }
    char next = bytes[n];
    return next == ']' || next == '\n' || next == '\r' || next == '\0';
  }

  std::optional<ChangedLine> replaced(const LineView& v, std::string_view text,
                                      std::string_view key,
                                      std::string_view value_text) const override {
    if (!v.whole) return std::nullopt;
    std::string out(text.substr(0, v.name.begin));
    out += key;
    if (v.delimiter_at == npos) {
      out += " = ";
      out += value_text;
      return ChangedLine{0, std::move(out), npos, false};
    }
    std::size_t after = white.skip(text, v.delimiter_at + 1);
    out += text.substr(v.name.end, after - v.name.end);
    out += mirrored_blanks(v, text);
    out += value_text;
    // What followed the old value stays: the blanks and an inline comment.
    std::size_t behind = v.quoted ? v.value.end + 1 : v.value.end;
    std::string_view rest = text.substr(behind);
    out += rest;
    // A '"' in the comment would be taken for the end of a quoted value.
    if (value_text.starts_with('"') && rest.find('"') != std::string_view::npos) {
      out.resize(out.size() - rest.size());
      out.resize(white.trim_end(out, 0, out.size()));
    }
    return ChangedLine{0, std::move(out), npos, false};
  }

  std::optional<ChangedLine> inserted(const LineView& v, std::string_view text,
                                      std::string_view key,
                                      std::string_view value) const override {
    if (!v.whole) return std::nullopt;
    std::string joined(value);
    joined += v.value.of(text);
    return replaced(v, text, key, quoted_if_needed(joined));
  }

  std::optional<ChangedLine> appended(const LineView& v, std::string_view text,
                                      std::string_view value) const override {
    if (!v.whole) return std::nullopt;
    std::string joined(v.value.of(text));
    joined += value;
    return replaced(v, text, v.name.of(text), quoted_if_needed(joined));
  }

  std::optional<ChangedLine> uncommented(const LineView& v, std::string_view text) const override {
    if (!v.whole) return std::nullopt;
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

  const EntryGrouping& entries() const override {
    static const PhpEntries grouping;
    return grouping;
  }

  std::string section_key(std::string_view name) const override { return std::string(name); }
  std::string key_name_key(std::string_view name) const override { return std::string(name); }

  // PHP refuses a file whose key names hold these bytes, or that are one of
  // the words it reads as a constant; a ";" would begin a comment.
  KeyFlaw key_flaw(std::string_view name) const override {
    // An array key, name[index]: the brackets are the scanner's own there,
    // and neither part may hold one.
    std::string_view index;
    if (std::size_t open = name.find('['); open != std::string_view::npos && open > 0 &&
                                          name.back() == ']') {
      index = name.substr(open + 1, name.size() - open - 2);
      name = name.substr(0, open);
    }
    for (std::string_view part : {name, index})
      for (char c : part)
        if (std::string_view("\"{}|&~![]()^$;").find(c) != std::string_view::npos &&
            (c != ']' || part.data() == index.data()))
          return {KeyFlaw::Reason::byte, c};
    static constexpr std::string_view words[] = {"null", "yes", "no",  "true",
                                                 "false", "on", "off", "none"};
    for (std::string_view word : words)
      if (equal_ignoring_ascii_case(name, word)) return {KeyFlaw::Reason::reserved_word};
    return {};
  }
  bool writable_key_name(std::string_view name) const override { return !name.empty(); }

  std::string written_value(std::string_view value) const override {
    return quoted_if_needed(value);
  }

  bool keys_in_front_of_headers(std::string_view section) const override {
    return section.empty();
  }
  RepeatedKey counting_line() const override { return RepeatedKey::last; }
  // Each "k[] = v" line is an element of the array k.
  bool every_line_listed(std::string_view name) const override { return name.ends_with("[]"); }
  RepeatedSection repeated_sections() const override { return RepeatedSection::last_replaces; }

  const RunRules& runs() const override {
    static const RunRules rules{white, white, white, quotes, ByteSet(";")};
    return rules;
  }

 private:
  // value as a key line holds it so that a read gives it back: in quotes
  // where it has blanks at either end, a ";" or begins with '"'.
  static std::string quoted_if_needed(std::string_view value) {
    bool needs = !value.empty() &&
                 (white.has(value.front()) || white.has(value.back()) || value.front() == '"' ||
                  value.find(';') != std::string_view::npos);
    if (!needs) return std::string(value);
    std::string out = "\"";
    out += value;
    out += '"';
    return out;
  }
};

}  // namespace

const LineRules& php_line_rules() {
  static const PhpRules rules;
  return rules;
}

}  // namespace quill::profile
