// The version banner: its two lines, the build time's text, and the banner
// as the built program writes it.
#include "front/version_banner.h"

#include <gtest/gtest.h>

#include <string>

#include "support/run_program.h"

namespace {

using quill::front::format_build_time;
using quill::front::version_banner;

TEST(VersionBanner, FirstLineNamesProgramAndLibraryVersions) {
  const std::string banner = version_banner();
  EXPECT_EQ(banner.substr(0, banner.find('\n') + 1), "QUILL v2.2.9 (ORBIS v1.8)\n");
}

// True when text reads like "Aug 08 1997 : 22:05:36": a month's English
// abbreviation, a day of two digits from 01 to 31, four digits of year, and
// hours 00 to 23, minutes and seconds 00 to 59.
bool is_build_time(const std::string& text) {
  static const std::string months = "JanFebMarAprMayJunJulAugSepOctNovDec";
  const std::string shape = "Mmm 00 0000 : 00:00:00";
  if (text.size() != shape.size()) return false;
  for (std::size_t i = 3; i < shape.size(); ++i) {
    bool digit = text[i] >= '0' && text[i] <= '9';
    if (shape[i] == '0' ? !digit : text[i] != shape[i]) return false;
  }
  std::size_t month = months.find(text.substr(0, 3));
  auto number = [&](std::size_t at) { return std::stoi(text.substr(at, 2)); };
  return month != std::string::npos && month % 3 == 0 && number(4) >= 1 && number(4) <= 31 &&
         number(14) <= 23 && number(17) <= 59 && number(20) <= 59;
}

TEST(VersionBanner, SecondLineNamesToolchainAndBuildTime) {
  const std::string banner = version_banner();
  const std::string second = banner.substr(banner.find('\n') + 1);
  const std::string head = "BUILT by ", middle = ", on ";
  ASSERT_EQ(second.substr(0, head.size()), head) << second;
  ASSERT_EQ(second.back(), '\n') << second;
  std::size_t on = second.rfind(middle);
  ASSERT_NE(on, std::string::npos) << second;
  const std::string toolchain = second.substr(head.size(), on - head.size());
  EXPECT_NE(toolchain.find_first_of("0123456789"), std::string::npos)
      << "no version in the toolchain's name: " << toolchain;
  EXPECT_EQ(toolchain.find('\n'), std::string::npos);
  const std::string when = second.substr(on + middle.size(), second.size() - 1 - on - middle.size());
  EXPECT_TRUE(is_build_time(when)) << when;
}

TEST(VersionBanner, BuildTimeIsWrittenInUtc) {
  struct Case {
    std::int64_t seconds;
    const char* text;
  };
  static const Case cases[] = {
      {0, "Jan 01 1970 : 00:00:00"},
      {871077936, "Aug 08 1997 : 22:05:36"},
      {1000000000, "Sep 09 2001 : 01:46:40"},
      {951782400, "Feb 29 2000 : 00:00:00"},   // a leap day of a year divisible by 400
      {1709251199, "Feb 29 2024 : 23:59:59"},  // the last second of a leap day
      {2147483648, "Jan 19 2038 : 03:14:08"},  // past the range of 32-bit seconds
      {4107542399, "Feb 28 2100 : 23:59:59"},  // 2100 is no leap year
      {4107542400, "Mar 01 2100 : 00:00:00"},
      {-1, "Dec 31 1969 : 23:59:59"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_build_time(c.seconds), c.text) << c.seconds;
}

TEST(VersionBanner, ProgramWritesItToStandardErrorOnly) {
  quill::test::ProgramRun run = quill::test::run_quill({"version"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, version_banner());
  EXPECT_EQ(run.out, "");
}

}  // namespace
