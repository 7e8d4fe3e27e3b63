#include "front/edit_script.h"

#include <optional>

#include "front/argument_check.h"
#include "front/command_arguments.h"
#include "front/command_table.h"
#include "front/messages.h"
#include "front/text_lines.h"
#include "platform/console.h"
#include "profile/edits/edit_batch.h"
#include "profile/text/file_encoding.h"
#include "profile/read/text_lines.h"

namespace quill::front {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The lines of a script, one at a time, from a file or from standard input
// ("-"), each as next_text_line gives it, in the encoding a leading
// byte-order mark tells (standard input tells its own).
class ScriptLines {
 public:
  ScriptLines(platform::FileSystem& fs, platform::Console& console, const std::string& script)
      : from_input_(script == "-"), console_(console), file_(fs) {
    opened_ = from_input_ || open_text_file(file_, script.c_str(), console.code_page());
  }
  bool opened() const { return opened_; }
  // True once the script is known to be UTF-32 text, which has
  // no lines of ours: from a file at its opening, from standard input at
  // its first line (which then reads as failed).
  bool wide_text() const { return from_input_ ? input_wide_ : file_.unsupported_encoding(); }

  platform::LineRead next(std::string& line) {
    if (!from_input_) return next_text_line(file_, line);
    platform::LineRead read = console_.read_input_line(line);
    // Standard input passes a UTF-32 mark on, as no text it decodes.
    profile::FileEncoding encoding;
    if (first_ && profile::encoding_by_mark(line, encoding) && !encoding.supported()) {
      input_wide_ = true;
      return platform::LineRead::failed;
    }
    first_ = false;
    cut_behind_nul(line);
    return read;
  }

 private:
  bool from_input_;
  platform::Console& console_;
  bool opened_ = false;
  bool first_ = true;
  bool input_wide_ = false;
  profile::TextLines file_;
};

void report_line(platform::Console& console, const ProgramFileName& program,
                 std::size_t line_number, std::string_view why) {
  std::string text = "line ";
  text += std::to_string(line_number);
  text += " of the script: ";
  text += why;
  report(console, program, text);
}

std::string quoted(std::string_view word) {
  std::string text = "'";
  text += word;
  text += "'";
  return text;
}

std::string arguments_count(int count) {
  return std::to_string(count) + (count == 1 ? " argument" : " arguments");
}

// A script line that makes one edit, or the status of its refusal, the
// refusal reported.
struct LineEdit {
  std::optional<profile::Edit> edit;  // none for a line without words
  int refused_with = -1;              // the status, when the line is refused
};

LineEdit edit_of_line(const std::string& file, const std::string& line, std::size_t number,
                      const ProgramFileName& program, platform::Console& console,
                      profile::NameRules rules) {
  if (holds_nul(line)) {
    report_line(console, program, number, "the line holds a NUL byte");
    return {std::nullopt, 0};
  }
  std::vector<std::string> words;
  switch (split_script_line(line, words)) {
    case SplitResult::ok:
      break;
    case SplitResult::unclosed_quote:
      report_line(console, program, number, "a quoted argument has no closing quote");
      return {std::nullopt, 0};
    case SplitResult::text_after_quote:
      report_line(console, program, number,
                  "a closing quote is not followed by a blank or the line end");
      return {std::nullopt, 0};
  }
  if (words.empty()) return {};
  Resolution resolved = resolve_command(words[0].c_str());
  if (!resolved.entry) {
    report_line(console, program, number, "I don't understand the command " + quoted(words[0]));
    return {std::nullopt, 2};
  }
  const CommandEntry& row = *resolved.entry;
  if (row.action != Action::edit) {
    report_line(console, program, number, "the command " + quoted(words[0]) + " can't be applied");
    return {std::nullopt, 0};
  }
  // The file is the apply command's own, so one argument fewer is taken.
  int taken = row.min_args - 1;
  int given = static_cast<int>(words.size()) - 1;
  if (given < taken) {
    report_line(console, program, number,
                "the command " + quoted(words[0]) + " needs more arguments");
    return {std::nullopt, 3};
  }
  if (given > taken) {
    report_line(console, program, number,
                "the command " + quoted(words[0]) + " takes " + arguments_count(taken) + ", not " +
                    std::to_string(given));
    return {std::nullopt, 0};
  }
  words[0] = file;
  profile::Edit edit = edit_of(row, name_arguments(words));
  if (std::optional<Flaw> flaw = structure_flaw(edit, rules)) {
    report_line(console, program, number, flaw->text());
    return {std::nullopt, 0};
  }
  return {std::move(edit)};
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

CommandResult apply_script(const std::string& file, const std::string& script,
                           const ProgramFileName& program, const RunContext& context,
                           profile::NameRules rules, profile::Replacer& replacer) {
  platform::FileSystem& fs = context.fs;
  platform::Console& console = context.console;
  const std::string unreadable =
      "can't read the script " + quoted(script) + "; nothing was changed";
  ScriptLines lines(fs, console, script);
  const std::string wide =
      "the script " + quoted(script) +
      " is in UTF-32, which is not supported; nothing was changed";
  if (!lines.opened()) {
    report(console, program, unreadable);
    return usage_error();
  }
  if (lines.wide_text()) {
    report(console, program, wide);
    return usage_error();
  }

  // Every line is checked before the file is touched.
  std::vector<profile::Edit> edits;
  std::vector<std::size_t> line_of_edit;
  std::string line;
  for (std::size_t number = 1;; ++number) {
    platform::LineRead read = lines.next(line);
    if (read == platform::LineRead::end) break;
    if (read == platform::LineRead::failed) {
      report(console, program, lines.wide_text() ? wide : unreadable);
      return usage_error();
    }
    LineEdit made = edit_of_line(file, line, number, program, console, rules);
    if (made.refused_with >= 0) return usage_error(made.refused_with);
    if (!made.edit) continue;
    edits.push_back(std::move(*made.edit));
    line_of_edit.push_back(number);
  }

  profile::Outcome outcome = profile::apply_edits(fs, file.c_str(), edits, rules, replacer);
  if (outcome.failed_edit) {
    std::size_t failed = *outcome.failed_edit;
    report(console, program, script_edit_message(line_of_edit[failed], outcome, edits[failed]));
  } else {
    report_outcome(console, program, file, outcome, nullptr);
  }
  return batch_result(outcome);
}

CommandResult batch_result(const profile::Outcome& outcome) {
  using profile::Reason;
  if (outcome.ok()) return done();
  if (!outcome.failed_edit) return host_failure();
  switch (outcome.reason) {
    // A value refused as a line of the script with one is refused.
    case Reason::comment_begun:
      return usage_error();
    // More to hold than the engine holds: a limit of the run, as alone.
    case Reason::held_limit:
      return host_failure();
    default:
      return nothing();
  }
}

}  // namespace quill::front
