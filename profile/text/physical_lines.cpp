#include "profile/text/physical_lines.h"

#include <algorithm>
#include <cstring>
#include <memory>


namespace quill::profile {

namespace {

constexpr char ctrl_z = '\x1a';

const char* find_byte(const char* from, const char* to, char c) {
  return static_cast<const char*>(std::memchr(from, c, static_cast<std::size_t>(to - from)));
}

// A block of CRs, for writing leading CRs that are only counted.
std::string_view crs(long long count) {
  static const std::string block(4096, '\r');
  return std::string_view(block).substr(0, static_cast<std::size_t>(
                                               std::min<long long>(count, 4096)));
}

}  // namespace

bool PhysicalLines::open(const std::string& path) {
  reset();
  return reader_.open_bytes(path, LineReader::ByteOrderMark::skip);
}

void PhysicalLines::open(ByteSource& source) {
  reset();
  reader_.open(source, LineReader::ByteOrderMark::skip);
  source_ = &source;
}

void PhysicalLines::open_part(ByteSource& source, std::string_view text_first_line_end) {
  reset();
  given_first_line_end_ = text_first_line_end;
  reader_.open(source, LineReader::ByteOrderMark::keep);
  reader_.take_lf_line_ends();
}

void PhysicalLines::close() {
  reader_.close();
  reset();
}

void PhysicalLines::reset() {
  source_ = nullptr;
  peeked_ = false;
  leading_crs_ = 0;
  line_end_ = {};
  first_line_end_ = 0;
  given_first_line_end_ = {};
}

std::string_view PhysicalLines::first_line_end() const {
  if (!given_first_line_end_.empty()) return given_first_line_end_;
  return first_line_end_ == 1 ? std::string_view("\n") : std::string_view("\r\n");
}

void PhysicalLines::note_first_line_end(bool cr) {
  if (first_line_end_ == 0) first_line_end_ = cr ? 2 : 1;
}

bool PhysicalLines::peek_line(std::size_t want, Head& head) {
  LineReader& in = reader_;
  if (!peeked_) {
    line_offset_ = position() - leading_crs_;
    peeked_ = true;
  }
  want = std::max<std::size_t>(want, 2);  // a CR is shown with what follows it
  // Pass over the CRs that begin the line: all of a run but a last one
  // that an LF follows, which belongs to the line end.
  for (;;) {
    while (in.at_hand() >= 2 && in.next()[0] == '\r' && in.next()[1] != '\n') {
      in.consume(1);
      ++leading_crs_;
    }
    if (in.at_hand() >= 2 || (in.at_hand() > 0 && in.next()[0] != '\r') || !in.fill()) break;
  }
  if (in.at_hand() == 1 && in.next()[0] == '\r') {  // a last line of CRs alone
    in.consume(1);
    ++leading_crs_;
  }
  if (in.at_hand() == 0 && in.ended() && leading_crs_ == 0) {
    peeked_ = false;
    return false;
  }
  std::size_t scanned = 0;
  for (;;) {
    std::size_t available = in.at_hand();
    std::size_t look = std::min(available, want);
    const char* start = in.next();
    if (const char* lf = find_byte(start + scanned, start + look, '\n')) {
      std::size_t length = static_cast<std::size_t>(lf - start);
      if (length > 0 && start[length - 1] == '\r') --length;
      head = {std::string_view(start, length), true};
      return true;
    }
    scanned = look;
    if (available >= want) {
      head = {std::string_view(start, want), false};
      return true;
    }
    if (in.ended()) {
      head = {std::string_view(start, available), true};
      return true;
    }
    in.fill();
  }
}

template <typename Sink>
void PhysicalLines::walk_line(Sink&& sink) {
  LineReader& in = reader_;
  for (long long left = leading_crs_; left > 0;) {
    std::string_view block = crs(left);
    sink(block);
    left -= static_cast<long long>(block.size());
  }
  leading_crs_ = 0;
  for (;;) {
    const char* start = in.next();
    std::size_t available = in.at_hand();
    if (const char* lf = find_byte(start, start + available, '\n')) {
      std::size_t length = static_cast<std::size_t>(lf - start);
      bool cr = length > 0 && start[length - 1] == '\r';
      if (cr) --length;
      if (length > 0) sink(std::string_view(start, length));
      note_first_line_end(cr);
      line_end_ = cr ? "\r\n" : "\n";
      in.consume_to(lf + 1);
      break;
    }
    // A CR at the end of what is here may be the line end's: it waits.
    std::size_t give = available;
    if (give > 0 && start[give - 1] == '\r' && !in.ended()) --give;
    if (give > 0) sink(std::string_view(start, give));
    in.consume(give);
    if (in.ended() && in.at_hand() == 0) {
      if (first_line_end_ == 0) first_line_end_ = 3;
      line_end_ = {};
      break;
    }
    in.fill();
  }
  peeked_ = false;
}

void PhysicalLines::skip_line() {
  walk_line([](std::string_view) {});
}

void PhysicalLines::copy_content(platform::TextOutput& out, std::size_t from) {
  if (from > 0) {
    leading_crs_ = 0;
    reader_.consume(from);
  }
  emit_leading_crs(out);
  walk_line([&](std::string_view piece) { emit(out, piece.data(), piece.size()); });
}

void PhysicalLines::consume_line(const std::function<void(std::string_view)>& sink,
                                 std::size_t from) {
  if (from > 0) {
    leading_crs_ = 0;
    reader_.consume(from);
  }
  walk_line(sink);
}

void PhysicalLines::take_content(std::string& into) {
  walk_line([&](std::string_view piece) { into += piece; });
}

void PhysicalLines::emit(platform::TextOutput& out, const char* from, std::size_t size) {
  // Bytes of the reader's buffer, where they lie in the text read: an output
  // may share them with the file, or a preview pass over them.
  if (size > 0) out.write_from(std::string_view(from, size), source_, reader_.offset_of(from));
}

void PhysicalLines::copy_line_end(platform::TextOutput& out) {
  copy_as_read(out, line_end_, reader_.offset() - static_cast<long long>(line_end_.size()));
}

void PhysicalLines::copy_byte_order_mark(platform::TextOutput& out) {
  copy_as_read(out, byte_order_mark, 0);
}

void PhysicalLines::copy_as_read(platform::TextOutput& out, std::string_view bytes,
                                 long long offset) {
  const long long end = offset + static_cast<long long>(bytes.size());
  // Told where they lie only where the buffer shows these very bytes there.
  if (source_ && offset >= 0 && reader_.holds(offset) && end <= reader_.offset() &&
      reader_.held(offset, end) == bytes)
    out.write_from(bytes, source_, offset);
  else
    out.write_raw(bytes);
}

void PhysicalLines::emit_leading_crs(platform::TextOutput& out) {
  for (; leading_crs_ > 0;) {
    std::string_view block = crs(leading_crs_);
    out.write_raw(block);
    leading_crs_ -= static_cast<long long>(block.size());
  }
}

bool PhysicalLines::copy_again(platform::TextOutput& out, long long from, long long to) {
  if (from >= to) return true;
  if (reader_.holds(from)) {
    copy_as_read(out, reader_.held(from, to), from);
    return true;
  }
  if (!reader_.rereadable()) return false;
  long copied = reader_.copy_out(out, from, static_cast<std::size_t>(to - from));
  if (copied != platform::FileSystem::copy_unsupported) return copied == to - from;
  if (reader_.again(from, to, [&](std::string_view bytes) { out.write_raw(bytes); })) return true;
  reader_.note_failure();
  return false;
}

bool PhysicalLines::copy_to_next_header(
    platform::TextOutput& out, char mark, const ByteSet& indentation,
    const std::function<bool(std::string_view)>& may_be_wanted) {
  LineReader& in = reader_;
  // What may stand in front of a header's mark on its line.
  auto in_front = [&](char c) { return c == '\r' || (c != '\n' && indentation.has(c)); };
  // At a line start here; CRs that began this line and were counted belong
  // to the bytes copied unless the line turns out to be a header.
  bool line_start = true;  // in.next() begins a line (after counted CRs)
  previous_was_cr_ = false;
  copied_open_line_ = false;
  // Notes whether the bytes copied so far end inside a line, CRs aside.
  auto note_copied = [&](const char* from, std::size_t size) {
    for (const char* p = from + size; p > from; --p)
      if (p[-1] != '\r') {
        copied_open_line_ = p[-1] != '\n';
        return;
      }
  };
  for (;;) {
    if (in.at_hand() == 0) {
      if (!in.fill() && in.at_hand() == 0) {
        emit_leading_crs(out);
        return false;
      }
      continue;
    }
    const char* from = in.next();
    const char* to = in.limit();
    if (first_line_end_ == 0) {
      if (const char* lf = find_byte(from, to, '\n'))
        note_first_line_end(lf > from ? lf[-1] == '\r' : previous_was_cr_);
    }
    // A header line: a mark behind nothing but CRs and indentation since
    // the last LF.
    const char* header = nullptr;
    for (const char* bracket = find_byte(from, to, mark); bracket;
         bracket = find_byte(bracket + 1, to, mark)) {
      const char* p = bracket;
      while (p > from && in_front(p[-1])) --p;
      if ((p > from ? p[-1] == '\n' : line_start) &&
          may_be_wanted(std::string_view(bracket + 1, static_cast<std::size_t>(to - bracket - 1)))) {
        header = p;
        break;
      }
    }
    if (header) {
      if (header > from) {
        std::size_t size = static_cast<std::size_t>(header - from);
        emit_leading_crs(out);
        emit(out, from, size);
        note_copied(from, size);
        previous_was_cr_ = header[-1] == '\r';
        in.consume_to(header);
      }
      return true;
    }
    // No header here. What follows the last LF waits when it is CRs and
    // indentation alone (the line may still turn out to be a header); a
    // long run of CRs is counted instead of kept.
    const char* tail = to;
    while (tail > from && in_front(tail[-1])) --tail;
    bool crs_alone = tail > from ? tail[-1] == '\n' : line_start;
    std::size_t keep = crs_alone && !in.ended() ? static_cast<std::size_t>(to - tail) : 0;
    std::size_t give = in.at_hand() - keep;
    if (give > 0) {
      emit_leading_crs(out);
      emit(out, from, give);
      note_copied(from, give);
      previous_was_cr_ = from[give - 1] == '\r';
      in.consume(give);
    }
    line_start = crs_alone;
    if (keep > in.capacity() / 2 &&
        std::all_of(tail, to, [](char c) { return c == '\r'; })) {
      leading_crs_ += static_cast<long long>(keep);
      in.consume(keep);
      previous_was_cr_ = true;
    }
    if (!in.fill() && in.ended() && in.at_hand() == 0) {
      emit_leading_crs(out);
      return false;
    }
  }
}

void PhysicalLines::copy_rest(platform::TextOutput& out) {
  LineReader& in = reader_;
  emit_leading_crs(out);
  // Bytes at hand are written from here, unless the copy may share them.
  const platform::FileHandle* file = in.source_file();
  const bool sharing = file && out.shares_blocks_of(*file) && in.can_copy_out();
  if (!sharing) {
    emit(out, in.next(), in.at_hand());
    in.consume(in.at_hand());
  }
  if (in.can_copy_out() && (sharing || !in.ended())) {
    // The rest is copied inside the host, up to a final 0x1A.
    long long from = in.offset();
    long long size = in.source_size();
    if (size > from) {
      char last = 0;
      if (in.read_at(size - 1, &last, 1) != 1) {
        in.note_failure();
        return;
      }
      long long to = last == ctrl_z ? size - 1 : size;
      long copied = in.copy_out(out, from, static_cast<std::size_t>(to - from));
      if (copied != platform::FileSystem::copy_unsupported) {
        in.finished_at(to);
        return;
      }
    }
  }
  while (in.fill() || in.at_hand() > 0) {
    emit(out, in.next(), in.at_hand());
    in.consume(in.at_hand());
  }
}

void PhysicalLines::end_text(platform::TextOutput& out) {
  if (out.ends_with(ctrl_z)) out.write_raw(std::string_view(&ctrl_z, 1));
}

}  // namespace quill::profile
