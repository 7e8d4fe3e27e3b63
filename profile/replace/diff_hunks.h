// The hunks of a unified diff, written as the lines of the two texts are
// passed in order: equal lines, and changes that delete old lines and add
// new ones. Each hunk has three lines of context before its first change
// and behind its last (fewer at either end of the text); changes with no
// more than twice that many equal lines between them share a hunk. A line
// is the bytes up to and with its LF; one without is followed by
// "\ No newline at end of file".
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quill::profile {

class DiffHunks {
 public:
  static constexpr std::size_t context_lines = 3;

  // A line of both texts.
  void equal(std::string line);
  // Complete lines of both texts, passed while no hunk is open.
  void equal_run(std::string_view lines);
  // A change begins: its deleted lines, then its added ones, follow.
  void begin_change();
  void deleted(const std::string& line);
  void inserted(const std::string& line);
  // Both texts have ended: the open hunk is closed.
  void finish();

  bool open() const { return open_; }
  // Each hunk behind its "@@" line; whole once finished.
  const std::string& text() const { return hunks_; }
  std::string take() { return std::move(hunks_); }

 private:
  void close_hunk();

  std::size_t old_line_ = 0, new_line_ = 0;  // the next lines' numbers, from 0
  std::deque<std::string> before_;  // up to context_lines equal lines before the next
  bool open_ = false;
  std::size_t hunk_old_ = 0, hunk_new_ = 0, hunk_old_count_ = 0, hunk_new_count_ = 0;
  std::size_t hunk_start_ = 0;  // where the open hunk's lines begin in hunks_
  std::vector<std::string> after_;  // equal lines behind the open hunk's last change
  std::string hunks_;
};

}  // namespace quill::profile
