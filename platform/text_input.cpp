#include "platform/text_input.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace quill::platform {

namespace {

constexpr char cr = '\r';
constexpr char lf = '\n';
constexpr char end_of_file_mark = 0x1A;

const char* find_byte(const char* from, const char* to, char byte) {
  return from < to ? static_cast<const char*>(std::memchr(from, byte, static_cast<std::size_t>(to - from)))
                   : nullptr;
}

const char* find_last_byte(const char* from, const char* to, char byte) {
#if defined(__GLIBC__)
  return from < to ? static_cast<const char*>(memrchr(from, byte, static_cast<std::size_t>(to - from)))
                   : nullptr;
#else
  while (to > from)
    if (*--to == byte) return to;
  return nullptr;
#endif
}

// The two scans over whole blocks are plain loops the compiler vectorises,
// built for the widest vector unit the processor has.
#if defined(__GNUC__) && defined(__x86_64__) && defined(__ELF__) && !defined(__SANITIZE_ADDRESS__)
#define QUILL_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define QUILL_VECTOR_CLONES
#endif

// Bytes of [from, to) that are not CR.
QUILL_VECTOR_CLONES std::size_t text_bytes(const char* from, const char* to) {
  std::size_t crs = 0;
  for (const char* p = from; p < to; ++p) crs += *p == cr;
  return static_cast<std::size_t>(to - from) - crs;
}

// True when every LF of [p, p + n) is preceded by a CR and every CR is
// followed by an LF, with the last byte an LF: the bytes are already in DOS
// form and may be copied as they stand.
QUILL_VECTOR_CLONES bool in_dos_form(const char* p, std::size_t n) {
  if (n < 2 || p[0] == lf || p[n - 1] != lf) return false;
  unsigned char odd = 0;
  for (std::size_t i = 0; i + 1 < n; ++i)
    odd |= static_cast<unsigned char>((p[i] == cr) ^ (p[i + 1] == lf));
  return odd == 0;
}

// Calls sink with the runs of [from, to) between CR bytes.
template <typename Sink>
void for_each_text_run(const char* from, const char* to, Sink&& sink) {
  while (from < to) {
    const char* r = find_byte(from, to, cr);
    const char* run_end = r ? r : to;
    if (run_end > from) sink(std::string_view(from, static_cast<std::size_t>(run_end - from)));
    if (!r) break;
    from = r + 1;
  }
}

}  // namespace

TextInput::TextInput(FileSystem& fs) : fs_(fs), buffer_(new char[block_size]) {}

TextInput::~TextInput() { close(); }

bool TextInput::open(const std::string& path) { return open(fs_.open_read(path)); }

bool TextInput::open(FileHandle file) {
  close();
  file_ = std::move(file);
  begin_ = end_ = limit_ = piece_offset_ = 0;
  eof_ = failed_ = false;
  data_ = buffer_.get();
  file_size_ = -1;
  view_offset_ = 0;
  if (!file_.valid()) return false;
  // A regular file is read through views onto it, saving a copy of every
  // byte; pipes, devices and hosts without views are read into the buffer.
  // Files that report no size (such as those the kernel makes up as they are
  // read) are read in blocks to their end.
  long long size = fs_.regular_size(file_);
  if (size > 0) {
    view_ = fs_.map_view(file_, 0, static_cast<std::size_t>(std::min<long long>(size, view_size)));
    if (view_.data) {
      file_size_ = size;
      data_ = view_.data;
      end_ = view_.size;
      eof_ = static_cast<long long>(end_) == file_size_;
      if (eof_ && data_[end_ - 1] == end_of_file_mark) --end_;
      set_limit();
    }
  }
  return true;
}

void TextInput::release_view() {
  if (!view_.data) return;
  if (!fs_.view_intact(view_)) failed_ = true;
  fs_.unmap_view(view_);
}

void TextInput::close() {
  release_view();
  if (file_.valid()) (void)fs_.close(file_);
  file_ = FileHandle{};
}

bool TextInput::failed() {
  if (view_.data && !fs_.view_intact(view_)) failed_ = true;
  return failed_;
}

bool TextInput::slide_view() {
  long long before = view_offset_ + static_cast<long long>(limit_);
  if (eof_) return false;
  long long position = view_offset_ + static_cast<long long>(begin_);
  std::size_t size = static_cast<std::size_t>(std::min<long long>(view_size, file_size_ - position));
  FileView next = fs_.map_view(file_, position, size);
  if (!next.data) {
    // The bytes at hand stay valid; the input ends here, reported as failed.
    failed_ = eof_ = true;
    set_limit();
    return false;
  }
  release_view();
  view_ = next;
  data_ = view_.data;
  view_offset_ = position;
  begin_ = 0;
  end_ = view_.size;
  eof_ = position + static_cast<long long>(end_) == file_size_;
  if (eof_ && end_ > 0 && data_[end_ - 1] == end_of_file_mark) --end_;
  set_limit();
  return view_offset_ + static_cast<long long>(limit_) > before;
}

void TextInput::set_limit() {
  limit_ = end_;
  // A 0x1A may be the file's last byte; it is not consumed until that is known.
  if (limit_ > begin_ && data_[limit_ - 1] == end_of_file_mark && !eof_) --limit_;
}

bool TextInput::fill() {
  if (eof_ || !file_.valid()) return false;
  if (view_.data) return slide_view();
  if (begin_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    limit_ -= std::min(limit_, begin_);
    begin_ = 0;
  }
  if (end_ == block_size) return false;
  std::size_t before = limit_;
  long n = fs_.read(file_, buffer_.get() + end_, block_size - end_);
  if (n <= 0) {
    eof_ = true;
    if (n < 0) failed_ = true;
    if (end_ > begin_ && data_[end_ - 1] == end_of_file_mark) --end_;
  } else {
    end_ += static_cast<std::size_t>(n);
  }
  set_limit();
  return limit_ > before;
}

bool TextInput::at_end() {
  while (begin_ == limit_) {
    if (eof_ || !file_.valid()) return true;
    fill();
  }
  return false;
}

bool TextInput::only_crs_remain() {
  // CRs that begin a line are no text of it: they are consumed here, so a
  // line's head never waits behind them.
  for (;;) {
    const char* p = data_ + begin_;
    const char* to = data_ + limit_;
    while (p < to && *p == cr) ++p;
    begin_ = static_cast<std::size_t>(p - data_);
    if (p < to) return false;
    if (eof_ || !file_.valid()) return true;
    fill();
  }
}

// ---------------------------------------------------------------------------
// Pieces

bool TextInput::read_piece(char* buffer, std::size_t size, std::size_t& length) {
  const std::size_t cap = size - 1;
  length = 0;
  bool got_any = false;
  bool line_ended = false;
  while (length < cap) {
    if (at_end()) break;
    const char* from = data_ + begin_;
    const char* to = data_ + limit_;
    const char* newline = find_byte(from, to, lf);
    const char* stop = newline ? newline : to;
    // Take text bytes up to stop, while room remains.
    const char* p = from;
    while (p < stop && length < cap) {
      if (*p == cr) {
        ++p;
        continue;
      }
      const char* r = find_byte(p, stop, cr);
      const char* run_end = r ? r : stop;
      std::size_t n = std::min(static_cast<std::size_t>(run_end - p), cap - length);
      std::memcpy(buffer + length, p, n);
      length += n;
      p += n;
      got_any = true;
    }
    while (p < stop && *p == cr) ++p;  // CRs before the LF count for nothing
    if (p == stop && newline && length < cap) {
      begin_ = static_cast<std::size_t>(newline + 1 - data_);
      got_any = true;
      line_ended = true;
      break;
    }
    begin_ = static_cast<std::size_t>(p - data_);
    if (p < stop) break;  // the piece is full
  }
  buffer[length] = '\0';
  piece_offset_ = line_ended ? 0 : piece_offset_ + length;
  return got_any;
}

bool TextInput::skip_to_piece_starting_with(char first, std::size_t piece_limit) {
  for (;;) {
    if (at_end()) return false;
    const char* base = data_;
    const char* from = base + begin_;
    const char* to = base + limit_;
    // A byte starts a piece when the text bytes of its line before it fill
    // whole pieces (none, for the first byte of a line).
    for (const char* q = find_byte(from, to, first); q; q = find_byte(q + 1, to, first)) {
      const char* newline = find_last_byte(from, q, lf);
      std::size_t offset = newline ? text_bytes(newline + 1, q) : piece_offset_ + text_bytes(from, q);
      if (offset % piece_limit == 0) {
        piece_offset_ = offset;
        begin_ = static_cast<std::size_t>(q - base);
        return true;
      }
    }
    const char* newline = find_last_byte(from, to, lf);
    piece_offset_ = newline ? text_bytes(newline + 1, to) : piece_offset_ + text_bytes(from, to);
    begin_ = limit_;
  }
}

// ---------------------------------------------------------------------------
// Physical lines

bool TextInput::peek_line(std::size_t want, LineHead& head) {
  want = std::min(want, max_head);
  if (at_end() || only_crs_remain()) return false;
  bool filled_all = false;
  for (;;) {
    const char* from = data_ + begin_;
    const char* to = data_ + limit_;
    const char* newline = find_byte(from, to, lf);
    const char* stop = newline ? newline : to;
    bool whole = newline || (eof_ && limit_ == end_);
    // The head: up to want + 1 text bytes, straight from the input when the
    // line holds no CR.
    std::size_t have;
    if (!find_byte(from, stop, cr)) {
      have = static_cast<std::size_t>(stop - from);
      head.text = std::string_view(from, std::min(have, want));
    } else {
      head_.clear();
      for_each_text_run(from, stop, [&](std::string_view run) {
        if (head_.size() < want + 1) head_.append(run.substr(0, want + 1 - head_.size()));
      });
      have = head_.size();
      if (head_.size() > want) head_.resize(want);
      head.text = head_;
    }
    if (!whole && have <= want && !filled_all) {
      // Reading more may move the bytes; look again either way.
      filled_all = !fill();
      continue;
    }
    head.complete = whole && have <= want;
    return true;
  }
}

template <typename Sink>
void TextInput::walk_line(std::size_t skip, Sink&& sink) {
  for (;;) {
    if (begin_ == limit_ && at_end()) return;
    const char* from = data_ + begin_;
    const char* to = data_ + limit_;
    const char* newline = find_byte(from, to, lf);
    const char* stop = newline ? newline : to;
    for_each_text_run(from, stop, [&](std::string_view run) {
      if (skip >= run.size()) {
        skip -= run.size();
        return;
      }
      run.remove_prefix(skip);
      skip = 0;
      sink(run);
    });
    if (newline) {
      begin_ = static_cast<std::size_t>(newline + 1 - data_);
      piece_offset_ = 0;
      return;
    }
    begin_ = limit_;
    if (!fill() && begin_ == limit_ && eof_) {
      piece_offset_ = 0;
      return;
    }
  }
}

void TextInput::skip_line() {
  walk_line(0, [](std::string_view) {});
}

void TextInput::copy_line(TextOutput& out, std::size_t from) {
  walk_line(from, [&](std::string_view run) { out.write_raw(run); });
}

void TextInput::take_line(std::string& into) {
  walk_line(0, [&](std::string_view run) { into.append(run); });
}

void TextInput::emit_lines(TextOutput& out, const char* from, const char* to) {
  if (from >= to) return;
  if (in_dos_form(from, static_cast<std::size_t>(to - from))) {
    out.write_raw(std::string_view(from, static_cast<std::size_t>(to - from)));
    return;
  }
  while (from < to) {
    const char* newline = find_byte(from, to, lf);
    for_each_text_run(from, newline, [&](std::string_view run) { out.write_raw(run); });
    out.end_line();
    from = newline + 1;
  }
}

bool TextInput::copy_lines(TextOutput& out, int first, const LineTest* stop) {
  for (;;) {
    if (at_end() || only_crs_remain()) return false;
    const char* base = data_;
    const char* from = base + begin_;
    const char* to = base + limit_;
    if (first >= 0) {
      const char* p = from;
      while (p < to && *p == cr) ++p;
      if (p < to && *p == static_cast<char>(first)) return true;
      // A later line starts with first when first follows an LF, CRs aside.
      bool stopped = false;
      for (const char* q = find_byte(p, to, static_cast<char>(first)); q;
           q = find_byte(q + 1, to, static_cast<char>(first))) {
        const char* s = q;
        while (s > from && s[-1] == cr) --s;
        if (s == from || s[-1] != lf) continue;
        const char* newline = find_byte(q, to, lf);
        if (newline || eof_) {
          const char* line_end = newline ? newline : to;
          std::string_view line(q, static_cast<std::size_t>(line_end - q));
          if (find_byte(q, line_end, cr)) {
            head_.clear();
            for_each_text_run(q, line_end, [&](std::string_view run) { head_.append(run); });
            line = head_;
          }
          if (!stop->stops_at(line)) continue;
        }
        emit_lines(out, from, s);
        begin_ = static_cast<std::size_t>(s - base);
        stopped = true;
        break;
      }
      if (stopped) return true;
    }
    const char* last_newline = find_last_byte(from, to, lf);
    if (last_newline) {
      emit_lines(out, from, last_newline + 1);
      begin_ = static_cast<std::size_t>(last_newline + 1 - base);
      continue;
    }
    // No whole line in the buffer: more bytes, or a line longer than the
    // buffer, or the last line without an LF.
    if (!eof_ && fill()) continue;
    copy_line(out);
    out.end_line();
  }
}

}  // namespace quill::platform
