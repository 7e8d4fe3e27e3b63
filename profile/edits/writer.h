// Writing profile files: one write under a mode (the rewrite engine's new
// text, through one replacement of the file), the text a missing file is
// created with, and the clean-up. The host's file services are passed in,
// so every failure of a replacement can be exercised.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/file_system.h"
#include "platform/text_output.h"
#include "profile/replace/file_replacement.h"
#include "profile/rules/name_rules.h"
#include "profile/write_mode.h"

namespace quill::profile {

// The mode a write with these arguments runs in: mode_plain turns into a
// key or section delete when the value or key is absent. None when the
// arguments can't make a write (no section, or one empty under rules, a
// missing key or value the mode needs); such a write touches nothing and
// reports 0.
std::optional<Mode> settled_mode(Mode mode, const char* section, const char* key, const char* value,
                                 NameRules rules);

// The result of a write to a missing file in a mode that adds nothing: 1
// for the comment and delete modes (nothing to do), 0 for the uncomment and
// rename modes (no line changed). No file is created.
std::int16_t missing_file_result(Mode mode);

// The whole text a missing profile is created with: the section and the key
// line, the names as rules give them.
void write_new_profile(platform::TextOutput& out, Mode mode, const char* section, const char* key,
                       const char* value, NameRules rules);

// What a write did: the count the 16-bit interface reports, and how the
// replacement of the file ended, so a caller can tell why a write was not
// made.
struct WriteOutcome {
  std::int16_t count = 0;  // as profile_write reports it; 0 on failure
  // How the replacement ended: replaced, nothing_to_do (also for an
  // uncomment or a rename that found no line to change), or why the file
  // was left as it was. None when the arguments can't make a write, so the
  // file was not looked at.
  std::optional<ReplaceOutcome> replacement;
  // A rename found its new name there already; the file was left as it was.
  bool name_taken = false;
  // An insert would have begun a line of the value with this comment mark
  // (rewrite.h); the file was left as it was. '\0' for none.
  char comment_begun = '\0';
  // Reads as its count, for callers that want the count alone.
  operator std::int16_t() const { return count; }
};

// Writes under mode (mode_plain turns into a key or section delete when the
// value or key is absent), matching names and values under rules, the new
// text carried out by replacer. The count as profile_write describes it.
WriteOutcome write_profile(platform::FileSystem& fs, Mode mode, const char* section,
                           const char* key, const char* value, const char* file, NameRules rules,
                           Replacer& replacer);

// Rewrites file without comment, indented and empty lines: the count is 1
// when done. Where the rules' values span lines, the lines that continue a
// value (and the empty lines inside one) are part of it and stay, and
// comment lines are the lines the rules read as comments.
WriteOutcome clean_up_profile(platform::FileSystem& fs, const char* file, NameRules rules,
                              Replacer& replacer);

}  // namespace quill::profile
