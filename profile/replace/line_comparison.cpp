#include "profile/replace/line_comparison.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace quill::profile {

namespace {

using Index = std::ptrdiff_t;

// A search that passes max_cost steps takes the furthest point reached as
// its split instead.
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

}  // namespace

void mark_changed_lines(const std::vector<int>& a, const std::vector<int>& b,
                        std::vector<char>& deleted, std::vector<char>& inserted) {
  LineComparison(a, b, deleted, inserted).run();
}

}  // namespace quill::profile
