#include "front/argument_check.h"

#include <array>
#include <string>

#include "front/messages.h"
#include "profile/text/line_reader.h"
#include "profile/pass/rewrite.h"

namespace quill::front {

namespace {

// before + c + after, for every byte c.
std::array<std::string, 256> each_byte(const char* before, const char* after) {
  std::array<std::string, 256> texts;
  for (std::size_t c = 0; c < texts.size(); ++c)
    texts[c] = std::string(before) + static_cast<char>(c) + after;
  return texts;
}

// A byte that ends a line, or a C string, wherever it stands.
const char* line_break_or_nul(std::string_view text) {
  for (char c : text) {
    if (c == '\r') return "holds a carriage return";
    if (c == '\n') return "holds a line feed";
    if (c == '\0') return "holds a NUL byte";
  }
  return nullptr;
}

// "holds 'c'" and "begins with 'c'" for the byte c: a delimiter or a
// comment mark the rules read in a name.
const char* holds_byte(char c) {
  static const auto texts = each_byte("holds '", "'");
  return texts[static_cast<unsigned char>(c)].c_str();
}

const char* begins_with_byte(char c) {
  static const auto texts = each_byte("begins with '", "'");
  return texts[static_cast<unsigned char>(c)].c_str();
}

const char* line_begins_with_byte(char c) {
  static const auto texts = each_byte("holds a line that begins with '", "'");
  return texts[static_cast<unsigned char>(c)].c_str();
}

// A "]" inside a section name: the header line as it would be written must
// read back with its name ending at the "]" written behind it, as a read
// first looks at the line (its text and a CR LF line end). Rules that end a
// name at its first "]" refuse every one; rules that end it at the line's
// last take it where the line fits in that first look.
const char* section_flaw(std::string_view section, profile::NameRules rules) {
  if (const char* why = line_break_or_nul(section)) return why;
  if (section.find(']') == std::string_view::npos) return nullptr;
  std::string written = rules.rules().header_line(section);
  if (written.size() + 2 > profile::LineReader::read_look) return "holds ']'";
  profile::LineView line = rules.view(written);
  if (line.kind != profile::LineKind::header || line.delimiter_at + 1 != written.size())
    return "holds ']'";
  return nullptr;
}

const char* key_flaw(std::string_view key, profile::NameRules rules) {
  if (const char* why = line_break_or_nul(key)) return why;
  if (key.empty() && !rules.rules().writable_key_name(key)) return "is empty";
  if (key.find('=') != std::string_view::npos) return "holds '='";
  using Reason = profile::KeyFlaw::Reason;
  profile::KeyFlaw flaw = rules.rules().key_flaw(rules.given_name(key));
  if (flaw.reason == Reason::byte) return holds_byte(flaw.byte);
  if (flaw.reason == Reason::reserved_word) return reserved_word_flaw();
  // The key line as it would be written: a delimiter of the rules inside
  // the key would end its name there.
  std::string written = rules.rules().key_line(key, "v");
  profile::LineView line = rules.view(written);
  if (line.kind == profile::LineKind::key && line.delimiter_at < key.size())
    return holds_byte(written[line.delimiter_at]);
  // The key begins its line: the class the rules give a line that begins
  // with it is the class the written line would read back as.
  switch (rules.line_class(key)) {
    case profile::LineClass::header:
      return "begins with '['";
    case profile::LineClass::comment:
      return begins_with_byte(key[rules.view(key).marker_end - 1]);
    case profile::LineClass::indented:
      return "begins with white space";
    case profile::LineClass::plain:
      break;
  }
  // A key line the rules would read as going on the value above.
  if (!key.empty() && line.continues) return "begins with white space";
  // The name the written line is read back by: white space at its end the
  // rules drop there, and do not drop from a name given them, would make
  // it a name no read finds again.
  if (line.kind == profile::LineKind::key && line.delimiter_at != profile::npos) {
    std::string_view read_back = line.name.of(written);
    std::string_view given = rules.given_name(key);
    if (read_back != given && given.starts_with(read_back)) return "ends with white space";
  }
  return nullptr;
}

// The rules say why a value can't be written as given.
const char* value_flaw(std::string_view value, profile::NameRules rules) {
  using Reason = profile::ValueFlaw::Reason;
  profile::ValueFlaw flaw = rules.rules().value_flaw(value);
  switch (flaw.reason) {
    case Reason::none:
      return nullptr;
    case Reason::carriage_return:
      return "holds a carriage return";
    case Reason::line_feed:
      return "holds a line feed";
    case Reason::nul:
      return "holds a NUL byte";
    case Reason::comment_line:
      return line_begins_with_byte(flaw.byte);
  }
  return nullptr;
}

}  // namespace

std::string Flaw::text() const {
  std::string text = "the ";
  text += part;
  text += ' ';
  text += why;
  return text;
}

std::optional<Flaw> structure_flaw(const profile::Edit& edit, profile::NameRules rules) {
  if (const char* why = section_flaw(edit.section, rules)) return Flaw{"section name", why};
  // A rename's new name stands where a key (a section's) or a value (a
  // key's) stands, and is written as a name of its kind.
  if (edit.mode == profile::mode_rename_section) {
    if (edit.key)
      if (const char* why = section_flaw(*edit.key, rules)) return Flaw{"new section name", why};
    return std::nullopt;
  }
  if (edit.key)
    if (const char* why = key_flaw(*edit.key, rules)) return Flaw{"key", why};
  if (edit.mode == profile::mode_rename_key) {
    if (edit.value)
      if (const char* why = key_flaw(*edit.value, rules)) return Flaw{"new key", why};
    return std::nullopt;
  }
  if (edit.value)
    if (const char* why = value_flaw(*edit.value, rules)) return Flaw{"value", why};
  return std::nullopt;
}

}  // namespace quill::front
