/*
 * Puts the version banner together from constants fixed at compile time: the version numbers, the
 * toolchain's name and the build epoch. The epoch is turned into a UTC date by calendar arithmetic
 * alone, so neither the clock nor the time zone of the running host changes the text.
 */
#include "front/version_banner.h"

#include <chrono>
#include <cstdio>

#include "platform/console.h"

// Seconds since the epoch at which this program was built, fixed by the
// build (from SOURCE_DATE_EPOCH where that is set) so builds are reproducible.
#ifndef QUILL_BUILD_EPOCH
#error "QUILL_BUILD_EPOCH must be defined by the build"
#endif

namespace quill::front {

namespace {

constexpr int program_version_major = 2;
constexpr int program_version_minor = 2;
constexpr int program_build = 9;
constexpr int orbis_version_major = 1;
constexpr int orbis_version_minor = 8;

// Two steps are needed because # takes its argument unexpanded: used directly on __GNUC__ it would
// give that name, while the outer macro expands it to its number first.
#define QUILL_STRINGIFY_(x) #x
#define QUILL_STRINGIFY(x) QUILL_STRINGIFY_(x)

// The toolchain that compiled this file. Clang also defines __GNUC__, so it
// is asked first.
constexpr const char* toolchain =
#if defined(__clang__)
    "Clang " QUILL_STRINGIFY(__clang_major__) "." QUILL_STRINGIFY(__clang_minor__) "." QUILL_STRINGIFY(
        __clang_patchlevel__);
#elif defined(__GNUC__)
    "GCC " QUILL_STRINGIFY(__GNUC__) "." QUILL_STRINGIFY(__GNUC_MINOR__) "." QUILL_STRINGIFY(
        __GNUC_PATCHLEVEL__);
#elif defined(_MSC_VER)
    "Microsoft C/C++ " QUILL_STRINGIFY(_MSC_FULL_VER);
#else
    "an unnamed C++ compiler";
#endif

}  // namespace

std::string format_build_time(std::int64_t seconds_since_epoch) {
  using namespace std::chrono;
  static constexpr const char* month_names[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const sys_seconds when{seconds{seconds_since_epoch}};
  // floor rounds towards the past, where a plain cast would round towards zero, so the time of day
  // is never negative: -1 gives day -1 and 23:59:59, written "Dec 31 1969 : 23:59:59".
  const sys_days day = floor<days>(when);
  const year_month_day date{day};
  const hh_mm_ss<seconds> time{when - day};
  char text[64];
  // month() counts from 1 and the table from 0, hence the - 1.
  std::snprintf(text, sizeof text, "%s %02u %04d : %02d:%02d:%02d",
                month_names[static_cast<unsigned>(date.month()) - 1],
                static_cast<unsigned>(date.day()), static_cast<int>(date.year()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()));
  return text;
}

std::string version_banner() {
  char first[64];
  std::snprintf(first, sizeof first, "QUILL v%d.%d.%d (ORBIS v%d.%d)\n", program_version_major,
                program_version_minor, program_build, orbis_version_major, orbis_version_minor);
  std::string banner = first;
  banner += "BUILT by ";
  banner += toolchain;
  banner += ", on ";
  banner += format_build_time(static_cast<std::int64_t>(QUILL_BUILD_EPOCH));
  banner += "\n";
  return banner;
}

void print_version(platform::Console& console) { console.write_error(version_banner()); }

}  // namespace quill::front
