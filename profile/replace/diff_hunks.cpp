#include "profile/replace/diff_hunks.h"

#include <algorithm>
#include <cstdio>

namespace quill::profile {

namespace {

// One past the last LF among the first n bytes of text; 0 for none.
std::size_t past_last_lf(std::string_view text, std::size_t n) {
  if (n == 0) return 0;
  std::size_t lf = text.rfind('\n', n - 1);
  return lf == std::string_view::npos ? 0 : lf + 1;
}

// A hunk header's range: the first line and the count, the count left out
// when it is 1; an empty range names the line before it.
std::string range(std::size_t begin, std::size_t count) {
  char text[48];
  if (count == 1)
    std::snprintf(text, sizeof text, "%zu", begin + 1);
  else
    std::snprintf(text, sizeof text, "%zu,%zu", count == 0 ? begin : begin + 1, count);
  return text;
}

void put_line(std::string& out, char mark, std::string_view line) {
  out += mark;
  out += line;
  if (line.empty() || line.back() != '\n') out += "\n\\ No newline at end of file\n";
}

// The LF bytes in text, sixteen bytes at a time: sixteen byte-wide sums,
// which compilers keep in one vector register, over blocks short enough
// that none overflows.
std::size_t lf_count(std::string_view text) {
  constexpr std::size_t lanes = 16;
  constexpr std::size_t block_size = 255 * lanes;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t left = text.size(), count = 0;
  while (left > 0) {
    const std::size_t block = std::min(left, block_size);
    unsigned char sums[lanes] = {};
    std::size_t i = 0;
    for (; i + lanes <= block; i += lanes)
      for (std::size_t k = 0; k < lanes; ++k) sums[k] = static_cast<unsigned char>(sums[k] + (p[i + k] == '\n'));
    for (std::size_t k = 0; k < lanes; ++k) count += sums[k];
    for (; i < block; ++i) count += p[i] == '\n';
    p += block;
    left -= block;
  }
  return count;
}

}  // namespace

void DiffHunks::equal_run(std::string_view lines) {
  std::size_t count = lf_count(lines);
  old_line_ += count;
  new_line_ += count;
  // The last lines of the run are the context of a change that may follow.
  std::size_t keep = std::min(count, context_lines);
  std::size_t start = lines.size();
  for (std::size_t i = 0; i < keep; ++i) start = past_last_lf(lines, start - 1);
  if (keep == context_lines) before_.clear();
  for (std::string_view tail = lines.substr(start); !tail.empty();) {
    std::size_t end = tail.find('\n') + 1;
    before_.emplace_back(tail.substr(0, end));
    tail.remove_prefix(end);
  }
  while (before_.size() > context_lines) before_.pop_front();
}

void DiffHunks::equal(std::string line) {
  ++old_line_;
  ++new_line_;
  if (!open_) {
    before_.push_back(std::move(line));
    if (before_.size() > context_lines) before_.pop_front();
    return;
  }
  after_.push_back(std::move(line));
  // More equal lines than the contexts of two changes take: the hunk ends.
  if (after_.size() > 2 * context_lines) close_hunk();
}

void DiffHunks::begin_change() {
  if (!open_) {
    open_ = true;
    hunk_old_ = old_line_ - before_.size();
    hunk_new_ = new_line_ - before_.size();
    hunk_old_count_ = hunk_new_count_ = before_.size();
    hunk_start_ = hunks_.size();
    for (const std::string& line : before_) put_line(hunks_, ' ', line);
    before_.clear();
    return;
  }
  for (const std::string& line : after_) put_line(hunks_, ' ', line);
  hunk_old_count_ += after_.size();
  hunk_new_count_ += after_.size();
  after_.clear();
}

void DiffHunks::deleted(const std::string& line) {
  put_line(hunks_, '-', line);
  ++hunk_old_count_;
  ++old_line_;
}

void DiffHunks::inserted(const std::string& line) {
  put_line(hunks_, '+', line);
  ++hunk_new_count_;
  ++new_line_;
}

void DiffHunks::finish() {
  if (open_) close_hunk();
}

void DiffHunks::close_hunk() {
  std::size_t trail = std::min(context_lines, after_.size());
  for (std::size_t i = 0; i < trail; ++i) put_line(hunks_, ' ', after_[i]);
  hunk_old_count_ += trail;
  hunk_new_count_ += trail;
  // The header, once the counts are known, in front of the hunk's lines.
  hunks_.insert(hunk_start_, "@@ -" + range(hunk_old_, hunk_old_count_) + " +" +
                                 range(hunk_new_, hunk_new_count_) + " @@\n");
  before_.clear();
  for (std::size_t i = after_.size() - std::min(context_lines, after_.size()); i < after_.size(); ++i)
    before_.push_back(std::move(after_[i]));
  after_.clear();
  open_ = false;
}

}  // namespace quill::profile
