// QUILL_RULES=auto: the rule set each profile's file name calls for, the
// most specific row of the table deciding and any other name keeping the
// exact rules; a command reads and writes its profile (a merge's source
// too) under the rules of the profile it changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "front/rules_by_file_name.h"
#include "support/run_program.h"

namespace quill::test {
namespace {

using front::rules_for_file_name;
using profile::NameRules;

struct NameCase {
  const char* path;
  NameRules rules;
};

TEST(RulesByFileName, EachNameOfTheTableChoosesItsRuleSet) {
  const NameCase cases[] = {
      {"php.ini", NameRules::php()},
      {"/etc/php/8.2/cli/php.ini", NameRules::php()},
      {"/etc/php/8.2/mods-available/ctype.ini", NameRules::php()},
      {"/etc/php8/conf.d/10-opcache.ini", NameRules::php()},
      {"/etc/php8.2/conf.d/xdebug.ini", NameRules::php()},
      {"php/overrides.ini", NameRules::php()},
      {"/usr/local/etc/php.ini", NameRules::php()},
      // The file's own name outranks the directory it is in.
      {"/etc/php/8.2/tox.ini", NameRules::config()},
      {"setup.cfg", NameRules::config()},
      {"/home/dev/project/tox.ini", NameRules::config()},
      {"project/.flake8", NameRules::config()},
      {"pytest.ini", NameRules::config()},
      {"mypy.ini", NameRules::config()},
      {".coveragerc", NameRules::config()},
      {"pylintrc", NameRules::config()},
      {"src/.pylintrc", NameRules::config()},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_TRUE(rules_for_file_name(c.path) == c.rules);
  }
}

TEST(RulesByFileName, ANameNoRowIsSureOfKeepsTheExactRules) {
  for (const char* path : {"app.ini", "", "setup.cfg.bak", "old_setup.cfg", "Setup.cfg",
                           "TOX.INI", "tox.ini/app.ini", "setup.cfg/", "/etc/openssl.cnf",
                           "/etc/sysctl.d/99-local.conf", "flake8", "pytest.ini~",
                           // Only an ini file in a php directory, and only a
                           // directory named php or php and a version.
                           "/etc/php/8.2/fpm/pool.d/www.conf", "/opt/phpmyadmin/config.ini",
                           "/etc/php.ini.d/app.ini", "/etc/php8x/app.ini", "php.ini.orig",
                           "PHP.INI", "php/8.2", "/srv/php"}) {
    SCOPED_TRACE(path);
    EXPECT_TRUE(rules_for_file_name(path) == NameRules::exact());
  }
}

TEST(RuleChoiceByName, AFixedChoiceIgnoresTheNameAndAutoFollowsIt) {
  const front::RuleChoice fixed = NameRules::trim();
  EXPECT_TRUE(fixed.for_profile("tox.ini") == NameRules::trim());
  EXPECT_FALSE(fixed.by_name());
  const front::RuleChoice by_name = front::RuleChoice::by_file_name();
  EXPECT_TRUE(by_name.by_name());
  EXPECT_TRUE(by_name.for_profile("tox.ini") == NameRules::config());
  EXPECT_TRUE(by_name.for_profile("app.ini") == NameRules::exact());
  EXPECT_TRUE(by_name.for_profile("/etc/php/8.2/cli/conf.d/20-intl.ini") == NameRules::php());
}

// A file the config rules and the exact rules read differently.
const std::string spaced = "[s]\nkey = value\n";

ProgramRun run_auto(const TempDir& dir, std::vector<std::string> args) {
  RunOptions options;
  options.directory = dir.path();
  options.environment = {"QUILL_RULES=auto"};
  return run_quill(args, options);
}

TEST(RulesByFileNameEndToEnd, EachProfileIsReadUnderTheRulesOfItsName) {
  TempDir dir;
  write_file(dir.file("tox.ini"), spaced);
  write_file(dir.file("app.ini"), spaced);
  ProgramRun config = run_auto(dir, {"read", "tox.ini", "s", "key"});
  EXPECT_EQ(config.out, "value\n");
  EXPECT_EQ(config.status, 1);
  // The exact rules keep the blanks: "key" is no key of app.ini.
  ProgramRun exact = run_auto(dir, {"read", "app.ini", "s", "key"});
  EXPECT_EQ(exact.out, "\n");
  EXPECT_EQ(exact.status, 0);
  EXPECT_EQ(run_auto(dir, {"read", "app.ini", "s", "key "}).status, 1);
  // In a php.ini a ';' ends the value.
  write_file(dir.file("php.ini"), "[PHP]\nmemory_limit = 128M ; was 64M\n");
  EXPECT_EQ(run_auto(dir, {"read", "php.ini", "PHP", "memory_limit"}).out, "128M\n");
}

TEST(RulesByFileNameEndToEnd, AMergeReadsItsSourceAsItsTargetIsRead) {
  TempDir dir;
  write_file(dir.file("tox.ini"), spaced);
  // Under the config rules ":" parts the key from its value; under the
  // exact rules this line would be a key named "key: merged".
  write_file(dir.file("fragment.txt"), "[s]\nkey: merged\n");
  ProgramRun merged = run_auto(dir, {"merge", "tox.ini", "fragment.txt"});
  EXPECT_EQ(merged.status, 1) << merged.err;
  EXPECT_EQ(merged.err, "");
  EXPECT_EQ(read_file(dir.file("tox.ini")), "[s]\nkey = merged\n");
}

TEST(RulesByFileNameEndToEnd, AScriptIsCarriedOutUnderItsProfilesRules) {
  TempDir dir;
  write_file(dir.file("setup.cfg"), spaced);
  write_file(dir.file("app.ini"), spaced);
  write_file(dir.file("script.txt"), "write s key applied\n");
  EXPECT_EQ(run_auto(dir, {"apply", "setup.cfg", "script.txt"}).status, 1);
  EXPECT_EQ(read_file(dir.file("setup.cfg")), "[s]\nkey = applied\n");
  EXPECT_EQ(run_auto(dir, {"apply", "app.ini", "script.txt"}).status, 1);
  EXPECT_EQ(read_file(dir.file("app.ini")), spaced + "key=applied\n");
}

}  // namespace
}  // namespace quill::test
