// The settings a run takes from its environment: QUILL_RULES names one of
// the three rule sets, QUILL_TRIM still chooses the windows rules where
// QUILL_RULES does not decide, the switches take the usual spellings in
// any letter case, and any other value of any variable is named so the run
// can be refused. The rules chosen are told apart by a file the three rule
// sets read differently.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "front/run_settings.h"
#include "support/run_program.h"

namespace {

using quill::front::read_settings;
using quill::front::RuleChoice;
using quill::front::RunSettings;
using quill::front::UnknownSetting;
using quill::profile::NameRules;
using quill::test::run_quill;
using quill::test::RunOptions;
using quill::test::TempDir;
using quill::test::write_file;

using Environment = std::map<std::string, std::string>;

RunSettings settings_of(const Environment& environment) {
  return read_settings([&](const char* variable) -> std::optional<std::string> {
    auto found = environment.find(variable);
    if (found == environment.end()) return std::nullopt;
    return found->second;
  });
}

const char* const switch_values = "1, true, yes, on; 0, false, no, off";

TEST(RunSettings, NothingSetChoosesEveryDefault) {
  RunSettings settings = settings_of({});
  EXPECT_TRUE(settings.rules == NameRules::exact());
  EXPECT_FALSE(settings.posix_statuses);
  EXPECT_FALSE(settings.dry_run);
  EXPECT_FALSE(settings.new_files_in_utf8);
  EXPECT_FALSE(settings.dos_memory);
  EXPECT_TRUE(settings.unknown.empty());
  EXPECT_FALSE(settings.status_unknown);
}

// Each spelling of the dry-run switch: on, off, or refused.
TEST(RunSettings, TheDryRunSwitchTakesItsSpellingsAndNoOther) {
  struct Case {
    const char* value;
    std::optional<bool> dry_run;  // none: refused
  };
  const Case cases[] = {
      {"1", true},      {"true", true}, {"TRUE", true}, {"yes", true},  {"Yes", true},
      {"on", true},     {"ON", true},   {"", false},    {"0", false},   {"false", false},
      {"False", false}, {"no", false},  {"NO", false},  {"off", false}, {"Off", false},
      {"2", {}},        {"y", {}},      {"maybe", {}},  {" 1", {}},     {"1 ", {}},
      {"true!", {}},    {"dry", {}},    {"-1", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("[") + c.value + "]");
    RunSettings settings = settings_of({{"QUILL_DRY_RUN", c.value}});
    if (c.dry_run) {
      EXPECT_EQ(settings.dry_run, *c.dry_run);
      EXPECT_TRUE(settings.unknown.empty());
    } else {
      // A switch it cannot read is never taken as on or off silently.
      EXPECT_EQ(settings.unknown,
                (std::vector<UnknownSetting>{{"QUILL_DRY_RUN", c.value, switch_values}}));
    }
    EXPECT_FALSE(settings.status_unknown);
  }
}

struct ChoiceCase {
  Environment environment;
  RuleChoice chosen;
  std::vector<UnknownSetting> unknown;
};

TEST(RunSettings, EachRuleSettingChoosesOneRuleSet) {
  const char* const rule_names = "exact, windows, config, php or auto";
  const ChoiceCase cases[] = {
      {{{"QUILL_RULES", "exact"}}, NameRules::exact(), {}},
      {{{"QUILL_RULES", "windows"}}, NameRules::trim(), {}},
      {{{"QUILL_RULES", "config"}}, NameRules::config(), {}},
      {{{"QUILL_RULES", "Config"}}, NameRules::config(), {}},
      {{{"QUILL_RULES", "php"}}, NameRules::php(), {}},
      {{{"QUILL_RULES", "PHP"}}, NameRules::php(), {}},
      {{{"QUILL_RULES", "WINDOWS"}}, NameRules::trim(), {}},
      {{{"QUILL_RULES", ""}}, NameRules::exact(), {}},
      {{{"QUILL_RULES", "auto"}}, RuleChoice::by_file_name(), {}},
      {{{"QUILL_RULES", "AUTO"}, {"QUILL_TRIM", "1"}}, RuleChoice::by_file_name(), {}},
      {{{"QUILL_TRIM", "1"}}, NameRules::trim(), {}},
      {{{"QUILL_TRIM", "yes"}}, NameRules::trim(), {}},
      {{{"QUILL_TRIM", "on"}}, NameRules::trim(), {}},
      {{{"QUILL_TRIM", "0"}}, NameRules::exact(), {}},
      {{{"QUILL_TRIM", "off"}}, NameRules::exact(), {}},
      // QUILL_RULES decides.
      {{{"QUILL_RULES", "exact"}, {"QUILL_TRIM", "1"}}, NameRules::exact(), {}},
      {{{"QUILL_RULES", "config"}, {"QUILL_TRIM", "1"}}, NameRules::config(), {}},
      {{{"QUILL_RULES", "conifg"}}, NameRules::exact(), {{"QUILL_RULES", "conifg", rule_names}}},
      {{{"QUILL_RULES", "ini"}, {"QUILL_TRIM", "1"}},
       NameRules::trim(),
       {{"QUILL_RULES", "ini", rule_names}}},
      {{{"QUILL_TRIM", "2"}}, NameRules::exact(), {{"QUILL_TRIM", "2", switch_values}}},
      // A value QUILL_RULES overrides is still read and refused.
      {{{"QUILL_RULES", "config"}, {"QUILL_TRIM", "trim"}},
       NameRules::config(),
       {{"QUILL_TRIM", "trim", switch_values}}},
  };
  for (const ChoiceCase& c : cases) {
    std::string trace;
    for (const auto& [name, value] : c.environment) trace += name + "=" + value + " ";
    SCOPED_TRACE(trace);
    RunSettings settings = settings_of(c.environment);
    EXPECT_TRUE(settings.rules == c.chosen);
    EXPECT_EQ(settings.unknown, c.unknown);
  }
}

TEST(RunSettings, TheOtherVariablesTakeTheirValuesAndNameAnyOther) {
  struct Case {
    const char* variable;
    const char* value;
    bool posix = false;
    bool utf8 = false;
    const char* accepted = nullptr;  // refused, with the values it takes
  };
  const Case cases[] = {
      {"QUILL_STATUS", "posix", true},
      {"QUILL_STATUS", "POSIX", true},
      {"QUILL_STATUS", ""},
      {"QUILL_STATUS", "dos", false, false, "posix"},
      {"QUILL_STATUS", "posix ", false, false, "posix"},
      {"QUILL_ENCODING", "utf-8", false, true},
      {"QUILL_ENCODING", "UTF-8", false, true},
      {"QUILL_ENCODING", ""},
      {"QUILL_ENCODING", "utf8", false, false, "utf-8"},
      {"QUILL_ENCODING", "latin-1", false, false, "utf-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.variable) + "=" + c.value);
    RunSettings settings = settings_of({{c.variable, c.value}});
    EXPECT_EQ(settings.posix_statuses, c.posix);
    EXPECT_EQ(settings.new_files_in_utf8, c.utf8);
    if (c.accepted)
      EXPECT_EQ(settings.unknown, (std::vector<UnknownSetting>{{c.variable, c.value, c.accepted}}));
    else
      EXPECT_TRUE(settings.unknown.empty());
    EXPECT_EQ(settings.status_unknown, c.accepted && std::string(c.variable) == "QUILL_STATUS");
  }
}

TEST(RunSettings, TheMemoryImageIsAPathTakenAsItIs) {
  EXPECT_EQ(settings_of({{"QUILL_DOS_MEMORY", "/tmp/Memory Image"}}).dos_memory,
            "/tmp/Memory Image");
  EXPECT_FALSE(settings_of({{"QUILL_DOS_MEMORY", ""}}).dos_memory);
}

TEST(RunSettings, EveryUnknownValueIsNamedInOrder) {
  RunSettings settings =
      settings_of({{"QUILL_DRY_RUN", "perhaps"}, {"QUILL_RULES", "ini"}, {"QUILL_STATUS", "sh"}});
  ASSERT_EQ(settings.unknown.size(), 3u);
  EXPECT_EQ(settings.unknown[0].variable, "QUILL_RULES");
  EXPECT_EQ(settings.unknown[1].variable, "QUILL_STATUS");
  EXPECT_EQ(settings.unknown[2].variable, "QUILL_DRY_RUN");
  EXPECT_TRUE(settings.status_unknown);
}

// "key : value" below a "#" line: the exact rules read no key "key" (the
// line has no "=") nor "#key" (its name is "#key "); the windows rules read
// "#key" (names trimmed, and "#" begins no comment); the config rules read
// "key" (":" delimits) and no "#key" (a comment).
TEST(RuleChoice, TheBuiltProgramReadsUnderTheRulesChosen) {
  TempDir dir;
  std::string path = dir.file("setup.cfg");
  write_file(path, "[tool]\n#key = commented\nkey : value\n");
  struct Case {
    std::vector<std::string> environment;
    const char* key;
    std::string output;
    int status;
    std::string error;
  };
  const std::string refused =
      "quill : QUILL_RULES='ini' is not a value it takes (exact, windows, config, php or auto); the "
      "command was not carried out.\n";
  const Case cases[] = {
      {{}, "key", "\n", 0, ""},
      {{}, "#key", "\n", 0, ""},
      {{"QUILL_RULES=exact", "QUILL_TRIM=1"}, "#key", "\n", 0, ""},
      {{"QUILL_RULES=windows"}, "#key", "commented\n", 1, ""},
      {{"QUILL_TRIM=1"}, "#key", "commented\n", 1, ""},
      {{"QUILL_RULES=config"}, "key", "value\n", 1, ""},
      {{"QUILL_RULES=config"}, "#key", "\n", 0, ""},
      {{"QUILL_TRIM=1", "QUILL_RULES=config"}, "KEY", "value\n", 1, ""},
      {{"QUILL_RULES=Config"}, "key", "value\n", 1, ""},
      {{"QUILL_RULES="}, "#key", "\n", 0, ""},
      // Nothing is read under rules the user did not choose.
      {{"QUILL_RULES=ini"}, "key", "", 0, refused},
      {{"QUILL_RULES=ini", "QUILL_TRIM=1"}, "#key", "", 0, refused},
  };
  for (const Case& c : cases) {
    std::string trace = c.key;
    for (const std::string& e : c.environment) trace += " " + e;
    SCOPED_TRACE(trace);
    RunOptions options;
    options.environment = c.environment;
    quill::test::ProgramRun run = run_quill({"read", path, "tool", c.key}, options);
    EXPECT_EQ(run.out, c.output);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.error);
  }
}

}  // namespace
