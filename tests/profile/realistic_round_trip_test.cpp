// On profiles like the files each rule set is used on (realistic_profiles.h),
// under every rule set: a merge of a file into a copy of itself, and a write
// of every value a read gives back to its key, change no byte. A failure
// names the files changed of each family and shows the first of them.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file_system.h"
#include "profile/edits/edit_batch.h"
#include "profile/edits/merge_plan.h"
#include "profile/edits/writer.h"
#include "profile/read/reader.h"
#include "profile/text/text_conventions.h"
#include "support/forwarding_file_system.h"
#include "support/realistic_profiles.h"
#include "support/run_program.h"

namespace quill::test {
namespace {

using profile::NameRules;

constexpr int per_family = 15;

// The host's file system without the flushes to the disk, which thousands
// of writes of small files would wait for, and which change no byte.
class UnflushedFileSystem final : public ForwardingFileSystem {
 public:
  platform::HostError sync(const platform::FileHandle&) override {
    return platform::HostError::none;
  }
  platform::HostError sync_directory(const platform::FileHandle&) override {
    return platform::HostError::none;
  }
};

platform::FileSystem& host_file_system() {
  static UnflushedFileSystem fs;
  return fs;
}

struct RuleSet {
  const char* name;
  NameRules rules;
};
const RuleSet rule_sets[] = {{"exact", NameRules::exact()},
                             {"windows", NameRules::trim()},
                             {"config", NameRules::config()}};

struct Names final : profile::SectionSink {
  void begin_entry(std::string_view name) override { names.emplace_back(name); }
  void put_value(std::string_view) override {}
  void end_entry() override {}
  std::vector<std::string> names;
};

struct Text final : profile::TextSink {
  void put(std::string_view run) override { text.append(run); }
  std::string text;
};

std::string folded(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = profile::fold_ascii(c);
  return out;
}

std::vector<std::string> section_names(const std::string& path, NameRules rules) {
  std::vector<char> list(1 << 16);
  profile::list_sections(host_file_system(), list.data(), list.size(), path.c_str(), rules);
  std::vector<std::string> names;
  for (const char* p = list.data(); *p; p += std::string_view(p).size() + 1) names.emplace_back(p);
  return names;
}

std::vector<std::string> key_names(const std::string& path, const std::string& section,
                                   NameRules rules) {
  Names names;
  profile::stream_section(host_file_system(), path.c_str(), section.c_str(), names, rules);
  return names.names;
}

// Every key a listing shows, once, in the first section of each name, as
// the file spells it. A key a section only has from the rules' default
// section is left out: a write of it gives the section a line of its own.
std::vector<std::pair<std::string, std::string>> listed_keys(const std::string& path,
                                                             NameRules rules) {
  std::vector<std::pair<std::string, std::string>> keys;
  std::set<std::string> sections_seen;
  for (const std::string& section : section_names(path, rules)) {
    std::string_view given = rules.given_name(section);
    if (given.empty() || !sections_seen.insert(rules.rules().section_key(given)).second) continue;
    std::set<std::string> inherited;
    const std::string defaults(rules.rules().fallback_for(given));
    if (!defaults.empty())
      for (const std::string& key : key_names(path, defaults, rules)) inherited.insert(folded(key));
    std::set<std::string> seen;
    for (const std::string& key : key_names(path, section, rules)) {
      const std::string name = folded(rules.given_name(key));
      if (inherited.contains(name) || !seen.insert(name).second) continue;
      keys.emplace_back(section, key);
    }
  }
  return keys;
}

// Writes back to each listed key the value a read gives (an empty one
// where it gives none), as `write F S K "$(read F S K)"` does.
// The number of writes made.
std::size_t write_back_every_value(const std::string& path, NameRules rules) {
  const auto keys = listed_keys(path, rules);
  for (const auto& [section, key] : keys) {
    Text value;
    profile::stream_value(host_file_system(), path.c_str(), section.c_str(), key.c_str(), value,
                          rules);
    profile::write_profile(host_file_system(), profile::Mode::mode_plain, section.c_str(),
                           key.c_str(), value.text.c_str(), path.c_str(), rules,
                           profile::file_replacer());
  }
  return keys.size();
}

// The number of writes the merge made.
std::size_t merge_into_copy(const std::string& source, const std::string& target,
                            NameRules rules) {
  profile::MergePlan plan = profile::plan_merge(host_file_system(), source.c_str(), rules);
  profile::apply_edits(host_file_system(), target.c_str(), plan.writes, rules,
                       profile::file_replacer());
  return plan.writes.size();
}

// The files of every family an operation changes, by rule set.
struct Changed {
  std::map<std::string, std::vector<std::string>> files;  // by rule set
  std::string first;  // the first file changed, before and after

  void note(const char* rule_set, const RealisticProfile& profile, const std::string& after) {
    files[rule_set].push_back(profile.name);
    if (first.empty())
      first = std::string(rule_set) + " / " + profile.name + "\nbefore:\n" + profile.text +
              "\nafter:\n" + after;
  }
  std::string report(std::size_t total) const {
    std::string out;
    for (const RuleSet& set : rule_sets) {
      auto at = files.find(set.name);
      std::size_t n = at == files.end() ? 0 : at->second.size();
      out += std::string(set.name) + ": " + std::to_string(n) + " of " + std::to_string(total) +
             " files changed";
      if (n) {
        out += " (";
        for (const std::string& name : at->second) out += name + (&name == &at->second.back() ? "" : ", ");
        out += ")";
      }
      out += "\n";
    }
    return out + first;
  }
};

TEST(RealisticRoundTrip, EveryFamilyHasKeysToReadUnderEveryRuleSet) {
  std::map<std::string, std::size_t> keys;  // by family and rule set
  TempDir dir;
  const std::string path = dir.file("profile.ini");
  for (const RealisticProfile& profile : realistic_profiles(per_family, 20270104)) {
    write_file(path, profile.text);
    const std::string family = profile.name.substr(0, profile.name.find(' '));
    for (const RuleSet& set : rule_sets)
      keys[family + " / " + set.name] += listed_keys(path, set.rules).size();
  }
  for (const std::string& family : realistic_families())
    for (const RuleSet& set : rule_sets)
      EXPECT_GT(keys[family + " / " + set.name], 20u) << family << " / " << set.name;
}

TEST(RealisticRoundTrip, MergingAFileIntoACopyOfItselfChangesNoByte) {
  const std::vector<RealisticProfile> profiles = realistic_profiles(per_family, 20270104);
  TempDir dir;
  const std::string source = dir.file("source.ini");
  const std::string target = dir.file("target.ini");
  Changed changed;
  std::size_t writes = 0;
  for (const RealisticProfile& profile : profiles) {
    for (const RuleSet& set : rule_sets) {
      write_file(source, profile.text);
      write_file(target, profile.text);
      writes += merge_into_copy(source, target, set.rules);
      std::string after = read_file(target);
      if (after != profile.text) changed.note(set.name, profile, after);
    }
  }
  EXPECT_TRUE(changed.files.empty()) << changed.report(profiles.size());
  EXPECT_GT(writes, 5000u);
}

TEST(RealisticRoundTrip, WritingBackEveryValueReadChangesNoByte) {
  const std::vector<RealisticProfile> profiles = realistic_profiles(per_family, 20270104);
  TempDir dir;
  const std::string path = dir.file("profile.ini");
  Changed changed;
  std::size_t writes = 0;
  for (const RealisticProfile& profile : profiles) {
    for (const RuleSet& set : rule_sets) {
      write_file(path, profile.text);
      writes += write_back_every_value(path, set.rules);
      std::string after = read_file(path);
      if (after != profile.text) changed.note(set.name, profile, after);
    }
  }
  EXPECT_TRUE(changed.files.empty()) << changed.report(profiles.size());
  EXPECT_GT(writes, 5000u);
}

}  // namespace
}  // namespace quill::test
