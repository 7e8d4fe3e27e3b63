#include "front/rules_by_file_name.h"

#include <array>
#include <string>
#include <vector>

#include "platform/path.h"

namespace quill::front {

namespace {

enum class RuleSet { exact, config, php };

profile::NameRules rules_of(RuleSet set) {
  switch (set) {
    case RuleSet::config:
      return profile::NameRules::config();
    case RuleSet::php:
      return profile::NameRules::php();
    case RuleSet::exact:
      break;
  }
  return profile::NameRules::exact();
}

// A path split into its file name and the names of the directories above
// it, nearest first, as the host splits paths.
struct PathNames {
  std::string file;
  std::vector<std::string> directories;
};

PathNames names_of(std::string_view path) {
  PathNames names;
  std::string directory = platform::directory_part(path);
  names.file = std::string(path.substr(directory.size()));
  while (!directory.empty()) {
    directory.pop_back();  // its trailing separator
    std::string above = platform::directory_part(directory);
    if (directory.size() > above.size()) names.directories.push_back(directory.substr(above.size()));
    directory = above;
  }
  return names;
}

// "php", or "php" followed by a version: "php8", "php8.2".
bool is_php_directory(std::string_view name) {
  if (!name.starts_with("php")) return false;
  std::string_view version = name.substr(3);
  if (version.empty()) return true;
  if (version[0] < '0' || version[0] > '9') return false;
  for (char c : version)
    if (c != '.' && (c < '0' || c > '9')) return false;
  return true;
}

bool ini_under_php_directory(const PathNames& names) {
  if (!std::string_view(names.file).ends_with(".ini")) return false;
  for (const std::string& directory : names.directories)
    if (is_php_directory(directory)) return true;
  return false;
}

// One row of the table: what files it matches, how specific it is (a file
// named exactly outranks a kind of file in a kind of directory), and the
// rule set it is sure of for them.
struct Row {
  std::string_view file;                       // the exact file name, or
  bool (*matches)(const PathNames&) = nullptr;  // the test of the whole path
  int rank;
  RuleSet rules;
};

constexpr int named = 2;
constexpr int by_place = 1;

const std::array rows = {
    Row{"php.ini", nullptr, named, RuleSet::php},
    Row{{}, ini_under_php_directory, by_place, RuleSet::php},
    Row{"setup.cfg", nullptr, named, RuleSet::config},
    Row{"tox.ini", nullptr, named, RuleSet::config},
    Row{".flake8", nullptr, named, RuleSet::config},
    Row{"pytest.ini", nullptr, named, RuleSet::config},
    Row{"mypy.ini", nullptr, named, RuleSet::config},
    Row{".coveragerc", nullptr, named, RuleSet::config},
    Row{"pylintrc", nullptr, named, RuleSet::config},
    Row{".pylintrc", nullptr, named, RuleSet::config},
};

}  // namespace

profile::NameRules rules_for_file_name(std::string_view path) {
  const PathNames names = names_of(path);
  int best = 0;
  std::optional<RuleSet> chosen;
  bool disputed = false;
  for (const Row& row : rows) {
    bool match = row.matches ? row.matches(names) : names.file == row.file;
    if (!match || row.rank < best) continue;
    if (row.rank > best) {
      best = row.rank;
      chosen = row.rules;
      disputed = false;
    } else if (chosen != row.rules) {
      disputed = true;
    }
  }
  return chosen && !disputed ? rules_of(*chosen) : profile::NameRules::exact();
}

}  // namespace quill::front
