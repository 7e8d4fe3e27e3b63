#include "profile/replace/streamed_diff.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>

#include "platform/file_system.h"
#include "profile/replace/line_comparison.h"

namespace quill::profile {

namespace {

constexpr std::size_t old_block = 256 * 1024;
constexpr std::size_t line_block = 8 * 1024;
// The new text read again from the old file for a pass-over that must be
// compared, a piece at a time.
constexpr std::size_t over_block = 16 * 1024;

// The length of the common start of a and b, both of at least n bytes.
std::size_t common_start(const char* a, const char* b, std::size_t n) {
  constexpr std::size_t piece = 4096;
  std::size_t at = 0;
  while (at < n) {
    std::size_t k = std::min(piece, n - at);
    if (std::memcmp(a + at, b + at, k) != 0) break;
    at += k;
  }
  while (at < n && a[at] == b[at]) ++at;
  return at;
}

// One past the last LF among the first n bytes of text; 0 for none.
std::size_t past_last_lf(std::string_view text, std::size_t n) {
  if (n == 0) return 0;
  std::size_t lf = text.rfind('\n', n - 1);
  return lf == std::string_view::npos ? 0 : lf + 1;
}

std::uint64_t hash_of(std::string_view line) { return std::hash<std::string_view>{}(line); }

}  // namespace

// --- The old text ---

StreamedDiff::OldText::OldText(ByteSource* source)
    : source_(source), by_offset_(source && source->rereadable()), ended_(!source) {}

void StreamedDiff::OldText::skip(std::size_t n) {
  if (n <= end_ - at_) {
    at_ += n;
    return;
  }
  base_ += static_cast<long long>(at_ + n);
  at_ = end_ = 0;
}

bool StreamedDiff::OldText::more(std::size_t want) {
  if (ended_) return false;
  if (at_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + at_, end_ - at_);
    base_ += static_cast<long long>(at_);
    end_ -= at_;
    at_ = 0;
  }
  if (capacity_ - end_ < old_block / 2) {
    std::size_t grown = std::max(old_block, capacity_ * 2);
    std::unique_ptr<char[]> bigger(new char[grown]);
    if (end_ > 0) std::memcpy(bigger.get(), buffer_.get(), end_);
    buffer_ = std::move(bigger);
    capacity_ = grown;
  }
  want = std::min(want, capacity_ - end_);
  long n = by_offset_ ? source_->read_at(base_ + static_cast<long long>(end_), buffer_.get() + end_, want)
                     : source_->read(buffer_.get() + end_, want);
  if (n <= 0) {
    ended_ = true;
    failed_ = n < 0;
    return false;
  }
  end_ += static_cast<std::size_t>(n);
  return true;
}

bool StreamedDiff::OldText::next_line(std::string& line) {
  std::size_t looked = 0;
  for (;;) {
    std::string_view hand = at_hand();
    std::size_t lf = hand.find('\n', looked);
    if (lf != std::string_view::npos) {
      line.assign(hand.substr(0, lf + 1));
      consume(lf + 1);
      return true;
    }
    looked = hand.size();
    // A line at a time reads little, so that bytes passed by offset behind it
    // are not read.
    if (!more(line_block)) {
      // The last line, without a line end; more() may have moved it.
      hand = at_hand();
      if (hand.empty()) return false;
      line.assign(hand);
      consume(hand.size());
      return true;
    }
  }
}

// --- Comparing ---

StreamedDiff::StreamedDiff(ByteSource* old) : old_(old), old_source_(old) {}

void StreamedDiff::add(std::string_view text) {
  if (passing_over_ && !text.empty()) take_passed_over();
  while (!text.empty()) {
    if (in_step()) {
      text.remove_prefix(pass_equal(text));
      if (text.empty()) return;
    }
    std::size_t lf = text.find('\n');
    if (lf == std::string_view::npos) {
      new_partial_.append(text);
      return;
    }
    new_partial_.append(text.substr(0, lf + 1));
    text.remove_prefix(lf + 1);
    push_new_line();
    step();
  }
}

void StreamedDiff::add_known(std::string_view text, long long offset) {
  if (!new_partial_.empty()) {
    // The line begun before is ended as text first.
    std::size_t lf = text.find('\n');
    if (lf == std::string_view::npos) return add(text);
    add(text.substr(0, lf + 1));
    text.remove_prefix(lf + 1);
    offset += static_cast<long long>(lf + 1);
  }
  if (passing_over_ || !in_step() || !old_.by_offset() || old_.position() != offset) return add(text);
  const std::size_t lines = past_last_lf(text, text.size());
  if (lines > 0) {
    hunks_.equal_run(text.substr(0, lines));
    old_.skip(lines);
  }
  // A line begun here is compared whole once it ends.
  new_partial_.append(text.substr(lines));
}

std::size_t StreamedDiff::pass_equal(std::string_view text) {
  std::size_t done = 0;
  for (;;) {
    std::string_view old = old_.at_hand();
    if (old.empty()) {
      if (!old_.more()) return done;
      old = old_.at_hand();
    }
    std::string_view rest = text.substr(done);
    std::size_t n = std::min(rest.size(), old.size());
    std::size_t same = common_start(rest.data(), old.data(), n);
    std::size_t lines = past_last_lf(rest, same);
    if (lines > 0) {
      hunks_.equal_run(rest.substr(0, lines));
      old_.consume(lines);
      done += lines;
    }
    // A difference, or a line that goes on past what is at hand, is
    // compared as a line.
    if (same < n || lines == 0 || done == text.size()) return done;
  }
}

void StreamedDiff::push_new_line() {
  new_lines_.push_back(std::move(new_partial_));
  new_partial_.clear();
  if (parted_) note_line(false, new_lines_.size() - 1);
}

bool StreamedDiff::read_old_line() {
  std::string line;
  if (old_done_) return false;
  if (!old_.next_line(line)) {
    old_done_ = true;
    return false;
  }
  old_lines_.push_back(std::move(line));
  if (parted_) note_line(true, old_lines_.size() - 1);
  return true;
}

void StreamedDiff::step() {
  for (;;) {
    if (parted_) {
      if (!meet()) return;
      continue;
    }
    if (new_lines_.empty()) return;
    if (old_lines_.empty() && !read_old_line()) {
      part();  // the old text has ended: the rest of the new is added
      continue;
    }
    if (old_lines_.front() != new_lines_.front()) {
      part();
      continue;
    }
    hunks_.equal(std::move(old_lines_.front()));
    old_lines_.pop_front();
    new_lines_.pop_front();
  }
}

void StreamedDiff::part() {
  parted_ = true;
  found_ = false;
  old_hashes_.clear();
  new_hashes_.clear();
  old_runs_.clear();
  new_runs_.clear();
  for (std::size_t i = 0; i < old_lines_.size(); ++i) note_line(true, i);
  for (std::size_t i = 0; i < new_lines_.size(); ++i) note_line(false, i);
}

void StreamedDiff::note_line(bool old_side, std::size_t index) {
  const std::deque<std::string>& lines = old_side ? old_lines_ : new_lines_;
  std::vector<std::uint64_t>& hashes = old_side ? old_hashes_ : new_hashes_;
  hashes.push_back(hash_of(lines[index]));
  if (index + 1 < meet_lines) return;
  std::size_t start = index + 1 - meet_lines;
  std::uint64_t run = 0;
  for (std::size_t i = start; i <= index; ++i) run = run * 0x100000001B3ull + hashes[i];
  auto& own = old_side ? old_runs_ : new_runs_;
  if (!own.emplace(run, start).second) return;  // found earlier in this text
  const auto& other = old_side ? new_runs_ : old_runs_;
  auto there = other.find(run);
  if (there == other.end()) return;
  std::size_t old_at = old_side ? start : there->second;
  std::size_t new_at = old_side ? there->second : start;
  if (found_ && old_at + new_at >= best_) return;
  for (std::size_t i = 0; i < meet_lines; ++i)
    if (old_lines_[old_at + i] != new_lines_[new_at + i]) return;
  found_ = true;
  best_ = old_at + new_at;
  best_old_ = old_at;
  best_new_ = new_at;
}

bool StreamedDiff::meet() {
  // The old text is read as far as the new one has come, so that every
  // meeting nearer than the nearest found so far is seen.
  while (old_lines_.size() < new_lines_.size() && read_old_line()) {
  }
  for (;;) {
    if (found_) {
      // Runs that start before best_ in either text lie within these lines.
      const std::size_t needed = best_ + meet_lines - 1;
      while (new_ended_ && old_lines_.size() < needed && read_old_line()) {
      }
      const bool old_seen = old_lines_.size() >= needed || old_done_;
      const bool new_seen = new_lines_.size() >= needed || new_ended_;
      if (!old_seen || !new_seen) return false;
      settle(best_old_, best_new_);
      return true;
    }
    if (!new_ended_) return false;
    // The new text is whole and meets the old nowhere yet: the old is read on.
    while (!found_ && read_old_line()) {
    }
    if (found_) continue;
    settle(old_lines_.size(), new_lines_.size());
    return true;
  }
}

void StreamedDiff::settle(std::size_t old_count, std::size_t new_count) {
  parted_ = false;
  // The lines as numbers, equal lines alike.
  std::unordered_map<std::string_view, int> numbers;
  auto numbered = [&](const std::deque<std::string>& lines, std::size_t count) {
    std::vector<int> out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
      out.push_back(numbers.emplace(lines[i], static_cast<int>(numbers.size())).first->second);
    return out;
  };
  std::vector<int> a = numbered(old_lines_, old_count);
  std::vector<int> b = numbered(new_lines_, new_count);
  numbers = {};
  std::vector<char> deleted(a.size()), inserted(b.size());
  mark_changed_lines(a, b, deleted, inserted);

  // Lines not marked pair up in order; each change deletes its old lines,
  // then adds its new ones.
  std::size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    if ((i < a.size() && deleted[i]) || (j < b.size() && inserted[j])) {
      hunks_.begin_change();
      for (; i < a.size() && deleted[i]; ++i) hunks_.deleted(old_lines_[i]);
      for (; j < b.size() && inserted[j]; ++j) hunks_.inserted(new_lines_[j]);
    } else {
      hunks_.equal(std::move(old_lines_[i]));
      ++i, ++j;
    }
  }
  old_lines_.erase(old_lines_.begin(), old_lines_.begin() + static_cast<long>(old_count));
  new_lines_.erase(new_lines_.begin(), new_lines_.begin() + static_cast<long>(new_count));
}

long StreamedDiff::add_unchanged(long long offset, std::size_t size) {
  if (!old_source_ || !old_source_->rereadable() || new_ended_)
    return platform::FileSystem::copy_unsupported;
  const long long to = offset + static_cast<long long>(size);
  if (passing_over_) {
    if (offset == over_to_) {
      over_to_ = to;
      return static_cast<long>(size);
    }
    take_passed_over();
  }
  // Read as text until the two texts are in step at these bytes; the rest
  // is then passed over.
  std::unique_ptr<char[]> block;
  for (long long at = offset; at < to;) {
    if (in_step() && old_.position() == at) {
      passing_over_ = true;
      over_from_ = at;
      over_to_ = to;
      return static_cast<long>(size);
    }
    if (!block) block.reset(new char[over_block]);
    std::size_t want = static_cast<std::size_t>(std::min<long long>(to - at, over_block));
    long n = old_source_->read_at(at, block.get(), want);
    if (n <= 0) return -1;
    // Up to a line end, so the texts can be found in step behind it.
    std::string_view piece(block.get(), static_cast<std::size_t>(n));
    if (std::size_t lines = past_last_lf(piece, piece.size()); lines > 0) piece = piece.substr(0, lines);
    add(piece);
    at += static_cast<long long>(piece.size());
  }
  return static_cast<long>(size);
}

void StreamedDiff::take_passed_over() {
  passing_over_ = false;
  // The old text's bytes there are the new text's: equal whole lines, and
  // the start of a line that goes on behind them.
  long long left = over_to_ - over_from_;
  while (left > 0) {
    std::string_view hand = old_.at_hand();
    if (hand.empty()) {
      if (old_.more()) continue;
      short_ = true;  // the old text ended before the bytes handed over
      return;
    }
    std::size_t n = static_cast<std::size_t>(std::min<long long>(left, static_cast<long long>(hand.size())));
    std::size_t lines = past_last_lf(hand, n);
    if (lines > 0) {
      hunks_.equal_run(hand.substr(0, lines));
      old_.consume(lines);
      left -= static_cast<long long>(lines);
    } else if (n == static_cast<std::size_t>(left)) {
      // The old line is compared whole once the new one ends.
      new_partial_.assign(hand.substr(0, n));
      return;
    } else if (!old_.more()) {
      short_ = true;
      return;
    }
  }
}

bool StreamedDiff::finish() {
  if (new_ended_) return !old_.failed() && !short_;
  if (passing_over_) {
    // Passed over up to the old text's end: the rest is the same.
    if (old_source_->size() == over_to_) {
      passing_over_ = false;
      new_ended_ = true;
      return !old_.failed() && !short_;
    }
    take_passed_over();
  }
  if (!new_partial_.empty()) push_new_line();
  new_ended_ = true;
  step();
  // Old lines behind the new text's end are deleted.
  if (!parted_ && (!old_lines_.empty() || read_old_line())) {
    part();
    step();
  }
  hunks_.finish();
  return !old_.failed() && !short_;
}

}  // namespace quill::profile
