// QUILL_RULES=php through the built program, each write read back by quill
// and, where PHP's command-line interpreter is on the PATH, by PHP itself:
// the key has the value written, every other key the value it had.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace {

using quill::test::ProgramRun;
using quill::test::read_file;
using quill::test::run_program;
using quill::test::run_quill;
using quill::test::RunOptions;
using quill::test::TempDir;
using quill::test::write_file;

// The sample holds the shapes the tests need: a key in front of any header, a key given twice in
// one section, comments behind values and a blank line between sections. Of the two memory_limit
// lines the later one counts, so PHP reports 256M, and a write has to change that line and leave
// the 128M one alone.
const std::string fixture =
    "extension=ctype.so\n"
    "\n"
    "[PHP]\n"
    "engine = On\n"
    "memory_limit = 128M ; was 64M\n"
    "memory_limit = 256M ; the override\n"
    "\n"
    "[Session]\n"
    "session.name = PHPSESSID\n";

// Given to each quill run below, reads included, so that the text is written and read back under
// the same rules.
RunOptions php_rules() {
  RunOptions options;
  options.environment.push_back("QUILL_RULES=php");
  return options;
}

// Walks the PATH entries in order and returns the first that holds a file named php, or nullopt
// when none does or PATH is unset.
std::optional<std::string> php_program() {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "";
  // For "/a:/b" the entries end at 2 and 5, then at becomes 6, past the size of 5, and the loop
  // stops. An empty PATH gives one empty entry, which is skipped below.
  for (std::size_t at = 0; at <= dirs.size();) {
    std::size_t end = dirs.find(':', at);
    if (end == std::string::npos) end = dirs.size();
    std::filesystem::path candidate = std::filesystem::path(dirs.substr(at, end - at)) / "php";
    if (!dirs.substr(at, end - at).empty() && std::filesystem::exists(candidate))
      return candidate.string();
    at = end + 1;
  }
  return std::nullopt;
}

// The file as PHP reads it (raw scanner, sections kept apart), as JSON;
// "refused" where PHP refuses it.
std::string as_php_reads(const std::string& php, const std::string& path) {
  // The @ keeps PHP's warnings out of the output, and === tells a refusal from an empty array,
  // which a loose comparison would also take for false. PHP exits with 0 even for a refused file,
  // so the status only shows that the interpreter itself ran.
  ProgramRun run = run_program(
      php,
      {"php", "-r",
       "$a = @parse_ini_file($argv[1], true, INI_SCANNER_RAW);"
       "echo $a === false ? 'refused' : json_encode($a);",
       path});
  EXPECT_EQ(run.status, 0) << run.err;
  return run.out;
}

// The JSON text of a string as PHP's json_encode writes it.
std::string json_string(const std::string& php, const std::string& text) {
  // Uses the same encoder as as_php_reads, so quotes, backslashes and slashes are escaped alike
  // and the two texts can be compared.
  return run_program(php, {"php", "-r", "echo json_encode($argv[1]);", text}).out;
}

TEST(PhpRulesEndToEnd, AWrittenValueReadsBackThroughQuillAndPhp) {
  // Values that a bare line could lose or alter: outer spaces, a semicolon that would start a
  // comment, quotes, and a lone quote that nothing closes.
  const std::vector<std::string> values = {
      "512M", "a;b", " padded ", "\"quoted\"", "say \"hi\"", "x ; \"y\"", "'single'",
      "a=b",  "${x}", "back\\slash", "\"",
  };
  const std::optional<std::string> php = php_program();
  if (!php) GTEST_SKIP() << "php is not on the PATH: PHP's own reading is not checked";
  TempDir dir;
  const std::string path = dir.file("php.ini");
  write_file(path, fixture);
  // One baseline serves all rounds, as each round starts by writing the fixture anew.
  const std::string before = as_php_reads(*php, path);
  for (const std::string& value : values) {
    SCOPED_TRACE(value);
    write_file(path, fixture);
    ProgramRun write = run_quill({"write", path, "PHP", "memory_limit", value}, php_rules());
    // Status 1 is the program's own answer for a write that was done.
    EXPECT_EQ(write.status, 1) << write.err;
    ProgramRun read = run_quill({"read", path, "PHP", "memory_limit"}, php_rules());
    EXPECT_EQ(read.out, value + "\n");
    // PHP reads the new value, and everything else as before.
    std::string expected = before;
    const std::string old_value = "\"memory_limit\":\"256M\"";
    // PHP keeps the last of two equal keys, so 256M is in the baseline and find succeeds; for 512M
    // the pair becomes "memory_limit":"512M" and the rest of the JSON stays.
    expected.replace(expected.find(old_value), old_value.size(),
                     "\"memory_limit\":" + json_string(*php, value));
    EXPECT_EQ(as_php_reads(*php, path), expected);
    // Only the line that counts changed: the bytes around it are the same.
    const std::string text = read_file(path);
    const std::size_t line = fixture.find("memory_limit = 256M");
    // The tail starts at the line feed that ends the changed line, so the new line may have any
    // length.
    const std::string tail = fixture.substr(fixture.find('\n', line));
    EXPECT_EQ(text.substr(0, line), fixture.substr(0, line));
    // Stops before the subtraction below could wrap around on a text shorter than the tail.
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  }
}

// A delete or write_comment takes both memory_limit lines, not just the one that counts. An empty
// section name means the keys in front of the first header: a rewritten extension line keeps its
// tight "=", while a new key gets " = " and lands before the blank line.
TEST(PhpRulesEndToEnd, DeletesCommentsAndTheSectionInFrontOfHeadersAsPhpReadsThem) {
  struct Case {
    std::vector<std::string> args;  // behind "quill", the file in place of "{}"
    std::string after;
  } cases[] = {
      {{"delete", "{}", "PHP", "memory_limit"},
       "extension=ctype.so\n\n[PHP]\nengine = On\n\n[Session]\nsession.name = PHPSESSID\n"},
      {{"write_comment", "{}", "PHP", "memory_limit"},
       "extension=ctype.so\n\n[PHP]\nengine = On\n;memory_limit = 128M ; was 64M\n"
       ";memory_limit = 256M ; the override\n\n[Session]\nsession.name = PHPSESSID\n"},
      {{"write", "{}", "", "extension", "json.so"},
       "extension=json.so\n\n[PHP]\nengine = On\nmemory_limit = 128M ; was 64M\n"
       "memory_limit = 256M ; the override\n\n[Session]\nsession.name = PHPSESSID\n"},
      {{"write", "{}", "", "zend_extension", "opcache.so"},
       "extension=ctype.so\nzend_extension = opcache.so\n\n[PHP]\nengine = On\n"
       "memory_limit = 128M ; was 64M\nmemory_limit = 256M ; the override\n\n[Session]\n"
       "session.name = PHPSESSID\n"},
  };
  TempDir dir;
  const std::string path = dir.file("php.ini");
  const std::optional<std::string> php = php_program();
  for (Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[2] + " " + c.args[3]);
    write_file(path, fixture);
    std::vector<std::string> args;
    // The path is only known once the temporary directory exists, so the table holds a mark for
    // it.
    for (const std::string& a : c.args) args.push_back(a == "{}" ? path : a);
    ProgramRun run = run_quill(args, php_rules());
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(read_file(path), c.after);
    if (php) {
      write_file(dir.file("expected.ini"), c.after);
      EXPECT_EQ(as_php_reads(*php, path), as_php_reads(*php, dir.file("expected.ini")));
      // Two refused files would compare equal above, so a refusal is ruled out separately.
      EXPECT_NE(as_php_reads(*php, path), "refused");
    }
  }
}

TEST(PhpRulesEndToEnd, WhatPhpCannotReadIsRefusedWithItsReason) {
  struct Case {
    std::vector<std::string> args;
    std::string why;
  } cases[] = {
      {{"write", "{}", "PHP", "a{b", "1"}, "the key holds '{'"},
      {{"write", "{}", "PHP", "Yes", "1"},
       "the key is a word the reader takes for a constant (null, yes, no, true, false, on, "
       "off, none)"},
      {{"write", "{}", "PHP", "k", "two\nlines"}, "the value holds a line feed"},
      // Brackets make an array key, name[index], and nothing else.
      {{"write", "{}", "PHP", "k[x]y", "1"}, "the key holds '['"},
      {{"write", "{}", "PHP", "k[[x]]", "1"}, "the key holds '['"},
      {{"write", "{}", "PHP", "[x]", "1"}, "the key holds '['"},
      {{"write", "{}", "PHP", "k[a;b]", "1"}, "the key holds ';'"},
  };
  TempDir dir;
  const std::string path = dir.file("php.ini");
  for (Case& c : cases) {
    SCOPED_TRACE(c.why);
    write_file(path, fixture);
    std::vector<std::string> args;
    for (const std::string& a : c.args) args.push_back(a == "{}" ? path : a);
    ProgramRun run = run_quill(args, php_rules());
    // The whole of standard error is compared, so the reason must name the right character: k[a;b]
    // has well-formed brackets and is refused for its ';' instead.
    EXPECT_EQ(run.err, "quill : " + path + " was not changed: " + c.why + ".\n");
    EXPECT_EQ(read_file(path), fixture);
  }
}

}  // namespace
