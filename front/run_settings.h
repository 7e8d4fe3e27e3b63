// The choices a run takes from its environment, read in one place: each
// QUILL_* variable the program reads is looked up once, its value told
// apart from the values it takes, and any other value named, so a setting
// the user got wrong stops the run instead of being taken for its default.
// A safety switch (a dry run above all) never falls back to acting.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "front/rules_by_file_name.h"
#include "profile/rules/name_rules.h"

namespace quill::front {

inline constexpr const char* rules_variable = "QUILL_RULES";
inline constexpr const char* trim_variable = "QUILL_TRIM";
inline constexpr const char* status_variable = "QUILL_STATUS";
inline constexpr const char* dry_run_variable = "QUILL_DRY_RUN";
inline constexpr const char* encoding_variable = "QUILL_ENCODING";
inline constexpr const char* dos_memory_variable = "QUILL_DOS_MEMORY";

// A variable set to a value it does not take.
struct UnknownSetting {
  std::string variable;
  std::string value;
  std::string accepted;  // the values it takes, as a message lists them
  bool operator==(const UnknownSetting&) const = default;
};

struct RunSettings {
  // QUILL_RULES: exact, windows, config or php, or auto: each profile's by
  // its file name; else QUILL_TRIM on: windows; else exact.
  RuleChoice rules = profile::NameRules::exact();
  bool posix_statuses = false;     // QUILL_STATUS=posix
  bool dry_run = false;            // QUILL_DRY_RUN on: changes are shown, not made
  bool new_files_in_utf8 = false;  // QUILL_ENCODING=utf-8
  // QUILL_DOS_MEMORY: the file that holds the DOS machine's memory.
  std::optional<std::string> dos_memory;
  // Every variable whose value is none it takes, in the order above; the
  // run is refused when there is one.
  std::vector<UnknownSetting> unknown;
  // Whether QUILL_STATUS is among them: then which statuses the caller
  // reads is not known either.
  bool status_unknown = false;
};

// A variable's value, or none when it is not set.
using SettingLookup = std::function<std::optional<std::string>(const char* variable)>;

// The settings the variables lookup gives hold. Letter case is not told
// apart in any value but a path; an empty value is as none. A switch
// (QUILL_DRY_RUN, QUILL_TRIM) is on for 1, true, yes, on and off for 0,
// false, no, off.
RunSettings read_settings(const SettingLookup& lookup);

}  // namespace quill::front
