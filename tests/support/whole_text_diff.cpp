#include "support/whole_text_diff.h"

#include "front/unified_diff.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <vector>

namespace quill::test {

namespace {

using Index = std::ptrdiff_t;

// The lines of text, each with its LF; the last may lack one.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    end = end == std::string_view::npos ? text.size() : end + 1;
    lines.push_back(text.substr(at, end - at));
    at = end;
  }
  return lines;
}

// Marks the lines of a that are deleted and the lines of b that are inserted
// on the way from a to b, the lines given as numbers equal where the lines
// are. The shortest way is searched from both ends at once (the middle snake
// of Myers' algorithm, in linear space); a search that passes max_cost steps
// takes the furthest point reached as its split instead.
class LineComparison {
 public:
  LineComparison(const std::vector<int>& a, const std::vector<int>& b,
                 std::vector<char>& deleted, std::vector<char>& inserted)
      : a_(a), b_(b), deleted_(deleted), inserted_(inserted),
        forward_(a.size() + b.size() + 3), backward_(a.size() + b.size() + 3),
        offset_(static_cast<Index>(b.size()) + 1) {
    Index diagonals = static_cast<Index>(a.size() + b.size()) + 3;
    max_cost_ = std::max<Index>(256, static_cast<Index>(std::sqrt(static_cast<double>(diagonals))));
  }

  void run() {
    // Boxes still to compare; a stack rather than recursion, as a long run
    // of forced splits would nest deep.
    struct Box {
      Index a_begin, a_end, b_begin, b_end;
    };
    std::vector<Box> boxes{{0, static_cast<Index>(a_.size()), 0, static_cast<Index>(b_.size())}};
    while (!boxes.empty()) {
      Box box = boxes.back();
      boxes.pop_back();
      while (box.a_begin < box.a_end && box.b_begin < box.b_end && same(box.a_begin, box.b_begin))
        ++box.a_begin, ++box.b_begin;
      while (box.a_begin < box.a_end && box.b_begin < box.b_end && same(box.a_end - 1, box.b_end - 1))
        --box.a_end, --box.b_end;
      if (box.a_begin == box.a_end) {
        for (Index j = box.b_begin; j < box.b_end; ++j) inserted_[static_cast<std::size_t>(j)] = 1;
      } else if (box.b_begin == box.b_end) {
        for (Index i = box.a_begin; i < box.a_end; ++i) deleted_[static_cast<std::size_t>(i)] = 1;
      } else {
        auto [x, y] = split(box.a_begin, box.a_end, box.b_begin, box.b_end);
        boxes.push_back({box.a_begin, x, box.b_begin, y});
        boxes.push_back({x, box.a_end, y, box.b_end});
      }
    }
  }

 private:
  Index& fwd(Index diagonal) { return forward_[static_cast<std::size_t>(diagonal + offset_)]; }
  Index& bwd(Index diagonal) { return backward_[static_cast<std::size_t>(diagonal + offset_)]; }
  bool same(Index i, Index j) const { return a_[static_cast<std::size_t>(i)] == b_[static_cast<std::size_t>(j)]; }

  // A point (x, y) inside the box, both of whose ends differ, through which a
  // short way leads; the diagonal of a point is x - y, and each array keeps
  // the x reached on each diagonal.
  std::pair<Index, Index> split(Index off1, Index lim1, Index off2, Index lim2) {
    const Index dmin = off1 - lim2, dmax = lim1 - off2;
    const Index fmid = off1 - off2, bmid = lim1 - lim2;
    const bool odd = ((fmid - bmid) & 1) != 0;
    Index fmin = fmid, fmax = fmid, bmin = bmid, bmax = bmid;
    fwd(fmid) = off1;
    bwd(bmid) = lim1;
    for (Index cost = 1;; ++cost) {
      // One more step forward; the diagonals just outside get a value no
      // path can have, so the loop needs no bound test.
      if (fmin > dmin) fwd(--fmin - 1) = -1; else ++fmin;
      if (fmax < dmax) fwd(++fmax + 1) = -1; else --fmax;
      for (Index d = fmax; d >= fmin; d -= 2) {
        Index x = fwd(d - 1) >= fwd(d + 1) ? fwd(d - 1) + 1 : fwd(d + 1);
        Index y = x - d;
        while (x < lim1 && y < lim2 && same(x, y)) ++x, ++y;
        fwd(d) = x;
        if (odd && bmin <= d && d <= bmax && bwd(d) <= x) return {x, y};
      }
      // One more step backward.
      if (bmin > dmin) bwd(--bmin - 1) = PTRDIFF_MAX; else ++bmin;
      if (bmax < dmax) bwd(++bmax + 1) = PTRDIFF_MAX; else --bmax;
      for (Index d = bmax; d >= bmin; d -= 2) {
        Index x = bwd(d - 1) < bwd(d + 1) ? bwd(d - 1) : bwd(d + 1) - 1;
        Index y = x - d;
        while (x > off1 && y > off2 && same(x - 1, y - 1)) --x, --y;
        bwd(d) = x;
        if (!odd && fmin <= d && d <= fmax && x <= fwd(d)) return {x, y};
      }
      if (cost >= max_cost_) return furthest(off1, lim1, off2, lim2, fmin, fmax, bmin, bmax);
    }
  }

  // The point that the forward or the backward search has brought furthest
  // from its own corner.
  std::pair<Index, Index> furthest(Index off1, Index lim1, Index off2, Index lim2, Index fmin, Index fmax,
                                 Index bmin, Index bmax) {
    Index fbest = -1, fbest_x = -1;
    for (Index d = fmax; d >= fmin; d -= 2) {
      Index x = std::min(fwd(d), lim1), y = x - d;
      if (y > lim2) x = lim2 + d, y = lim2;
      if (x + y > fbest) fbest = x + y, fbest_x = x;
    }
    Index bbest = PTRDIFF_MAX, bbest_x = PTRDIFF_MAX;
    for (Index d = bmax; d >= bmin; d -= 2) {
      Index x = std::max(off1, bwd(d)), y = x - d;
      if (y < off2) x = off2 + d, y = off2;
      if (x + y < bbest) bbest = x + y, bbest_x = x;
    }
    if ((lim1 + lim2) - bbest < fbest - (off1 + off2)) return {fbest_x, fbest - fbest_x};
    return {bbest_x, bbest - bbest_x};
  }

  const std::vector<int>& a_;
  const std::vector<int>& b_;
  std::vector<char>& deleted_;
  std::vector<char>& inserted_;
  std::vector<Index> forward_;
  std::vector<Index> backward_;
  Index offset_;
  Index max_cost_;
};

// One run of changed lines: old lines [a_begin, a_end) become new lines [b_begin, b_end).
struct Change {
  std::size_t a_begin, a_end, b_begin, b_end;
};

// The changes from old_lines to new_lines, in order.
std::vector<Change> changes_between(const std::vector<std::string_view>& old_lines,
                                    const std::vector<std::string_view>& new_lines) {
  const std::size_t na = old_lines.size(), nb = new_lines.size();
  std::size_t prefix = 0;
  while (prefix < na && prefix < nb && old_lines[prefix] == new_lines[prefix]) ++prefix;
  std::size_t suffix = 0;
  while (suffix < na - prefix && suffix < nb - prefix &&
         old_lines[na - 1 - suffix] == new_lines[nb - 1 - suffix])
    ++suffix;

  // The lines between, as numbers: equal lines get the same number.
  std::unordered_map<std::string_view, int> numbers;
  auto numbered = [&](const std::vector<std::string_view>& lines, std::size_t end) {
    std::vector<int> out;
    out.reserve(end - prefix);
    for (std::size_t i = prefix; i < end; ++i)
      out.push_back(numbers.emplace(lines[i], static_cast<int>(numbers.size())).first->second);
    return out;
  };
  std::vector<int> a = numbered(old_lines, na - suffix);
  std::vector<int> b = numbered(new_lines, nb - suffix);
  numbers = {};
  std::vector<char> deleted(a.size()), inserted(b.size());
  LineComparison(a, b, deleted, inserted).run();

  // Lines not marked pair up in order.
  std::vector<Change> changes;
  std::size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    if ((i < a.size() && deleted[i]) || (j < b.size() && inserted[j])) {
      Change change{prefix + i, 0, prefix + j, 0};
      while (i < a.size() && deleted[i]) ++i;
      while (j < b.size() && inserted[j]) ++j;
      change.a_end = prefix + i;
      change.b_end = prefix + j;
      changes.push_back(change);
    } else {
      ++i, ++j;
    }
  }
  return changes;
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

}  // namespace

std::string whole_text_diff(std::optional<std::string_view> old_text, std::string_view new_text,
                         std::string_view file_name) {
  std::vector<std::string_view> old_lines = lines_of(old_text.value_or(""));
  std::vector<std::string_view> new_lines = lines_of(new_text);
  std::vector<Change> changes = changes_between(old_lines, new_lines);
  if (changes.empty()) return {};

  // The header is the program's own (its naming is tested apart); the
  // hunks below are the reference.
  std::string out = front::diff_header(file_name, old_text.has_value());
  const std::size_t context = 3;
  for (std::size_t first = 0; first < changes.size();) {
    // Changes whose context would touch or overlap share a hunk.
    std::size_t last = first;
    while (last + 1 < changes.size() && changes[last + 1].a_begin - changes[last].a_end <= 2 * context)
      ++last;
    const Change& head = changes[first];
    const Change& tail = changes[last];
    std::size_t lead = std::min(context, head.a_begin);
    std::size_t trail = std::min(context, old_lines.size() - tail.a_end);
    std::size_t a_begin = head.a_begin - lead, b_begin = head.b_begin - lead;
    std::size_t a_end = tail.a_end + trail, b_end = tail.b_end + trail;
    out += "@@ -" + range(a_begin, a_end - a_begin) + " +" + range(b_begin, b_end - b_begin) + " @@\n";
    std::size_t at = a_begin;
    for (std::size_t c = first; c <= last; ++c) {
      for (; at < changes[c].a_begin; ++at) put_line(out, ' ', old_lines[at]);
      for (std::size_t i = changes[c].a_begin; i < changes[c].a_end; ++i) put_line(out, '-', old_lines[i]);
      for (std::size_t j = changes[c].b_begin; j < changes[c].b_end; ++j) put_line(out, '+', new_lines[j]);
      at = changes[c].a_end;
    }
    for (; at < a_end; ++at) put_line(out, ' ', old_lines[at]);
    first = last + 1;
  }
  return out;
}

}  // namespace quill::test
