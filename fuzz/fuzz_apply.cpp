// A batch of edits over arbitrary profile bytes against the same edits made
// one by one, under the exact, the trim, the config or the php rules. The edits are
// those an apply script makes: every editing command word, with fuzzed or
// body-chosen section, key and value, and some of them left out. Checked:
//  - when every single write succeeds, the batch is done and the file holds
//    the bytes the single writes left (or is missing as they left it);
//  - when a single write reports 0, the batch fails at that very edit and
//    leaves the file byte for byte as it was (the single writes stop there);
//  - neither leaves anything beside the file.
//
// Input: setup (1 byte: bit 0 the trim rules, bit 1 no profile file, bit 2
// a large body, bit 4 the config rules, over bit 0, bit 5 the php rules,
// over both), the number of edits
// (1 byte, taken modulo 17, or modulo 5 with a large body), then each
// edit: command (1 byte, an index into the editing commands), choice (1
// byte: bit 0 takes the section from the body, bit 1 the key; bit 2 takes
// the section of the edit before, bit 3 its key; bits 4 and 5 how many of
// the three words are left out at the end; bits 6 and 7 which name of the
// body), section, key and value (each a length byte and bytes); then the
// body with runs (see fuzz_input.h).
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "front/command_table.h"
#include "front/command_arguments.h"
#include "fuzz/batch_report.h"
#include "fuzz/body_names.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/scratch_file.h"
#include "platform/file_system.h"
#include "profile/edits/edit_batch.h"
#include "profile/rules/name_rules.h"
#include "profile/edits/writer.h"

namespace {

using namespace quill::fuzz;
namespace command = quill::front::command;
using quill::profile::Outcome;
using quill::profile::Edit;
using quill::profile::NameRules;

// Every edit is made twice over the whole text, so most bodies stay small
// enough for many runs a second, with room for lines beyond the engine's
// line limit; a large body, whose texts cross the engine's read blocks,
// comes with few edits.
struct Scale {
  std::size_t body_limit;
  std::size_t most_edits;
};
constexpr Scale small_scale = {128u << 10, 16};
constexpr Scale large_scale = {1u << 20, 4};

constexpr quill::front::CommandCode editing_commands[] = {
    command::write,        command::write_quoted, command::write_blind,  command::write_comment,
    command::delete_key,   command::insert,       command::prepend,      command::append,
    command::delete_section, command::write_pair, command::delete_pair,  command::comment_pair,
    command::uncomment,    command::uncomment_pair, command::rename_section, command::rename_key,
};
constexpr std::size_t editing_command_count = sizeof editing_commands / sizeof editing_commands[0];

// The command table's row of an editing command.
const quill::front::CommandEntry& row_of(quill::front::CommandCode code) {
  for (const quill::front::CommandEntry& row : quill::front::command_table)
    if (row.code == code && row.action == quill::front::Action::edit) return row;
  check(false, "every chosen command is an editing row");
  return quill::front::command_table[0];
}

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
    const quill::front::CommandCode code =
        editing_commands[input.take_byte() % editing_command_count];
    const std::uint8_t choice = input.take_byte();
    std::vector<std::string> words = {input.take_text(), input.take_text(), input.take_text()};
    const std::size_t pick = (choice >> 6) + i;
    if (choice & 1) words[0] = section_of(body, pick);
    if (choice & 2) words[1] = key_of(body, pick);
    if (choice & 4) words[0] = last_section;
    if (choice & 8) words[1] = last_key;
    last_section = words[0];
    last_key = words[1];
    words.resize(3 - (choice >> 4 & 3));
    words.insert(words.begin(), "file");  // the apply command's own
    edits.push_back(quill::front::edit_of(row_of(code), quill::front::name_arguments(words)));
  }
  return edits;
}

const char* text_or_null(const std::optional<std::string>& text) {
  return text ? text->c_str() : nullptr;
}

// The edits as single writes, the way each command makes them alone; the
// index of the first that reports 0, or none.
std::optional<std::size_t> write_one_by_one(const std::vector<Edit>& edits, const char* file,
                                            NameRules rules) {
  quill::platform::FileSystem& fs = quill::platform::host_file_system();
  for (std::size_t i = 0; i < edits.size(); ++i) {
    const Edit& e = edits[i];
    if (quill::profile::write_profile(fs, e.mode, e.section.c_str(), text_or_null(e.key),
                                      text_or_null(e.value), file, rules,
                                      quill::profile::file_replacer())
            .count == 0)
      return i;
  }
  return std::nullopt;
}

// The file's bytes, or none when it is missing.
std::optional<std::string> content(const ScratchFile& file) {
  if (!file.exists()) return std::nullopt;
  return file.read();
}

void put(const ScratchFile& file, const std::optional<std::string>& bytes) {
  if (bytes)
    file.write(*bytes);
  else
    file.remove();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static ScratchFile batch("apply-batch");
  static ScratchFile single("apply-single");
  FuzzInput input(data, size);
  const std::uint8_t setup = input.take_byte();
  const NameRules rules = batch_rules_of(setup);
  const Scale scale = setup & 4 ? large_scale : small_scale;
  // The edits come before the body in the input but may name what it holds,
  // so the body is read first from what follows them.
  FuzzInput ahead = input;
  (void)take_edits(ahead, "", scale.most_edits, rules);
  const std::string body = expand_runs(ahead.take_rest(), scale.body_limit);
  const std::vector<Edit> edits = take_edits(input, body, scale.most_edits, rules);
  std::optional<std::string> before;
  if (!(setup & 2)) before = body;
  put(batch, before);
  put(single, before);

  const quill::profile::Outcome outcome =
      quill::profile::apply_edits(quill::platform::host_file_system(), batch.path(), edits, rules,
                                  quill::profile::file_replacer());
  const std::optional<std::size_t> failed = write_one_by_one(edits, single.path(), rules);
  const std::optional<std::string> after_batch = content(batch);
  check(batch.directory_holds_only_the_file(), "a batch leaves nothing beside the file");
  check(single.directory_holds_only_the_file(), "a single write leaves nothing beside the file");

  const bool not_replaced = !outcome.ok() && !outcome.failed_edit;
  if (not_replaced && failed != std::size_t{0}) {
    print_batch(body, edits);
    std::fprintf(stderr, "batch not replaced (reason %d); single writes: %s\n",
                 static_cast<int>(outcome.reason),
                 failed ? ("edit " + std::to_string(*failed) + " failed").c_str() : "all done");
  }
  check(!not_replaced || failed == std::size_t{0},
        "a batch that can't be carried out fails as its first single write does");
  if (!outcome.ok() || failed) {
    check(!outcome.ok(), "a batch is not done where a single write fails");
    check(failed.has_value(), "a batch is done where every single write succeeds");
    if (outcome.failed_edit)
      check(outcome.failed_edit == *failed, "a batch fails at the edit whose single write fails");
    check(after_batch == before, "a failed batch leaves the file byte for byte");
    return 0;
  }
  check(after_batch.has_value() == single.exists(),
        "a batch leaves the file missing exactly when the single writes do");
  if (after_batch && *after_batch != single.read()) {
    print_batch(body, edits);
    std::fprintf(stderr, "batch:  %s\nsingle: %s\n", escaped(*after_batch).c_str(),
                 escaped(single.read()).c_str());
  }
  if (after_batch) check(*after_batch == single.read(), "a batch gives the bytes of the single writes");
  return 0;
}
