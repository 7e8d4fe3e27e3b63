// Profiles in the style of the files the rule sets are used on: Samba-,
// OpenSSL- and systemd-like files, Python packaging, PHP-like, tool
// configurations and TOML-like files, each made from a seed with its own
// choice of lines, spacing, comments, repeats and line ends. Written for
// these tests; no real file is copied.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace quill::test {

struct RealisticProfile {
  std::string name;  // the family and the seed, to tell a failing file
  std::string text;
};

// The families, by name.
const std::vector<std::string>& realistic_families();

// A profile of family (one of realistic_families()) made from random.
std::string realistic_profile(const std::string& family, std::mt19937& random);

// per_family profiles of every family, from one seed.
std::vector<RealisticProfile> realistic_profiles(int per_family, std::uint32_t seed);

}  // namespace quill::test
