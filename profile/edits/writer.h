// Writing profile files: one write under a mode (the rewrite engine's new
// text, through one replacement of the file), the text a missing file is
// created with, and the clean-up. The host's file services are passed in,
// so every failure of a replacement can be exercised.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/file_system.h"
#include "platform/text_output.h"
#include "profile/outcome/outcome.h"
#include "profile/pass/rewrite.h"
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

// Why a write in a mode that counts 0 for the missing file changed nothing:
// there was no line to uncomment, or no name to rename.
Reason declined_reason(Mode mode);

// The whole text a missing profile is created with: the section and the key
// line, the names as rules give them.
void write_new_profile(platform::TextOutput& out, Mode mode, const char* section, const char* key,
                       const char* value, NameRules rules);

// Why the arguments can't make a write in mode, where settled_mode finds
// none: the section name, the key of a rename or its new name empty under
// rules, or no file, key or value where the mode needs one.
Reason unsettled_reason(Mode mode, const char* section, const char* key, const char* value,
                        NameRules rules);

// The outcome of one pass of the rewrite engine under mode, its text read
// whole: the count it reports, or why the edit was not made (a rename that
// found no name or a taken one, an uncomment that found no line, an insert
// that would begin a line of the value as a comment, too much to hold, an
// empty value, which counts 0).
Outcome outcome_of_rewrite(Mode mode, const RewriteOutcome& rewritten);

// Writes under mode (mode_plain turns into a key or section delete when the
// value or key is absent), matching names and values under rules, the new
// text carried out by replacer. The count as profile_write describes it;
// done, nothing_to_do, or why the file was left as it was.
Outcome write_profile(platform::FileSystem& fs, Mode mode, const char* section, const char* key,
                      const char* value, const char* file, NameRules rules, Replacer& replacer);

// Rewrites file without comment, indented and empty lines: the count is 1
// when done. Where the rules' values span lines, the lines that continue a
// value (and the empty lines inside one) are part of it and stay, and
// comment lines are the lines the rules read as comments.
Outcome clean_up_profile(platform::FileSystem& fs, const char* file, NameRules rules,
                         Replacer& replacer);

}  // namespace quill::profile
