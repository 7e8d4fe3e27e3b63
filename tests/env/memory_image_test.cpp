// The operations as the front end calls them, on a memory image file named by
// QUILL_DOS_MEMORY, and on a host that has no DOS memory.
#include "env/memory_image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "env/parent_environment.h"
#include "env_test_support.h"
#include "support/run_program.h"

namespace quill::env::test {
namespace {

using I = Interpreter;

// Images built with DosImage go into a temporary file, the env_ functions run without being handed
// any memory, and the file is read back to see what reached it. Whole files are compared, so a
// stray write outside the environment block shows as well. The last test never calls use_image and
// runs the same functions with no memory to find.
class EnvImage : public MemoryVariableKept {
 protected:
  // Writes bytes as the image file and names it in QUILL_DOS_MEMORY.
  void use_image(const std::string& bytes) {
    quill::test::write_file(path_, bytes);
    quill::test::set_environment(memory_image_variable, path_.c_str());
  }
  std::string image_bytes() const { return quill::test::read_file(path_); }

  quill::test::TempDir dir_;
  // Initialised from dir_, so it has to stay declared after it.
  std::string path_ = dir_.file("memory.img");
};

TEST_F(EnvImage, TheParentVariableIsSetInTheFileInPlace) {
  DosImage image = I::image("COMSPEC=C:\\SYS\\CLI.EXE|PATH=C:\\DOS|PROMPT=$P$G||");
  use_image(image.bytes());
  char name[] = "Path";
  std::string out = captured_output([&] { env_set_parent_variable(name, "C:\\BIN"); });
  EXPECT_EQ(out, "PATH=C:\\DOS\n");
  EXPECT_STREQ(name, "PATH");
  // PATH moves to the end of the list: PROMPT closes the gap and the new entry follows it.
  image.text(I::environment_address, nuls("COMSPEC=C:\\SYS\\CLI.EXE|PROMPT=$P$G|PATH=C:\\BIN||"));
  EXPECT_EQ(bars(image_bytes()), bars(image.bytes()));
}

TEST_F(EnvImage, LocatingReadsTheFileAndLeavesIt) {
  const std::string bytes = I::image("|").bytes();
  use_image(bytes);
  const EnvBlock* block = env_locate_block();
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->segment, I::environment);
  EXPECT_EQ(block->size, 128);
  EXPECT_EQ(image_bytes(), bytes);

  char buffer[16] = "junk";
  std::string out = captured_output([&] { EXPECT_EQ(env_get_variable("comspec", buffer, 16), 0); });
  EXPECT_EQ(out, "\n\nEnv: 321:128 name=COMSPEC, bufSize=16 ptr=\n");
  EXPECT_STREQ(buffer, "");
}

TEST_F(EnvImage, AFileTooSmallForTheStructuresLocatesNothing) {
  // The segment word of vector 0x2E lies at 0x2E * 4 + 2 = 0xBA, so a file of 0x80 bytes ends
  // before it.
  const std::string bytes = I::image("A=1||").bytes().substr(0, 0x80);
  use_image(bytes);
  char name[] = "a";
  std::string out = captured_output([&] {
    EXPECT_EQ(env_locate_block(), nullptr);
    env_set_parent_variable(name, "2");
  });
  EXPECT_EQ(out, "");
  EXPECT_EQ(image_bytes(), bytes);
}

TEST_F(EnvImage, WithoutDosMemoryNothingIsLocatedSetOrPrinted) {
  // The segment and size are those of a real block, so the 0 below comes from the absent memory
  // and not from a refused descriptor.
  const EnvBlock elsewhere{I::environment, 128};
  char name[] = "path";
  char buffer[16] = "junk";
  std::string out = captured_output([&] {
    EXPECT_EQ(env_locate_block(), nullptr);
    EXPECT_EQ(env_set_variable(&elsewhere, "PATH", "C:\\"), 0);
    env_set_parent_variable(name, "C:\\");
    EXPECT_EQ(env_get_variable("PATH", buffer, 16), 0);
  });
  EXPECT_EQ(out, "");
  EXPECT_STREQ(buffer, "");
}

}  // namespace
}  // namespace quill::env::test
