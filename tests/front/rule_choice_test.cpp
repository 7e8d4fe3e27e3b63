// Which rules a run follows: QUILL_RULES names one of the three, QUILL_TRIM=1
// still chooses the windows rules where QUILL_RULES does not decide, and a
// QUILL_RULES value that names no rule set is said and passed over. Each
// setting is told apart by a file the three rule sets read differently.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "front/rule_choice.h"
#include "support/run_program.h"

namespace {

using quill::front::rules_chosen;
using quill::profile::NameRules;
using quill::test::run_quill;
using quill::test::RunOptions;
using quill::test::TempDir;
using quill::test::write_file;

struct ChoiceCase {
  const char* rules;  // QUILL_RULES, null when unset
  const char* trim;   // QUILL_TRIM, null when unset
  NameRules chosen;
  bool not_known;
};

TEST(RuleChoice, EachSettingChoosesOneRuleSet) {
  const ChoiceCase cases[] = {
      {nullptr, nullptr, NameRules::exact(), false},
      {"exact", nullptr, NameRules::exact(), false},
      {"windows", nullptr, NameRules::trim(), false},
      {"config", nullptr, NameRules::config(), false},
      {nullptr, "1", NameRules::trim(), false},
      {nullptr, "yes", NameRules::exact(), false},
      {"exact", "1", NameRules::exact(), false},  // QUILL_RULES decides
      {"config", "1", NameRules::config(), false},
      {"Config", nullptr, NameRules::exact(), true},  // the names are exact
      {"", nullptr, NameRules::exact(), true},
      {"conifg", "1", NameRules::trim(), true},  // passed over: QUILL_TRIM decides
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(std::string(c.rules ? c.rules : "(unset)") + " / " + (c.trim ? c.trim : "(unset)"));
    quill::front::RuleChoice choice = rules_chosen(c.rules, c.trim);
    EXPECT_TRUE(choice.rules == c.chosen);
    EXPECT_EQ(choice.not_known.has_value(), c.not_known);
  }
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
  const std::string passed_over =
      "quill : QUILL_RULES='ini' names no rule set (exact, windows or config); it is passed "
      "over.\n";
  const Case cases[] = {
      {{}, "key", "\n", 0, ""},
      {{}, "#key", "\n", 0, ""},
      {{"QUILL_RULES=exact", "QUILL_TRIM=1"}, "#key", "\n", 0, ""},
      {{"QUILL_RULES=windows"}, "#key", "commented\n", 1, ""},
      {{"QUILL_TRIM=1"}, "#key", "commented\n", 1, ""},
      {{"QUILL_RULES=config"}, "key", "value\n", 1, ""},
      {{"QUILL_RULES=config"}, "#key", "\n", 0, ""},
      {{"QUILL_TRIM=1", "QUILL_RULES=config"}, "KEY", "value\n", 1, ""},
      {{"QUILL_RULES=ini"}, "key", "\n", 0, passed_over},
      {{"QUILL_RULES=ini", "QUILL_TRIM=1"}, "#key", "commented\n", 1, passed_over},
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
