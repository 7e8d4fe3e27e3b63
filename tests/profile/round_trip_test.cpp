// A round trip changes no byte: writing back the value a read gives, for
// every key of a file, and merging a file into a copy of itself leave the
// file as it was, under both rule sets. Over every profile fixture and over
// generated files of every spacing, quoting, indentation and line end.
#include <gtest/gtest.h>

#include <random>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file_system.h"
#include "profile/edits/edit_batch.h"
#include "profile/edits/merge_plan.h"
#include "profile/read/reader.h"
#include "profile/text/text_conventions.h"
#include "profile/edits/writer.h"
#include "support/run_program.h"

namespace {

using quill::platform::host_file_system;
using quill::profile::NameRules;
using quill::test::read_file;
using quill::test::TempDir;
using quill::test::write_file;

std::string fixture(const std::string& name) {
  return read_file(std::string(QUILL_TEST_DATA) + "/" + name);
}

const char* const fixtures[] = {"editor_settings.ini", "php_style.ini",    "sketchpad.desktop",
                                "tool_config.cfg",     "fidelity/tox_style.ini",    "fidelity/sample_daemon.service",
                                "fidelity/classic_mac.ini",     "fidelity/php_paths.ini",
                                "config/setup_like.cfg",       "config/tox_like.ini",
                                "config/multi_line_values.ini", "config/blank_lines_in_values.ini",
                                "config/comments.ini",         "config/default_first.ini",
                                "config/crlf_line_ends.ini",   "config/other_white_space.ini"};

struct Entries final : quill::profile::SectionSink {
  void begin_entry(std::string_view name) override { names.emplace_back(name); }
  void put_value(std::string_view) override {}
  void end_entry() override {}
  std::vector<std::string> names;
};

struct Text final : quill::profile::TextSink {
  void put(std::string_view run) override { text.append(run); }
  std::string text;
};

std::vector<std::string> sections_of(const std::string& path, NameRules rules) {
  std::vector<char> list(1 << 16);
  quill::profile::list_sections(host_file_system(), list.data(), list.size(), path.c_str(), rules);
  std::vector<std::string> names;
  for (const char* p = list.data(); *p; p += std::string_view(p).size() + 1) names.emplace_back(p);
  return names;
}

std::string folded(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = quill::profile::fold_ascii(c);
  return out;
}

std::vector<std::string> entry_names(const std::string& path, const std::string& section,
                                     NameRules rules) {
  Entries entries;
  quill::profile::stream_section(host_file_system(), path.c_str(), section.c_str(), entries,
                                 rules);
  return entries.names;
}

// The keys of the first section of each name, each by the spelling of its
// first line. Where the rules have a default section, the names it holds
// are left out of the other sections: a section may have them only from it
// (a write would give the section a line of its own).
std::vector<std::pair<std::string, std::string>> keys_of(const std::string& path,
                                                         NameRules rules) {
  std::vector<std::pair<std::string, std::string>> keys;
  std::set<std::string> seen_sections;
  // The names each default section holds, by its name.
  std::map<std::string, std::set<std::string>> inherited;
  for (const std::string& section : sections_of(path, rules)) {
    if (section.empty() || !seen_sections.insert(folded(section)).second) continue;
    const std::string defaults(rules.rules().fallback_for(rules.given_name(section)));
    if (!defaults.empty() && !inherited.contains(defaults))
      for (const std::string& key : entry_names(path, defaults, rules))
        inherited[defaults].insert(folded(key));
    std::set<std::string> seen_keys;
    for (const std::string& key : entry_names(path, section, rules)) {
      if (!defaults.empty() && inherited[defaults].contains(folded(key))) continue;
      if (seen_keys.insert(folded(rules.given_name(key))).second) keys.emplace_back(section, key);
    }
  }
  return keys;
}

// The physical lines of text as the file splits them, line ends dropped.
std::vector<std::string> physical_lines(std::string text) {
  std::size_t cr = text.find('\r');
  if (cr != std::string::npos && text.find('\n') > cr &&
      (text.find_first_not_of('\r', cr) == std::string::npos ||
       text[text.find_first_not_of('\r', cr)] != '\n'))
    for (char& c : text) c = c == '\r' ? '\n' : c == '\n' ? '\r' : c;
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else if (c != '\r') {
      line += c;
    }
  }
  lines.push_back(line);
  return lines;
}

// Whether the first key line of key in the first section named section has
// lines that continue it (which a read does not give): a line below it
// begun by a blank or tab with text, and no key line under the rules.
bool continued(const std::string& text, const std::string& section, const std::string& key,
               NameRules rules) {
  std::vector<std::string> lines = physical_lines(text);
  bool in_section = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    quill::profile::LineClass kind = rules.line_class(line);
    if (kind == quill::profile::LineClass::header) {
      if (in_section) return false;
      in_section = rules.section_matches(line, section);
      continue;
    }
    if (!in_section || kind != quill::profile::LineClass::plain || !rules.key_matches(line, key))
      continue;
    if (i + 1 == lines.size()) return false;
    return rules.view(lines[i + 1]).continues;
  }
  return false;
}

// Generated files: sections of key lines in every spacing and quoting, with
// comments, blank lines, indented keys and headers (first in a section or
// the file: below a key line the exact rules read one as a line that
// continues it), repeated keys and
// multi-line values whose first line is empty, under every line end. (A
// changed last line gains a line end: an open last line is a comment here.)
std::string generated_file(std::mt19937& random) {
  static const char* const names[] = {"path", "Name", "size", "x", "long_key_name", "k"};
  static const char* const values[] = {"1",         "C:\\DOS",       "a b",      "\"quoted\"",
                                       "'single'",  "\"a\" \"b\"",   "x=y",      "trailing  ",
                                       "\"open",    "semi;colon",    "\"KEEP=3\"", "tab\there"};
  static const char* const spacings[] = {"=", " = ", "\t=\t", "= ", " =", "  =  "};
  static const char* const ends[] = {"\n", "\r\n", "\r"};
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  const std::string end = ends[pick(3)];
  std::string file;
  std::size_t sections = 1 + pick(3);
  for (std::size_t s = 0; s < sections; ++s) {
    file += (s == 0 && pick(4) == 0 ? "  [" : "[") + std::string("S") + std::to_string(s) + "]" + end;
    std::size_t lines = 1 + pick(8);
    for (std::size_t l = 0; l < lines; ++l) {
      switch (pick(8)) {
        case 0:
          file += "; a comment" + end;
          break;
        case 1:
          file += end;
          break;
        case 2:
          // A multi-line value whose first line is empty.
          file += std::string("deps") + spacings[pick(std::size(spacings))] + end + "    one" + end +
                  "\ttwo" + end;
          break;
        default: {
          std::string indent = l == 0 && pick(2) == 0 ? "  " : "";
          file += indent + names[pick(std::size(names))] + spacings[pick(std::size(spacings))] +
                  values[pick(std::size(values))] + end;
        }
      }
    }
  }
  if (pick(3) == 0) file += "; the end";  // a last line without a line end
  return file;
}

std::vector<std::pair<std::string, std::string>> texts() {
  std::vector<std::pair<std::string, std::string>> all;
  for (const char* name : fixtures) all.emplace_back(name, fixture(name));
  std::mt19937 random(20);
  for (int i = 0; i < 20; ++i) all.emplace_back("generated " + std::to_string(i), generated_file(random));
  return all;
}

struct RuleSet {
  const char* name;
  NameRules rules;
  bool values_over_lines = false;  // a read joins the lines that continue a value
};
// Under the config rules a read gives a value with the lines that continue
// it, and a write of that value leaves them as they lie.
const RuleSet rule_sets[] = {{"exact rules", NameRules::exact()},
                             {"trim rules", NameRules::trim()},
                             {"config rules", NameRules::config(), true}};

TEST(RoundTrip, WritingBackTheValueReadChangesNoByte) {
  TempDir dir;
  const std::string path = dir.file("profile.ini");
  std::size_t written = 0;
  for (const auto& [name, text] : texts()) {
    SCOPED_TRACE(name);
    for (const RuleSet& set : rule_sets) {
      SCOPED_TRACE(set.name);
      write_file(path, text);
      for (const auto& [section, key] : keys_of(path, set.rules)) {
        SCOPED_TRACE(section + " / " + key);
        if (!set.values_over_lines &&
            continued(text, section, key, set.rules))
          continue;
        Text value;
        if (!quill::profile::stream_value(host_file_system(), path.c_str(), section.c_str(),
                                          key.c_str(), value, set.rules))
          continue;  // an empty value reads as none
        ASSERT_NE(
            quill::profile::write_profile(host_file_system(), quill::profile::Mode::mode_plain,
                                          section.c_str(), key.c_str(), value.text.c_str(),
                                          path.c_str(), set.rules, quill::profile::file_replacer())
                .count,
            0);
        ASSERT_TRUE(read_file(path) == text) << "after the write:\n" << read_file(path);
        ++written;
      }
    }
  }
  EXPECT_GT(written, 200u);
}

TEST(RoundTrip, MergingAFileIntoACopyOfItselfChangesNoByte) {
  TempDir dir;
  const std::string source = dir.file("source.ini");
  const std::string target = dir.file("target.ini");
  std::size_t writes = 0;
  for (const auto& [name, text] : texts()) {
    SCOPED_TRACE(name);
    for (const RuleSet& set : rule_sets) {
      // A merge copies the first line of a value alone where values are
      // one line (which cannot round-trip, as the README says): the files
      // kept for the Python parser are merged under the config rules only.
      if (name.starts_with("config/") && !set.values_over_lines) continue;
      SCOPED_TRACE(set.name);
      write_file(source, text);
      write_file(target, text);
      quill::profile::MergePlan plan =
          quill::profile::plan_merge(host_file_system(), source.c_str(), set.rules);
      writes += plan.writes.size();
      EXPECT_TRUE(quill::profile::apply_edits(host_file_system(), target.c_str(), plan.writes,
                                              set.rules, quill::profile::file_replacer())
                      .ok());
      ASSERT_TRUE(read_file(target) == text) << "before:\n" << text << "\nafter the merge:\n" << read_file(target);
    }
  }
  EXPECT_GT(writes, 200u);
}

}  // namespace
