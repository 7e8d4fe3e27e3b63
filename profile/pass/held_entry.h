// The lines of one entry held until its value ends, where values go on
// over lines: only then is the whole value known, to compare with the
// caller's (the pair editors), to leave as it lies where a write gives it
// again (set), or to take back from its comments (uncomment). The lines
// are kept with the role each plays in the entry, and the value as a read
// gives it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quill::profile {

class HeldEntry {
 public:
  enum class Role : std::uint8_t {
    key,      // the key line
    value,    // a line that continues it
    between,  // a blank or comment line below them, inside the value if more of it follows
    inside,   // such a line with more of the value below it
  };
  struct Line {
    Role role;
    std::string bytes;
    std::string end;
    std::string text;  // as the rules read it
    // The line holds a piece of the value: the key line or a line of it.
    bool of_value() const { return role == Role::key || role == Role::value; }
  };

  // Begins holding an entry whose key line holds first_value (as read).
  void start(std::string_view first_value);
  bool collecting() const { return collecting_; }
  // The entry's value has ended: the lines are to be written.
  void stop() { collecting_ = false; }

  // Keeps a line of the entry as it lies (bytes, its line end) and as read
  // (text); false once more bytes are held than the limit allows.
  bool keep(Role role, std::string_view bytes, std::string_view end, std::string_view text);
  // A blank line below the lines of the value: an empty piece of it where
  // more of the value follows.
  void blank_between() { ++blank_pieces_; }
  // A line of the value holding piece: the lines held between it and the
  // line above are inside the value.
  void add_piece(std::string_view piece);

  const std::string& value() const { return value_; }
  const std::vector<Line>& lines() const { return lines_; }
  // Holds no line more; the lines held so far are dropped.
  void clear_lines() {
    lines_.clear();
    settled_ = 0;
  }

  bool rewrite = false;    // a set of the key, not a pair test
  bool uncomment = false;  // an uncomment editor's: the lines held are comments
  // The line behind the held ones would go on the value taken back: the
  // uncomment would take it from the key or value it belongs to.
  bool captures_next = false;

 private:
  bool collecting_ = false;
  std::string value_;  // the value so far, as a read gives it
  std::size_t blank_pieces_ = 0;
  std::vector<Line> lines_;
  // The lines in front of this one lie above the last piece of the value:
  // their roles are settled, and a piece need not look at them again.
  std::size_t settled_ = 0;
  std::size_t size_ = 0;
};

}  // namespace quill::profile
