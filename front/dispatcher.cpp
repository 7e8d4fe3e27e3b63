#include "front/dispatcher.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "env/parent_environment.h"
#include "front/edit_script.h"
#include "front/help_pages.h"
#include "front/version_banner.h"
#include "platform/console.h"
#include "profile/edit_batch.h"
#include "profile/merge_plan.h"
#include "profile/profile.h"
#include "profile/reader.h"
#include "profile/write_mode.h"
#include "profile/writer.h"

namespace quill::front {

namespace {

constexpr std::size_t value_size = 8192;
constexpr std::size_t list_start_size = 1024;
constexpr std::size_t word_limit = value_size - 1;

platform::FileSystem& host() { return platform::host_file_system(); }

// Entry i of the vector when it and every entry before it are present.
const char* entry(char** argv, int i) {
  for (int j = 0; j <= i; ++j)
    if (!argv[j]) return nullptr;
  return argv[i];
}

// Calls each non-empty name among the first names of a list (NUL-terminated
// names). An empty name (a key line "=x", a header "[]") names nothing that
// can be looked up or written, so it is passed over and the walk goes on:
// the names behind it are not dropped.
template <typename Visit>
void for_each_name(const std::vector<char>& list, std::size_t names, Visit&& visit) {
  std::size_t at = 0;
  for (std::size_t i = 0; i < names && at < list.size(); ++i) {
    const char* name = list.data() + at;
    std::size_t length = strnlen(name, list.size() - at);
    if (at + length == list.size()) break;  // cut without its NUL
    if (length > 0) visit(name);
    at += length + 1;
  }
}

// The number of names in the first bytes of a key list.
std::size_t names_in_bytes(const std::vector<char>& list, std::size_t bytes) {
  return static_cast<std::size_t>(std::count(list.begin(), list.begin() + static_cast<long>(bytes), '\0'));
}

// The key list of section, grown until it fits so no key is dropped; count
// gets the bytes it holds. The engine stops listing once a single byte is
// left, so a count of size - 1 may hide further keys just as size does.
std::vector<char> all_keys(const char* section, const char* file, std::size_t& count,
                           profile::NameRules rules) {
  std::vector<char> list(list_start_size);
  while ((count = profile::list_keys(host(), section, list.data(), list.size(), file, rules)) + 1 >=
         list.size())
    list.resize(list.size() * 2);
  return list;
}

// The section list of file, grown until it fits; the count of header lines.
std::vector<char> all_sections(const char* file, std::size_t& count, profile::NameRules rules) {
  std::vector<char> list(list_start_size);
  for (;;) {
    list.back() = 1;  // written only when the list fills the buffer
    count = profile::list_sections(host(), list.data(), list.size(), file, rules);
    if (list.back() != '\0') return list;
    list.resize(list.size() * 2);
  }
}

// Text streamed to standard output as it is read.
class OutputSink final : public profile::TextSink, public profile::SectionSink {
 public:
  void put(std::string_view text) override { platform::write_output(text); }
  void begin_entry(std::string_view name) override {
    platform::write_output(name);
    platform::write_output("=");
  }
  void put_value(std::string_view text) override { platform::write_output(text); }
  void end_entry() override { platform::write_output("\n"); }
};

// What a command that prints its findings reports: its own status when all
// of its output was written, else 0 and one line on standard error.
int with_output_checked(int status, const ProgramFileName& program) {
  if (platform::flush_output()) return status;
  std::string message = program.base_name;
  message += " : the output could not be written (";
  message += platform::output_failure();
  message += ").\n";
  platform::write_error(message);
  return 0;
}

int read_value(const char* file, const char* section, const char* key, profile::NameRules rules) {
  OutputSink out;
  bool found = profile::stream_value(host(), file, section, key, out, rules);
  platform::write_output("\n");
  return found ? 1 : 0;
}

int read_section(const char* file, const char* section, profile::NameRules rules) {
  OutputSink out;
  return profile::stream_section(host(), file, section, out, rules) ? 1 : 0;
}

// The source is read once, and every write of the merge reaches the target
// in one replacement, or none does.
int merge(const char* target, const char* source, profile::NameRules rules) {
  platform::FileSystem& fs = platform::host_file_system();
  profile::MergePlan plan = profile::plan_merge(fs, source, rules);
  if (plan.header_count == 0) return 0;
  if (plan.writes.empty()) return 1;
  return profile::apply_edits(fs, target, plan.writes, rules).status ==
         profile::BatchOutcome::Status::done;
}

// Every header line's name, one per line; an empty name gives an empty line.
int list_sections(const char* file, profile::NameRules rules) {
  std::size_t count = 0;
  std::vector<char> sections = all_sections(file, count, rules);
  std::size_t at = 0;
  for (std::size_t i = 0; i < count && at < sections.size(); ++i) {
    std::string line(sections.data() + at, strnlen(sections.data() + at, sections.size() - at));
    at += line.size() + 1;
    line += '\n';
    platform::write_output(line);
  }
  return count != 0;
}

// The key names read_section shows, without their values.
int list_keys(const char* file, const char* section, profile::NameRules rules) {
  std::size_t count = 0;
  std::vector<char> keys = all_keys(section, file, count, rules);
  if (count == 0) return 0;
  for_each_name(keys, names_in_bytes(keys, count), [&](const char* key) {
    std::string line = key;
    line += '\n';
    platform::write_output(line);
  });
  return 1;
}

// One write of mode under rules; 1 when it succeeded.
int write_in(profile::Mode mode, const char* section, const char* key, const char* value,
             const char* file, profile::NameRules rules) {
  return profile::write_profile(host(), mode, section, key, value, file, rules) != 0;
}

}  // namespace

int dispatch_command(CommandCode code, char** argv, const ProgramFileName& program,
                     profile::NameRules rules) {
  // A fourth argument that begins with '-' is replaced by a word from
  // standard input. Without a word the command is not carried out.
  std::string input_word;
  const char* e2 = entry(argv, 2);
  const char* e3 = entry(argv, 3);
  const char* e4 = entry(argv, 4);
  const char* e5 = entry(argv, 5);
  if (e5 && e5[0] == '-') {
    if (platform::read_input_word(input_word, word_limit) != platform::WordRead::ok) return 0;
    e5 = input_word.c_str();
  }
  switch (code) {
    case command::read:
      return with_output_checked(read_value(e2, e3, e4, rules), program);
    case command::read_section:
      return with_output_checked(read_section(e2, e3, rules), program);
    case command::write:
      return write_in(profile::mode_plain, e3, e4, e5, e2, rules);
    case command::write_quoted:
      return write_in(profile::mode_quoted, e3, e4, e5, e2, rules);
    case command::write_blind:
      return write_in(profile::mode_blind, e3, e4, e5, e2, rules);
    case command::write_comment:
      return write_in(profile::mode_comment_key, e3, e4, nullptr, e2, rules);
    case command::delete_key:
      return write_in(profile::mode_plain, e3, e4, nullptr, e2, rules);
    case command::insert:
    case command::prepend:
      return write_in(profile::mode_insert, e3, e4, e5, e2, rules);
    case command::append:
      return write_in(profile::mode_append, e3, e4, e5, e2, rules);
    case command::help:
      show_help_pages(program);
      return 1;
    case command::version:
      print_version();
      return 1;
    case command::delete_section:
      return write_in(profile::mode_plain, e3, nullptr, nullptr, e2, rules);
    case command::write_pair:
      return write_in(profile::mode_pair, e3, e4, e5, e2, rules);
    case command::delete_pair:
      return write_in(profile::mode_delete_pair, e3, e4, e5, e2, rules);
    case command::comment_pair:
      return write_in(profile::mode_comment_pair, e3, e4, e5, e2, rules);
    case command::clean_up:
      return profile_clean_up(e2) != 0;
    case command::merge:
      return merge(e2, e3, rules);
    case command::list_sections:
      return list_sections(e2, rules);
    case command::list_keys:
      return list_keys(e2, e3, rules);
    case command::uncomment:
      return write_in(profile::mode_uncomment_key, e3, e4, nullptr, e2, rules);
    case command::uncomment_pair:
      return write_in(profile::mode_uncomment_pair, e3, e4, e5, e2, rules);
    case command::apply:
      return apply_script(e2, e3, program, platform::host_file_system(), rules);
    case command::read_to_environment: {
      std::vector<char> value(value_size);
      std::size_t length = profile::get_string(host(), e3, e4, "", value.data(), value.size(), e2, rules);
      std::string name = e5 ? e5 : "";
      env::env_set_parent_variable(name.data(), value.data());
      return length != 0;
    }
    default:
      return 0;
  }
}

}  // namespace quill::front
