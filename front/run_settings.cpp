#include "front/run_settings.h"

#include <string_view>

#include "profile/text/text_conventions.h"

namespace quill::front {

namespace {

constexpr const char* switch_values = "1, true, yes, on; 0, false, no, off";

std::string folded(std::string_view value) {
  std::string text(value);
  for (char& c : text) c = profile::fold_ascii(c);
  return text;
}

// Reads one variable against the values it takes, noting any other.
class SettingReader {
 public:
  SettingReader(const SettingLookup& lookup, RunSettings& settings)
      : lookup_(lookup), settings_(settings) {}

  // The value, letter case folded; none when unset or empty.
  std::optional<std::string> value(const char* variable) {
    std::optional<std::string> found = lookup_(variable);
    if (!found || found->empty()) return std::nullopt;
    raw_ = *found;
    return folded(*found);
  }

  // The value last read is none the variable takes.
  void unknown(const char* variable, const char* accepted) {
    settings_.unknown.push_back({variable, raw_, accepted});
  }

  // A switch: off when unset; on, off, or (noted) neither.
  bool switched_on(const char* variable) {
    std::optional<std::string> v = value(variable);
    if (!v) return false;
    for (const char* on : {"1", "true", "yes", "on"})
      if (*v == on) return true;
    for (const char* off : {"0", "false", "no", "off"})
      if (*v == off) return false;
    unknown(variable, switch_values);
    return false;
  }

 private:
  const SettingLookup& lookup_;
  RunSettings& settings_;
  std::string raw_;
};

}  // namespace

RunSettings read_settings(const SettingLookup& lookup) {
  RunSettings settings;
  SettingReader reader(lookup, settings);

  std::optional<RuleChoice> named;
  if (std::optional<std::string> rules = reader.value(rules_variable)) {
    if (*rules == "exact")
      named = profile::NameRules::exact();
    else if (*rules == "windows")
      named = profile::NameRules::trim();
    else if (*rules == "config")
      named = profile::NameRules::config();
    else if (*rules == "php")
      named = profile::NameRules::php();
    else if (*rules == "auto")
      named = RuleChoice::by_file_name();
    else
      reader.unknown(rules_variable, "exact, windows, config, php or auto");
  }
  // QUILL_TRIM is read (and its value checked) even where QUILL_RULES decides.
  const bool trim = reader.switched_on(trim_variable);
  settings.rules = named ? *named
                  : trim  ? RuleChoice(profile::NameRules::trim())
                          : RuleChoice(profile::NameRules::exact());

  if (std::optional<std::string> status = reader.value(status_variable)) {
    if (*status == "posix") {
      settings.posix_statuses = true;
    } else {
      reader.unknown(status_variable, "posix");
      settings.status_unknown = true;
    }
  }

  settings.dry_run = reader.switched_on(dry_run_variable);

  if (std::optional<std::string> encoding = reader.value(encoding_variable)) {
    if (*encoding == "utf-8")
      settings.new_files_in_utf8 = true;
    else
      reader.unknown(encoding_variable, "utf-8");
  }

  // A path, taken as it is.
  if (std::optional<std::string> memory = lookup(dos_memory_variable); memory && !memory->empty())
    settings.dos_memory = *memory;
  return settings;
}

}  // namespace quill::front
