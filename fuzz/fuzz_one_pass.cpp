// A batch of edits made in one pass against the same batch made edit by
// edit (a full pass over the text for each), on arbitrary profile bytes,
// under the exact, the trim, the config or the php rules, with every write mode.
// Checked: the same outcome (done, or the same failing edit), the same
// bytes in the file, and nothing left beside it.
//
// Input: setup (1 byte: bit 0 the trim rules, bit 1 a large body, bit 4
// the config rules, over bit 0, bit 5 the php rules, over both), the number of edits (1 byte, taken modulo
// 17, or modulo 5 with a large body), then each edit: mode (1 byte, taken
// modulo the number of modes), choice (1 byte: bit 0 takes the section
// from the body, bit 1 the key; bit 2 takes the section of the edit
// before, bit 3 its key; bit 4 leaves the value out, bit 5 the key too;
// bits 6 and 7 which name of the body), section, key and value (each a
// length byte and bytes); then the body with runs (see fuzz_input.h).
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/batch_report.h"
#include "fuzz/body_names.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/scratch_file.h"
#include "platform/file_system.h"
#include "profile/edits/edit_batch.h"
#include "profile/rules/name_rules.h"
#include "profile/write_mode.h"

namespace {

using namespace quill::fuzz;
using quill::profile::Outcome;
using quill::profile::Edit;
using quill::profile::Mode;
using quill::profile::NameRules;

struct Scale {
  std::size_t body_limit;
  std::size_t most_edits;
};
constexpr Scale small_scale = {128u << 10, 16};
constexpr Scale large_scale = {2u << 20, 4};
constexpr std::size_t mode_count = std::size(quill::profile::all_modes);

// Body-chosen names are read as the rules read them: under the config rules
// a header's name runs to its last "]" and a key may end in ":".
std::vector<Edit> take_edits(FuzzInput& input, const std::string& body, std::size_t most_edits,
                             NameRules rules) {
  const bool config = rules == NameRules::config();
  const auto section_of = config ? nth_config_section : nth_section;
  const auto key_of = config ? nth_config_key : nth_key;
  std::vector<Edit> edits;
  const std::size_t count = input.take_byte() % (most_edits + 1);
  std::string last_section;
  std::string last_key;
  for (std::size_t i = 0; i < count; ++i) {
    Edit edit;
    edit.mode = quill::profile::all_modes[input.take_byte() % mode_count];
    const std::uint8_t choice = input.take_byte();
    std::string section = input.take_text();
    std::string key = input.take_text();
    std::string value = input.take_text();
    const std::size_t pick = (choice >> 6) + i;
    if (choice & 1) section = section_of(body, pick);
    if (choice & 2) key = key_of(body, pick);
    if (choice & 4) section = last_section;
    if (choice & 8) key = last_key;
    last_section = section;
    last_key = key;
    edit.section = section;
    if (!(choice & 32)) edit.key = key;
    if (!(choice & 48)) edit.value = value;
    edits.push_back(std::move(edit));
  }
  return edits;
}


}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static ScratchFile one_pass("one-pass");
  static ScratchFile chain("one-by-one");
  FuzzInput input(data, size);
  const std::uint8_t setup = input.take_byte();
  const NameRules rules = batch_rules_of(setup);
  const Scale scale = setup & 2 ? large_scale : small_scale;
  // The edits come before the body but may name what it holds, so the body
  // is read first from what follows them.
  FuzzInput ahead = input;
  (void)take_edits(ahead, "", scale.most_edits, rules);
  const std::string body = expand_runs(ahead.take_rest(), scale.body_limit);
  const std::vector<Edit> edits = take_edits(input, body, scale.most_edits, rules);
  one_pass.write(body);
  chain.write(body);

  quill::platform::FileSystem& fs = quill::platform::host_file_system();
  const quill::profile::Outcome made = quill::profile::apply_edits(
      fs, one_pass.path(), edits, rules, quill::profile::file_replacer());
  const quill::profile::Outcome reference =
      quill::profile::apply_edits_one_by_one(fs, chain.path(), edits, rules);
  check(made.reason == reference.reason, "the batch ends as the edits one by one do");
  if (made.failed_edit)
    check(made.failed_edit == reference.failed_edit, "the batch fails at the same edit");
  if (one_pass.read() != chain.read()) {
    // What differs, for the one who reads the finding.
    print_batch(body, edits);
    std::fprintf(stderr, "one pass:    %s\none by one:  %s\n", escaped(one_pass.read()).c_str(),
                 escaped(chain.read()).c_str());
  }
  check(one_pass.read() == chain.read(), "the batch gives the bytes of the edits one by one");
  check(one_pass.directory_holds_only_the_file(), "the batch leaves nothing beside the file");
  return 0;
}
