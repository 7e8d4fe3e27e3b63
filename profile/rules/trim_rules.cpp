// The trim rules: white space in front of a line is indentation, passed
// over for its class; white space around section names, key names and
// values is dropped, and so is one pair of matching quotes around a value.
// A changed key line keeps all but its value: its indentation, the blanks
// around its "=", the quotes around its old value (unless the new value
// brings its own) and the blanks behind; it is made from the whole line.
#include <string>
#include <string_view>

#include "profile/rules/line_rules.h"
#include "profile/text/text_conventions.h"

namespace quill::profile {

namespace {

// The white space dropped around names and values: tab, LF, VT, FF, CR
// and space.
constexpr ByteSet white("\t\n\v\f\r ");
constexpr ByteSet quotes("\"'");

std::string_view trim_both(std::string_view text) {
  std::size_t begin = white.skip(text, 0);
  return text.substr(begin, white.trim_end(text, begin, text.size()) - begin);
}

class TrimRules final : public LineRules {
 public:
  LineView view(std::string_view text, bool whole) const override {
    LineView v = class_view(text, whole);
    if (v.kind != LineKind::key) return v;
    v.delimiter = '=';
    v.delimiter_at = text.find('=', v.indent);
    std::size_t name_limit = v.delimiter_at == npos ? text.size() : v.delimiter_at;
    v.name = {v.indent, white.trim_end(text, v.indent, name_limit)};
    v.name_whole = v.delimiter_at != npos || whole;
    note_continuation(v, text);
    if (v.delimiter_at == npos) {
      v.value = {text.size(), text.size()};
      return v;
    }
    v.value = {white.skip(text, v.delimiter_at + 1), text.size()};
    v.value_whole = whole;
    if (whole) {
      v.value.end = white.trim_end(text, v.value.begin, text.size());
      if (v.value.end - v.value.begin > 1 && quotes.has(text[v.value.begin]) &&
          text[v.value.end - 1] == text[v.value.begin]) {
        ++v.value.begin;
        --v.value.end;
        v.quoted = true;
      }
    }
    return v;
  }

  LineView class_view(std::string_view text, bool whole) const override {
    LineView v;
    v.whole = whole;
    v.indent = white.skip(text, 0);
    while (v.depth < v.indent && (text[v.depth] == ' ' || text[v.depth] == '\t')) ++v.depth;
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
      v.delimiter_at = text.find(']', v.marker_end);
      std::size_t end = v.delimiter_at == npos ? text.size() : v.delimiter_at;
      std::size_t begin = white.skip(text.substr(0, end), v.marker_end);
      v.name = {begin, white.trim_end(text, begin, end)};
      v.name_whole = v.delimiter_at != npos || whole;
      return v;
    }
    v.kind = LineKind::key;
    return v;
  }

  // An indented line without "=" goes on the value of a key line above it.
  static void note_continuation(LineView& v, std::string_view text) {
    if (v.kind != LineKind::key || v.indent == 0 || (text[0] != ' ' && text[0] != '\t')) return;
    if (v.delimiter_at != npos) return;
    v.continues = v.whole;
    v.continues_known = v.whole;
  }

  std::string_view given_name(std::string_view name) const override { return trim_both(name); }

  std::string_view given_value(std::string_view value) const override {
    std::size_t begin = white.skip(value, 0);
    std::size_t end = white.trim_end(value, begin, value.size());
    if (end - begin > 1 && quotes.has(value[begin]) && value[end - 1] == value[begin]) {
      ++begin;
      --end;
    }
    return value.substr(begin, end - begin);
  }

  // A header may stand behind indentation.
  const HeaderStart* header_start() const override {
    static const HeaderStart start{'[', white};
    return &start;
  }

  bool header_may_name(std::string_view bytes, std::string_view section) const override {
    // Blanks, the name, blanks, then "]" or the text's end. A CR is no
    // text, so a name with one in it is decided on the line.
    std::size_t i = 0;
    auto pass_blanks = [&] {
      while (i < bytes.size() && white.has(bytes[i]) && bytes[i] != '\n') {
        if (bytes[i] == '\r') return false;
        ++i;
      }
      return true;
    };
    if (!pass_blanks()) return true;
    if (i < bytes.size() && (bytes[i] == '\n' || bytes[i] == '\0')) return section.empty();
    for (char wanted : section) {
      if (i >= bytes.size() || bytes[i] == '\r') return true;
      if (fold_ascii(bytes[i]) != fold_ascii(wanted)) return false;
      ++i;
    }
    if (!pass_blanks() || i >= bytes.size()) return true;
    char next = bytes[i];
    return next == ']' || next == '\n' || next == '\0';
  }

  std::optional<ChangedLine> replaced(const LineView& v, std::string_view text,
                                      std::string_view key,
                                      std::string_view value_text) const override {
    if (!v.whole) return std::nullopt;
    std::string out(text.substr(0, v.name.begin));
    out += given_name(key);
    if (v.delimiter_at == npos) {
      out += '=';
      out += value_text;
      return ChangedLine{0, std::move(out), npos, false};
    }
    // The blanks in front of "=", the "=" and the blanks behind it.
    std::size_t after = white.skip(text, v.delimiter_at + 1);
    out += text.substr(v.name.end, after - v.name.end);
    out += mirrored_blanks(v, text);
    // The old value's quotes stay around the new one, unless it brings a
    // pair of its own; the blanks behind the value stay too.
    std::size_t behind = v.quoted ? v.value.end + 1 : v.value.end;
    bool keep_quotes = v.quoted && !brings_quotes(value_text);
    if (keep_quotes) out += text[after];
    out += value_text;
    if (keep_quotes) out += text[v.value.end];
    out += text.substr(behind);
    return ChangedLine{0, std::move(out), npos, false};
  }

  std::optional<ChangedLine> inserted(const LineView& v, std::string_view text,
                                      std::string_view key,
                                      std::string_view value) const override {
    if (!v.whole) return std::nullopt;
    std::string out;
    if (v.delimiter_at == npos) {
      // The key alone: it gets "=" and the value.
      out = text.substr(0, v.name.end);
      out += '=';
      out += value;
    } else {
      out = text.substr(0, v.name.begin);
      out += given_name(key);
      out += text.substr(v.name.end, v.value.begin - v.name.end);
      out += mirrored_blanks(v, text);
      out += value;
      out += text.substr(v.value.begin);
    }
    return ChangedLine{0, std::move(out), text.size(), false};
  }

  std::optional<ChangedLine> appended(const LineView& v, std::string_view text,
                                      std::string_view value) const override {
    if (!v.whole) return std::nullopt;
    std::string out;
    if (v.delimiter_at == npos) {
      out = text.substr(0, v.name.end);
      out += '=';
      out += value;
    } else {
      // Inside closing quotes and in front of trailing blanks.
      out = text.substr(0, v.value.end);
      out += mirrored_blanks(v, text);
      out += value;
      out += text.substr(v.value.end);
    }
    return ChangedLine{0, std::move(out), text.size(), false};
  }

  std::optional<ChangedLine> uncommented(const LineView& v, std::string_view text) const override {
    if (!v.whole) return std::nullopt;
    // The indentation stays; only the ";" goes.
    std::string out(text.substr(0, v.indent));
    out += text.substr(v.marker_end);
    return ChangedLine{0, std::move(out), npos, false};
  }

  // The lines in front of the first header form the section with the
  // empty name.
  bool keys_in_front_of_headers(std::string_view section) const override {
    return section.empty();
  }

  const RunRules& runs() const override {
    static const RunRules rules{white, white, white, quotes};
    return rules;
  }

 private:
  static bool brings_quotes(std::string_view value) {
    return value.size() > 1 && quotes.has(value.front()) && value.back() == value.front();
  }
};

}  // namespace

const LineRules& trim_line_rules() {
  static const TrimRules rules;
  return rules;
}

}  // namespace quill::profile
