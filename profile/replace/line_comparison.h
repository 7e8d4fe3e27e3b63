// The fewest lines to delete and insert on the way from one list of lines
// to another, for the diff a dry run shows.
#pragma once

#include <vector>

namespace quill::profile {

// Marks the lines of a that are deleted and the lines of b that are inserted
// on the way from a to b, the lines given as numbers equal where the lines
// are (deleted and inserted are sized as a and b, all 0 on entry). Lines
// common to the start and the end are passed at once; between them the
// shortest way is searched from both ends at once (the middle snake of
// Myers' algorithm, in linear space), and where a region differs widely
// the search settles for a way that is correct but not the shortest, so
// the time stays near linear.
void mark_changed_lines(const std::vector<int>& a, const std::vector<int>& b,
                        std::vector<char>& deleted, std::vector<char>& inserted);

}  // namespace quill::profile
