/*
 * Turns outcomes and refusals into the texts a user reads; most functions here only build a
 * string, and a few write to the console. A change's outcome goes through outcome_message, which
 * asks the helpers for a reason in words, first about the edit and then about the file; when both
 * return none there is nothing to say. report then puts the program's name in front and the line
 * end behind.
 */
#include "front/messages.h"

#include "platform/console.h"
#include "profile/text/line_reader.h"

namespace quill::front {

namespace {

using platform::HostError;
using profile::Edit;
using profile::Outcome;
using profile::Reason;

std::string not_encodable(std::string_view encoding) {
  std::string text = "the new text holds a character that ";
  text += encoding;
  text += " cannot hold";
  return text;
}

std::string quoted(std::string_view name) {
  std::string text = "'";
  text += name;
  text += '\'';
  return text;
}

// A section rename carries its new name in key, other renames carry it in value. Renaming key 'a'
// to 'b' gives 'b' from value; an absent field gives an empty name.
std::string new_name_of(const Edit& rename) {
  return rename.mode == profile::mode_rename_section ? rename.key.value_or("")
                                                     : rename.value.value_or("");
}

// Why an edit could not be made, in the words its reason has for it; none
// for a reason that is no refusal of the edit.
std::optional<std::string> why_edit_refused(const Outcome& outcome, const Edit* edit) {
  // edit is null for a clean-up. The names then stay empty strings, without quotes, and the
  // wording falls to the key form.
  const bool section_rename = edit && edit->mode == profile::mode_rename_section;
  const std::string section = edit ? quoted(edit->section) : std::string();
  const std::string key = edit ? quoted(edit->key.value_or("")) : std::string();
  switch (outcome.reason) {
    case Reason::empty_section_name:
      return "the section name is empty";
    case Reason::empty_key:
      return "the key is empty";
    case Reason::empty_new_name:
      return section_rename ? "the new section name is empty" : "the new key is empty";
    case Reason::empty_value:
      return "the value is empty";
    case Reason::nothing_to_uncomment: {
      std::string text = "the section " + section + " has no commented-out key " + key;
      if (edit && edit->mode == profile::mode_uncomment_pair)
        text += " with the value " + quoted(edit->value.value_or(""));
      return text;
    }
    case Reason::nothing_to_rename:
      if (section_rename) return "no section named " + section + " is there";
      return "the section " + section + " has no key " + key;
    case Reason::name_taken:
      if (section_rename)
        return "a section named " + quoted(new_name_of(*edit)) + " is there already";
      return "the section " + section + " has a key " + quoted(edit ? new_name_of(*edit) : "") +
             " already";
    case Reason::comment_begun: {
      std::string text = "the value would hold a line that begins with '";
      text += outcome.comment_mark;
      text += '\'';
      return text;
    }
    case Reason::held_limit:
      // The shift turns bytes into whole MiB, dropping any remainder: 3145728 >> 20 is 3.
      return "more than " + std::to_string(profile::LineReader::held_memory_limit >> 20) +
             " MiB of lines would have to be held in memory at once (the held-lines limit)";
    // Reasons that concern the file land here, so outcome_message goes on to why_not_replaced and
    // script_edit_message picks its own words.
    default:
      return std::nullopt;
  }
}

// Why a replacement left the file as it was; none for an outcome that
// changed it or had nothing to do.
std::optional<std::string> why_not_replaced(const Outcome& outcome) {
  switch (outcome.reason) {
    case Reason::no_lock:
      return "its directory could not be locked";
    case Reason::not_a_file:
      return "it is not a regular file";
    case Reason::not_writable:
      return "you may not write it";
    case Reason::other_links:
      return "it has other hard links";
    case Reason::owner_not_kept:
      return "its owner and group could not be kept";
    case Reason::attribute_not_copied:
      return "an extended attribute or its access list could not be kept";
    case Reason::unsupported_encoding:
      return "its encoding (" + outcome.encoding + ") is not supported";
    case Reason::text_not_valid:
      return "its text is not valid " + outcome.encoding;
    case Reason::not_encodable:
      return not_encodable(outcome.encoding);
    case Reason::replaced_meanwhile:
      return "another program replaced it meanwhile";
    case Reason::directory_not_changeable:
      return "files in its directory can be made but not renamed or removed";
    // Only these two leave the switch: their cause is in outcome.error, which the second switch
    // reads. Other reasons have returned by then, so error is not looked at for them.
    case Reason::content_not_written:
    case Reason::io_error:
      break;
    default:
      return std::nullopt;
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

// The reasons a command alone refuses without a line: the arguments a
// write can't be made of that no other test names.
bool said_alone(Reason reason) {
  // why_edit_refused does have words for an empty section name and an empty key; they are reached
  // only from script_edit_message, which doesn't ask this test.
  return reason != Reason::missing_argument && reason != Reason::empty_section_name &&
         reason != Reason::empty_key;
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

std::optional<std::string> outcome_message(std::string_view file, const Outcome& outcome,
                                           const Edit* edit) {
  // Tested first because the file has changed here, so "was not changed" would be untrue. Neither
  // helper has words for this reason, and without this branch the failed flush would go
  // unreported.
  if (outcome.reason == Reason::directory_not_flushed) {
    std::string text(file);
    text += ": the new content is in place, but the directory could not be flushed.";
    return text;
  }
  if (!said_alone(outcome.reason)) return std::nullopt;
  if (std::optional<std::string> why = why_edit_refused(outcome, edit))
    return not_changed(file, *why);
  if (std::optional<std::string> why = why_not_replaced(outcome)) return not_changed(file, *why);
  return std::nullopt;
}

void report_outcome(platform::Console& console, const ProgramFileName& program,
                    std::string_view file, const Outcome& outcome, const Edit* edit) {
  if (std::optional<std::string> text = outcome_message(file, outcome, edit))
    report(console, program, *text);
}

std::string script_edit_message(std::size_t line, const Outcome& outcome, const Edit& edit) {
  std::string text = "line ";
  text += std::to_string(line);
  text += " of the script: ";
  if (std::optional<std::string> why = why_edit_refused(outcome, &edit))
    text += *why;
  else if (outcome.reason == Reason::not_encodable)
    text += not_encodable(outcome.encoding);
  else
    text += "the edit failed";
  text += "; nothing was changed";
  return text;
}

std::string no_input_word() {
  return "standard input holds no word; the command was not carried out.";
}

std::string input_word_too_long(std::size_t limit) {
  return "the word on standard input is longer than " + std::to_string(limit) +
         " bytes; the command was not carried out.";
}

// A clause without its subject, to stand behind the key's name. It is a string literal, so the
// pointer stays valid for the whole run and is not to be freed.
const char* reserved_word_flaw() {
  return "is a word the reader takes for a constant (null, yes, no, true, false, on, off, none)";
}

std::string not_read_whole(std::string_view file) {
  std::string text(file);
  text += " could not be read to its end.";
  return text;
}

std::string not_exported(std::string_view key, std::string_view variable, std::string_view why) {
  std::string text = "the key '";
  text += key;
  text += "' was not exported";
  // The variable is named only where it differs: key 'port' with variable 'APP_port' gives both
  // names, 'port' with 'port' gives one.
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
  // Zero is tested before equality, or a command with least and most both 0 would read "0
  // arguments". With 2 and 3 the last branch gives "2 or 3 arguments"; it names just the two ends
  // of the range.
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

// Two writes of text that already exists, in place of report(), which builds a string and could
// run out of memory again.
void report_out_of_memory(platform::Console& console, const ProgramFileName& program) {
  console.write_error(program.base_name);
  console.write_error(" : there was not enough memory; nothing was changed.\n");
}

std::string unknown_setting(const UnknownSetting& setting) {
  return setting.variable + "='" + setting.value + "' is not a value it takes (" +
         setting.accepted + "); the command was not carried out.";
}

// Brings its own line end, unlike the other texts built here, so it isn't for report(), which
// would add a name and a second line end.
std::string encoding_shown(std::string_view file, std::string_view encoding) {
  std::string text = "# ";
  text += file;
  text += " is in ";
  text += encoding;
  text += "; the lines below show its text, not its bytes.\n";
  return text;
}

}  // namespace quill::front
