// The change from a file's old text to the new text a change makes of it,
// found while the new text is being made: the hunks of a unified diff
// (diff_hunks.h), with nothing of the two texts held but the lines
// of the hunks and those still being compared. A line is the bytes up to
// and with its LF, so a CR before the LF belongs to the line; a last line
// without a line end is followed by "\ No newline at end of file".
//
// The new text is compared with the old one, read alongside, line by line
// (runs of equal lines in bulk). Where the two part, the lines of both are
// held until a run of meet_lines equal lines shows where they meet again,
// the meeting nearest the parting (counted in lines of both); the lines
// between are then compared for the fewest changed lines
// (line_comparison.h). New text said to be the old text's own bytes is
// passed over without being read, once the two texts are in step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "profile/replace/diff_hunks.h"
#include "profile/text/byte_source.h"

namespace quill::profile {

class StreamedDiff {
 public:
  static constexpr std::size_t context_lines = DiffHunks::context_lines;
  static constexpr std::size_t meet_lines = 32;

  // old: the old text, read from where it stands (its first byte); null
  // where there is none (a file to be created), which diffs as empty. It
  // must outlast this.
  explicit StreamedDiff(ByteSource* old);
  StreamedDiff(const StreamedDiff&) = delete;
  StreamedDiff& operator=(const StreamedDiff&) = delete;

  // The next bytes of the new text.
  void add(std::string_view text);
  // The next bytes of the new text, which are the old text's own from
  // offset on: passed as equal lines without reading the old text where the
  // two are in step there (an old text that can be had again by offset).
  void add_known(std::string_view text, long long offset);
  // The next size bytes of the new text are the old text's own from offset
  // on (an old text that can be had again by its offsets): size once taken
  // so, FileSystem::copy_unsupported where they must be added instead
  // (nothing was taken), -1 when they could not be read.
  long add_unchanged(long long offset, std::size_t size);
  // The new text is whole: the hunks are complete. False when the old text
  // could not be read (or held fewer bytes than were handed over as its own).
  bool finish();

  // The hunks, each behind its "@@" line; empty where the texts are the
  // same. Whole once finished.
  const std::string& hunks() const { return hunks_.text(); }
  std::string take_hunks() { return hunks_.take(); }

 private:
  // The old text, read front to back in blocks; the bytes from the first
  // not consumed on stay at hand.
  class OldText {
   public:
    explicit OldText(ByteSource* source);
    std::string_view at_hand() const { return {buffer_.get() + at_, end_ - at_}; }
    // Reads more behind what is at hand, up to want bytes; false at the end
    // or on a failure.
    bool more(std::size_t want = static_cast<std::size_t>(-1));
    void consume(std::size_t n) { at_ += n; }
    // The offset in the old text of the first byte not consumed.
    long long position() const { return base_ + static_cast<long long>(at_); }
    // Consumes the next line; false at the end.
    bool next_line(std::string& line);
    // Passes n bytes from the first not consumed on, read or not; only
    // where the text can be had again by offset.
    void skip(std::size_t n);
    bool by_offset() const { return by_offset_; }
    bool failed() const { return failed_; }

   private:
    ByteSource* source_;
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_ = 0;
    std::size_t at_ = 0;
    std::size_t end_ = 0;
    long long base_ = 0;  // the offset of the buffer's first byte
    bool by_offset_ = false;  // read by offset, not front to back
    bool ended_ = false;
    bool failed_ = false;
  };

  // Both texts at the same line, nothing held, no hunk open: equal lines
  // may pass in bulk.
  bool in_step() const {
    return !parted_ && old_lines_.empty() && new_lines_.empty() && new_partial_.empty() &&
           !hunks_.open();
  }
  // Passes the equal whole lines at the start of text and of the old text
  // at hand; the bytes passed.
  std::size_t pass_equal(std::string_view text);
  // Takes what the new and old lines held allow: equal lines, partings,
  // meetings.
  void step();
  void push_new_line();  // the line in new_partial_, ended
  bool read_old_line();
  void part();
  void note_line(bool old_side, std::size_t index);
  // Settles a parting once the meeting nearest it is sure; true when settled.
  bool meet();
  // The first old and new lines held, which lead to a meeting, compared
  // and passed on as changed and equal lines.
  void settle(std::size_t old_count, std::size_t new_count);
  // Passes the old text of a pending pass-over as equal lines.
  void take_passed_over();

  OldText old_;
  ByteSource* old_source_;
  std::deque<std::string> old_lines_, new_lines_;  // held, not yet passed
  std::string new_partial_;  // the new text's line not yet ended
  bool new_ended_ = false;
  bool old_done_ = false;  // no old line is left to read
  bool short_ = false;  // the old text ended inside bytes handed over as its own

  // Since the texts parted: hashes of the held lines, where each run of
  // meet_lines lines is first found in either text, and the nearest run
  // found in both.
  bool parted_ = false;
  std::vector<std::uint64_t> old_hashes_, new_hashes_;
  std::unordered_map<std::uint64_t, std::size_t> old_runs_, new_runs_;
  std::size_t best_ = 0, best_old_ = 0, best_new_ = 0;
  bool found_ = false;

  // New text passed over as the old text's own bytes: [from, to) of the old text.
  bool passing_over_ = false;
  long long over_from_ = 0, over_to_ = 0;

  DiffHunks hunks_;
};

}  // namespace quill::profile
