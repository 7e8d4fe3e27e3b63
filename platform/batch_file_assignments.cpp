#include "platform/batch_file_assignments.h"

#include <string>

namespace quill::platform {

namespace {

using Kind = AssignmentRefusal::Kind;

bool is_name_start(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool is_name_byte(char c) {
  return is_name_start(c) || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

std::optional<AssignmentRefusal> check_name(std::string_view name) {
  if (name.empty()) return AssignmentRefusal{Kind::empty_name};
  if (!is_name_start(name[0])) return AssignmentRefusal{Kind::name_start, static_cast<unsigned char>(name[0])};
  for (char c : name.substr(1))
    if (!is_name_byte(c)) return AssignmentRefusal{Kind::name_byte, static_cast<unsigned char>(c)};
  return std::nullopt;
}

std::optional<AssignmentRefusal> check_value(std::string_view value) {
  for (char c : value) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 && byte != '\t') return AssignmentRefusal{Kind::value_byte, byte};
  }
  return std::nullopt;
}

// What the interpreter expands itself (dynamic variables such as
// ERRORLEVEL, CD and RANDOM, which a set hides behind a fixed value) or
// reads to find and start programs, and what the system and the programs
// started read for their own files and loading. Letter case is ignored,
// as by the interpreter.
const ReservedNames& reserved_names() {
  static const ReservedNames names(
      ReservedNames::Case::ignored,
      {
          // the interpreter's own
          "PATH", "PATHEXT", "COMSPEC", "PROMPT", "ERRORLEVEL", "CD", "__CD__", "__APPDIR__",
          "RANDOM", "DATE", "TIME", "CMDCMDLINE", "CMDEXTVERSION", "HIGHESTNUMANODENUMBER",
          "DIRCMD", "COPYCMD",
          // the system's folders and what the programs started read
          "SYSTEMROOT", "WINDIR", "SYSTEMDRIVE", "TEMP", "TMP", "USERPROFILE", "HOMEDRIVE",
          "HOMEPATH", "APPDATA", "LOCALAPPDATA", "PROGRAMDATA", "PROGRAMFILES",
          "COMMONPROGRAMFILES", "ALLUSERSPROFILE", "PUBLIC", "PSMODULEPATH", "__COMPAT_LAYER",
      },
      {"COR_", "COMPLUS_"});
  return names;
}

// The bytes the interpreter reads as operators where they stand unquoted.
bool is_operator(char c) {
  return c == '^' || c == '&' || c == '|' || c == '<' || c == '>' || c == '(' || c == ')';
}

// text as it must stand after set "NAME= so that the interpreter's reading
// of the line (%% to %, then quotes and carets) gives text back.
void append_escaped(std::string& line, std::string_view text) {
  bool quoted = true;  // the value begins after the opening quote
  for (char c : text) {
    if (c == '%') {
      line += "%%";
      continue;
    }
    if (c == '"')
      quoted = !quoted;
    else if (!quoted && is_operator(c))
      line += '^';
    line += c;
  }
}

// value as delayed expansion must see it to give value back: ^ before each
// ^ and each !.
std::string for_delayed_expansion(std::string_view value) {
  std::string text;
  for (char c : value) {
    if (c == '^' || c == '!') text += '^';
    text += c;
  }
  return text;
}

std::string set_line(std::string_view condition, std::string_view name, std::string_view text) {
  std::string line(condition);
  line += "set \"";
  line += name;
  line += '=';
  append_escaped(line, text);
  line += '"';
  return line;
}

}  // namespace

AssignmentText BatchFileAssignments::assignment(std::string_view name, std::string_view value) const {
  if (auto refused = check_name(name)) return {{}, refused};
  if (reserved_names().holds(name)) return {{}, AssignmentRefusal{Kind::reserved_name}};
  if (auto refused = check_value(value)) return {{}, refused};
  std::string lines[2];
  std::size_t count = 0;
  if (value.find('!') == std::string_view::npos) {
    lines[count++] = set_line("", name, value);
  } else {
    // "!!" reads as "" only under delayed expansion, so one line runs in each mode.
    lines[count++] = set_line("if not \"!!\"==\"\" ", name, value);
    lines[count++] = set_line("if \"!!\"==\"\" ", name, for_delayed_expansion(value));
  }
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    if (lines[i].size() > max_line_length) return {{}, AssignmentRefusal{Kind::line_too_long}};
    text += lines[i];
    text += '\n';
  }
  return {std::move(text), std::nullopt};
}

}  // namespace quill::platform
