// read_to_environment run as a user would: the built program, a profile on
// disk, and the interpreter's memory as an image file named by QUILL_DOS_MEMORY.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "env/memory_image.h"
#include "env_test_support.h"
#include "support/run_program.h"

namespace quill::env::test {
namespace {

using I = Interpreter;
using quill::test::ProgramRun;
using quill::test::read_file;
using quill::test::run_quill;
using quill::test::write_file;

constexpr const char* profile_text = "; settings\r\n[Main]\r\nTitle=Hello\r\nEmpty=\r\n";
constexpr const char* dos_list = "COMSPEC=C:\\SYS\\CLI.EXE|TITLE=Old|PATH=C:\\DOS||";

class EnvEndToEnd : public testing::Test {
 protected:
  void SetUp() override {
    if (const char* value = std::getenv(memory_image_variable)) saved_ = value;
    // The program inherits our environment.
    quill::test::set_environment(memory_image_variable, std::nullopt);
    write_file(profile_, profile_text);
    write_file(image_path_, original_.bytes());
  }
  void TearDown() override {
    if (saved_) quill::test::set_environment(memory_image_variable, saved_->c_str());
  }

  ProgramRun run(const std::string& key, const std::string& variable, bool with_memory = true) {
    quill::test::RunOptions options;
    if (with_memory) options.environment = {std::string(memory_image_variable) + "=" + image_path_};
    return run_quill({"read_to_environment", profile_, "Main", key, variable}, options);
  }

  // The original image with the block's first bytes replaced by text ('|' for NUL).
  std::string image_with_block(const char* text) const {
    DosImage image = original_;
    image.text(I::environment_address, nuls(text));
    return image.bytes();
  }

  std::optional<std::string> saved_;
  quill::test::TempDir dir_;
  std::string profile_ = dir_.file("APP.INI");
  std::string image_path_ = dir_.file("dos-memory.img");
  DosImage original_ = I::image(dos_list);
};

TEST_F(EnvEndToEnd, AnExistingVariableIsReplacedAndMovedToTheEnd) {
  ProgramRun r = run("Title", "title");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "TITLE=Old\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(bars(read_file(image_path_)),
            bars(image_with_block("COMSPEC=C:\\SYS\\CLI.EXE|PATH=C:\\DOS|TITLE=Hello||")));
  EXPECT_EQ(read_file(profile_), profile_text);
}

TEST_F(EnvEndToEnd, ANewVariableIsAddedAtTheEnd) {
  ProgramRun r = run("Title", "Greeting");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(
      bars(read_file(image_path_)),
      bars(image_with_block("COMSPEC=C:\\SYS\\CLI.EXE|TITLE=Old|PATH=C:\\DOS|GREETING=Hello||")));
}

TEST_F(EnvEndToEnd, AKeyNotFoundRemovesTheVariable) {
  // The entries behind TITLE move up; the last bytes of the old list stay
  // behind the new terminating NUL.
  const char* removed = "COMSPEC=C:\\SYS\\CLI.EXE|PATH=C:\\DOS||H=C:\\DOS||";
  for (const char* key : {"Missing", "Empty"}) {
    SCOPED_TRACE(key);
    write_file(image_path_, original_.bytes());
    ProgramRun r = run(key, "TITLE");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "TITLE=Old\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(bars(read_file(image_path_)), bars(image_with_block(removed)));
  }
}

TEST_F(EnvEndToEnd, AValueThatDoesNotFitLeavesTheImageAlone) {
  write_file(profile_, "[Main]\r\nTitle=" + std::string(100, 'x') + "\r\n");
  ProgramRun r = run("Title", "title");
  EXPECT_EQ(r.status, 1);  // the lookup succeeded; the environment's refusal is not reported
  EXPECT_EQ(r.out, "TITLE=Old\n");
  EXPECT_EQ(read_file(image_path_), original_.bytes());
}

TEST_F(EnvEndToEnd, WithoutDosMemoryOnlyTheLookupCounts) {
  // Not set at all, naming a missing file, naming a file too small to hold the
  // interrupt vectors: no block is located, so no search line is printed.
  const std::string tiny = dir_.file("tiny.img");
  write_file(tiny, std::string(0x40, '\0'));
  const std::optional<std::string> settings[] = {std::nullopt, dir_.file("missing.img"), tiny};
  for (const std::optional<std::string>& setting : settings) {
    SCOPED_TRACE(setting.value_or("(not set)"));
    quill::test::RunOptions options;
    if (setting) options.environment = {std::string(memory_image_variable) + "=" + *setting};
    ProgramRun found = run_quill({"read_to_environment", profile_, "Main", "Title", "T"}, options);
    EXPECT_EQ(found.status, 1);
    EXPECT_EQ(found.out, "");
    EXPECT_EQ(found.err, "");
    ProgramRun missing = run_quill({"read_to_environment", profile_, "Main", "Nope", "T"}, options);
    EXPECT_EQ(missing.status, 0);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err, "");
  }
  EXPECT_EQ(read_file(tiny), std::string(0x40, '\0'));
  EXPECT_EQ(read_file(image_path_), original_.bytes());
}

TEST_F(EnvEndToEnd, WithTheTrimModeTheValueIsReadWithoutItsBlanksAndQuotes) {
  write_file(profile_, "[ Main ]\r\n  Title = \"Hello\"  \r\n");
  quill::test::RunOptions options;
  options.environment = {std::string(memory_image_variable) + "=" + image_path_, "QUILL_TRIM=1"};
  ProgramRun r = run_quill({"read_to_environment", profile_, "main", " title ", "title"}, options);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "TITLE=Old\n");
  EXPECT_EQ(bars(read_file(image_path_)),
            bars(image_with_block("COMSPEC=C:\\SYS\\CLI.EXE|PATH=C:\\DOS|TITLE=Hello||")));
}

}  // namespace
}  // namespace quill::env::test
