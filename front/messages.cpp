#include "front/messages.h"

#include "platform/console.h"
#include "profile/pass/rewrite.h"

namespace quill::front {

namespace {

using profile::ReplaceReason;
using platform::HostError;

// Why a replacement left the file as it was; none for an outcome that
// changed it or had nothing to do.
std::optional<std::string> why_not_replaced(const profile::ReplaceOutcome& outcome) {
  switch (outcome.reason) {
    case ReplaceReason::replaced:
    case ReplaceReason::nothing_to_do:
    case ReplaceReason::directory_not_flushed:
      return std::nullopt;
    case ReplaceReason::no_lock:
      return "its directory could not be locked";
    case ReplaceReason::not_a_file:
      return "it is not a regular file";
    case ReplaceReason::not_writable:
      return "you may not write it";
    case ReplaceReason::other_links:
      return "it has other hard links";
    case ReplaceReason::owner_not_kept:
      return "its owner and group could not be kept";
    case ReplaceReason::attribute_not_copied:
      return "an extended attribute or its access list could not be kept";
    case ReplaceReason::unsupported_encoding:
      return "its encoding (" + outcome.encoding + ") is not supported";
    case ReplaceReason::text_not_valid:
      return "its text is not valid " + outcome.encoding;
    case ReplaceReason::not_encodable:
      return not_encodable(outcome.encoding);
    case ReplaceReason::replaced_meanwhile:
      return "another program replaced it meanwhile";
    case ReplaceReason::directory_not_changeable:
      return "files in its directory can be made but not renamed or removed";
    case ReplaceReason::content_not_written:
    case ReplaceReason::io_error:
      break;
  }
  switch (outcome.error) {
    case HostError::not_found:
      return "its directory does not exist";
    case HostError::exists:
      return "another program created it meanwhile";
    case HostError::permission:
      return "you may not write in its directory or follow the link to it";
    case HostError::no_space:
      return "the disk is full or a size limit was reached";
    case HostError::none:
    case HostError::other:
      break;
  }
  return "a read or write error occurred";
}

}  // namespace

void report(platform::Console& console, const ProgramFileName& program, std::string_view text) {
  std::string line = program.base_name;
  line += " : ";
  line += text;
  line += '\n';
  console.write_error(line);
}

std::string not_changed(std::string_view file, std::string_view why) {
  std::string text(file);
  text += " was not changed: ";
  text += why;
  text += '.';
  return text;
}

std::optional<std::string> replacement_message(std::string_view file,
                                               const profile::ReplaceOutcome& outcome) {
  if (outcome.reason == ReplaceReason::directory_not_flushed) {
    std::string text(file);
    text += ": the new content is in place, but the directory could not be flushed.";
    return text;
  }
  if (std::optional<std::string> why = why_not_replaced(outcome)) return not_changed(file, *why);
  return std::nullopt;
}

void report_replacement(platform::Console& console, const ProgramFileName& program,
                        std::string_view file,
                        const std::optional<profile::ReplaceOutcome>& outcome) {
  if (!outcome) return;
  if (std::optional<std::string> text = replacement_message(file, *outcome))
    report(console, program, *text);
}

std::string not_encodable(std::string_view encoding) {
  std::string text = "the new text holds a character that ";
  text += encoding;
  text += " cannot hold";
  return text;
}

std::string not_read_whole(std::string_view file) {
  std::string text(file);
  text += " could not be read to its end.";
  return text;
}

std::string comment_begun(char mark) {
  std::string text = "the value would hold a line that begins with '";
  text += mark;
  text += '\'';
  return text;
}

std::string name_taken(const profile::Edit& rename) {
  if (rename.mode == profile::mode_rename_section)
    return "a section named '" + rename.key.value_or("") + "' is there already";
  return "the section '" + rename.section + "' has a key '" + rename.value.value_or("") +
         "' already";
}

std::string not_exported(std::string_view key, std::string_view variable, std::string_view why) {
  std::string text = "the key '";
  text += key;
  text += "' was not exported";
  if (variable != key) {
    text += " as '";
    text += variable;
    text += "'";
  }
  text += ": ";
  text += why;
  text += '.';
  return text;
}

std::string too_many_arguments(std::string_view word, int least, int most, std::size_t given) {
  std::string text = "the command '";
  text += word;
  text += "' takes ";
  if (most == 0)
    text += "no arguments";
  else if (least == most)
    text += std::to_string(most) + (most == 1 ? " argument" : " arguments");
  else
    text += std::to_string(least) + " or " + std::to_string(most) + " arguments";
  text += ", not ";
  text += std::to_string(given);
  text += "; the command was not carried out.";
  return text;
}

void report_out_of_memory(platform::Console& console, const ProgramFileName& program) {
  console.write_error(program.base_name);
  console.write_error(" : there was not enough memory; nothing was changed.\n");
}

std::string unknown_setting(const UnknownSetting& setting) {
  return setting.variable + "='" + setting.value + "' is not a value it takes (" +
         setting.accepted + "); the command was not carried out.";
}

std::string encoding_shown(std::string_view file, std::string_view encoding) {
  std::string text = "# ";
  text += file;
  text += " is in ";
  text += encoding;
  text += "; the lines below show its text, not its bytes.\n";
  return text;
}

}  // namespace quill::front
