// Reads under the trim rules, side by side with the recorded answers of the
// Windows profile functions on the crafted files in tests/oracle/cases. Each
// file is dumped in the oracle's own form: the section list, then for each
// distinct section its key list and each key's value, then the extra
// lookups of the case's .queries file. Where QUILL knowingly reads a case
// differently, its own answer is recorded in tests/oracle/differences and
// must still differ from the oracle's.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "profile/rules/name_rules.h"
#include "profile/read/reader.h"
#include "profile/text/text_conventions.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;
using quill::profile::NameRules;
using quill::test::read_file;

const NameRules trim = NameRules::trim();
constexpr std::size_t big = std::size_t{1} << 20;

const fs::path oracle_dir = QUILL_ORACLE_DIR;

// The names of a NUL-separated list up to its first empty name, each only
// the first time it occurs (ignoring ASCII case), as the oracle prints them.
std::vector<std::string> distinct(const std::vector<std::string>& names) {
  std::vector<std::string> out;
  for (const std::string& n : names) {
    bool seen = false;
    for (const std::string& o : out) seen = seen || quill::profile::equal_ignoring_ascii_case(o, n);
    if (!seen) out.push_back(n);
  }
  return out;
}

std::vector<std::string> names_of(const std::vector<char>& list) {
  std::vector<std::string> names;
  for (const char* p = list.data(); *p; p += std::string_view(p).size() + 1) names.emplace_back(p);
  return names;
}

std::string value_of(const std::string& section, const std::string& key, const std::string& file) {
  std::vector<char> value(big);
  quill::profile::get_string(quill::platform::host_file_system(), section.c_str(), key.c_str(), "", value.data(), value.size(),
                             file.c_str(), trim);
  return value.data();
}

std::string dump(const std::string& file, const std::vector<std::string>& queries) {
  std::vector<char> list(big);
  quill::profile::list_sections(quill::platform::host_file_system(), list.data(), list.size(), file.c_str(), trim);
  std::vector<std::string> sections = names_of(list);
  std::string out = "sections\n";
  for (const std::string& s : sections) out += "<" + s + ">\n";
  for (const std::string& s : distinct(sections)) {
    out += "[<" + s + ">]\n";
    std::vector<char> keys(big);
    quill::profile::list_keys(quill::platform::host_file_system(), s.c_str(), keys.data(), keys.size(), file.c_str(), trim);
    for (const std::string& k : distinct(names_of(keys)))
      out += "<" + k + ">=" + value_of(s, k, file) + "\n";
  }
  for (const std::string& q : queries) {
    std::size_t bar = q.find('|');
    if (bar == std::string::npos) continue;
    std::string section = q.substr(0, bar), key = q.substr(bar + 1);
    out += "?<" + section + ">|<" + key + ">=" + value_of(section, key, file) + "\n";
  }
  return out;
}

// The crafted cases and the realistic files of the test data, each with
// the name its answers are recorded under.
struct OracleCase {
  std::string name;
  fs::path file;
};

std::vector<std::string> queries_of(const OracleCase& c) {
  fs::path path = oracle_dir / "cases" / (c.name + ".queries");
  std::vector<std::string> queries;
  if (!fs::exists(path)) return queries;
  std::string text = read_file(path.string());
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    queries.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return queries;
}

// Cases QUILL reads differently on purpose; the README lists them with the
// reason.
const char* const known_differences[] = {
    "empty_names",                // an empty key name asks for the key list
    "empty_section_names",        // a "[]" header is listed
    "header_text_after_bracket",  // a section name ends at the first "]"
    "header_without_bracket",     // a "[" line without "]" is still a header
};

template <std::size_t n>
bool listed(const char* const (&list)[n], const std::string& name) {
  for (const char* k : list)
    if (name == k) return true;
  return false;
}

std::vector<OracleCase> oracle_cases() {
  std::vector<OracleCase> cases;
  for (const auto& entry : fs::directory_iterator(oracle_dir / "cases"))
    if (entry.path().extension() == ".ini") cases.push_back({entry.path().stem().string(), entry.path()});
  fs::path data = QUILL_TEST_DATA;
  if (fs::is_directory(data))
    for (const auto& entry : fs::directory_iterator(data))
      if (entry.is_regular_file())
        cases.push_back({"data_" + entry.path().filename().string(), entry.path()});
  std::sort(cases.begin(), cases.end(),
            [](const OracleCase& a, const OracleCase& b) { return a.name < b.name; });
  return cases;
}

std::string expected_of(const std::string& name, const char* folder = "expected") {
  return read_file((oracle_dir / folder / (name + ".txt")).string());
}

TEST(TrimOracle, EveryCaseHasRecordedAnswers) {
  std::vector<OracleCase> cases = oracle_cases();
  ASSERT_GE(cases.size(), 20u);
  for (const OracleCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(fs::exists(oracle_dir / "expected" / (c.name + ".txt")));
  }
}

TEST(TrimOracle, ReadsAgreeWithTheOracle) {
  for (const OracleCase& c : oracle_cases()) {
    if (listed(known_differences, c.name)) continue;
    SCOPED_TRACE(c.name);
    EXPECT_EQ(dump(c.file.string(), queries_of(c)), expected_of(c.name));
  }
}

TEST(TrimOracle, KnownDifferencesAreExactlyTheRecordedOnes) {
  for (const char* name : known_differences) {
    SCOPED_TRACE(name);
    OracleCase c{name, oracle_dir / "cases" / (std::string(name) + ".ini")};
    std::string ours = dump(c.file.string(), queries_of(c));
    EXPECT_EQ(ours, expected_of(name, "differences"));
    EXPECT_NE(ours, expected_of(name));
  }
}

}  // namespace
