#include "front/edit_script.h"

#include <cstring>
#include <string_view>

#include "platform/console.h"
#include "profile/text_lines.h"
#include "profile/write_mode.h"

namespace quill::front {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Reads the next line of a script file, without its line end and CRs, up
// to a NUL. False at the end of the input.
bool read_file_line(profile::TextLines& input, std::string& line) {
  line.clear();
  if (input.first_byte() < 0) return false;
  input.take_until('\n', [&](std::string_view run) { line.append(run); });
  input.skip_line();
  return true;
}

// The lines of the script, each cut at a NUL byte as a command-line
// argument would be. False when the script can't be read.
bool read_script(const char* script, platform::FileSystem& fs, std::vector<std::string>& lines) {
  std::string line;
  if (std::strcmp(script, "-") == 0) {
    while (platform::read_input_line(line)) lines.push_back(line.c_str());
    return true;
  }
  profile::TextLines input(fs);
  if (!input.open(script, profile::TextLines::ByteOrderMark::keep)) return false;
  while (read_file_line(input, line)) lines.push_back(line);
  return !input.failed();
}

void report(const ProgramFileName& program, std::size_t line_number, const std::string& why) {
  std::string message = program.base_name;
  message += " : line ";
  message += std::to_string(line_number);
  message += " of the script: ";
  message += why;
  message += '\n';
  platform::write_error(message);
}

void report_file(const ProgramFileName& program, const std::string& why) {
  std::string message = program.base_name;
  message += " : ";
  message += why;
  message += '\n';
  platform::write_error(message);
}

}  // namespace

SplitResult split_script_line(std::string_view line, std::vector<std::string>& words) {
  words.clear();
  std::size_t at = 0;
  auto skip_blanks = [&] {
    while (at < line.size() && is_blank(line[at])) ++at;
  };
  skip_blanks();
  if (at < line.size() && line[at] == ';') return SplitResult::ok;
  while (at < line.size()) {
    std::string word;
    if (line[at] == '"') {
      ++at;
      for (;;) {
        if (at == line.size()) return SplitResult::unclosed_quote;
        if (line[at] == '"') {
          if (at + 1 < line.size() && line[at + 1] == '"') {
            word += '"';
            at += 2;
            continue;
          }
          ++at;
          break;
        }
        word += line[at++];
      }
      if (at < line.size() && !is_blank(line[at])) return SplitResult::text_after_quote;
    } else {
      while (at < line.size() && !is_blank(line[at])) word += line[at++];
    }
    words.push_back(std::move(word));
    skip_blanks();
  }
  return SplitResult::ok;
}

bool edit_for_command(CommandCode code, const std::vector<std::string>& arguments,
                      profile::Edit& edit) {
  auto argument = [&](std::size_t i) -> std::optional<std::string> {
    if (i < arguments.size()) return arguments[i];
    return std::nullopt;
  };
  using namespace profile;
  // The mode and which of key and value the command passes, as its
  // dispatch does.
  struct Shape {
    profile::Mode mode;
    bool key;
    bool value;
  };
  Shape shape;
  switch (code) {
    case command::write: shape = {mode_plain, true, true}; break;
    case command::write_quoted: shape = {mode_quoted, true, true}; break;
    case command::write_blind: shape = {mode_blind, true, true}; break;
    case command::write_comment: shape = {mode_comment_key, true, false}; break;
    case command::delete_key: shape = {mode_plain, true, false}; break;
    case command::insert:
    case command::prepend: shape = {mode_insert, true, true}; break;
    case command::append: shape = {mode_append, true, true}; break;
    case command::delete_section: shape = {mode_plain, false, false}; break;
    case command::write_pair: shape = {mode_pair, true, true}; break;
    case command::delete_pair: shape = {mode_delete_pair, true, true}; break;
    case command::comment_pair: shape = {mode_comment_pair, true, true}; break;
    case command::uncomment: shape = {mode_uncomment_key, true, false}; break;
    case command::uncomment_pair: shape = {mode_uncomment_pair, true, true}; break;
    default: return false;
  }
  edit.mode = shape.mode;
  edit.section = argument(0).value_or("");
  edit.key = shape.key ? argument(1) : std::nullopt;
  edit.value = shape.value ? argument(2) : std::nullopt;
  return true;
}

int apply_script(const char* file, const char* script, const ProgramFileName& program,
                 platform::FileSystem& fs, profile::NameRules rules) {
  std::vector<std::string> lines;
  if (!read_script(script, fs, lines)) {
    report_file(program, std::string("can't read the script '") + script + "'; nothing was changed");
    return 0;
  }

  // Every line is checked before the file is touched.
  std::vector<profile::Edit> edits;
  std::vector<std::size_t> line_of_edit;
  std::vector<std::string> words;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::size_t number = i + 1;
    switch (split_script_line(lines[i], words)) {
      case SplitResult::ok: break;
      case SplitResult::unclosed_quote:
        report(program, number, "a quoted argument has no closing quote");
        return 0;
      case SplitResult::text_after_quote:
        report(program, number, "a closing quote is not followed by a blank or the line end");
        return 0;
    }
    if (words.empty()) continue;
    Resolution resolved = resolve_command(words[0].c_str());
    if (!resolved.entry) {
      report(program, number, "I don't understand the command '" + words[0] + "'");
      return 2;
    }
    std::vector<std::string> arguments(words.begin() + 1, words.end());
    profile::Edit edit;
    if (!edit_for_command(resolved.entry->code, arguments, edit)) {
      report(program, number, "the command '" + words[0] + "' can't be applied");
      return 0;
    }
    // The file is the apply command's own, so one argument fewer is needed.
    if (static_cast<int>(arguments.size()) < resolved.entry->min_args - 1) {
      report(program, number, "the command '" + words[0] + "' needs more arguments");
      return 3;
    }
    edits.push_back(std::move(edit));
    line_of_edit.push_back(number);
  }

  profile::BatchOutcome outcome = profile::apply_edits(fs, file, edits, rules);
  switch (outcome.status) {
    case profile::BatchOutcome::Status::done:
      return 1;
    case profile::BatchOutcome::Status::edit_failed:
      report(program, line_of_edit[outcome.failed_edit],
             "the edit failed; nothing was changed");
      return 0;
    case profile::BatchOutcome::Status::not_replaced:
      break;
  }
  report_file(program, std::string("'") + file + "' could not be replaced; nothing was changed");
  return 0;
}

}  // namespace quill::front
