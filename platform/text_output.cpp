/*
 * Carries text to one of three places: a file, a string in memory or a sink. Text passes an
 * optional exchange of CR and LF, then an optional encoder, then put, which gathers small runs in
 * buffer_ and sends large ones straight out. size_ counts the bytes accepted and last_ keeps the
 * last one, so every way of adding bytes must update both. Once a source file is named, a leading
 * stretch equal to it is only counted, and is shared or copied when other output arrives or flush
 * is called. A failure sticks and stops later writing.
 */
#include "platform/text_output.h"

#include <algorithm>
#include <cstring>

namespace quill::platform {

// Only the addresses of fs and file are kept, so both must outlive this object.
TextOutput::TextOutput(FileSystem& fs, const FileHandle& file)
    : fs_(&fs), file_(&file), buffer_(new char[block_size]) {}

// No buffer_ is made here, so a path that uses the buffer must not be reached for memory output.
// last_ starts from what the string already ends with, while size_ leaves that earlier text out.
TextOutput::TextOutput(std::string& memory, std::size_t limit)
    : memory_(&memory), memory_limit_(limit) {
  if (!memory.empty()) last_ = static_cast<unsigned char>(memory.back());
}

TextOutput::TextOutput(TextSink& sink) : sink_(&sink), buffer_(new char[block_size]) {}

HostError TextOutput::write_out(const char* bytes, std::size_t size) {
  if (sink_) return sink_->write(std::string_view(bytes, size));
  return fs_->write(*file_, bytes, size);
}

void TextOutput::note(HostError e) {
  if (succeeded(e)) return;
  failed_ = true;
  error_ = e;
}

// used_ returns to 0 even after a failure: the waiting bytes are dropped, and put still finds room
// in the buffer.
void TextOutput::drain() {
  if (used_ > 0 && !failed_) note(write_out(buffer_.get(), used_));
  used_ = 0;
}

namespace {

// Hands the text on as it is once codec's encoder has taken it.
class CheckingEncoder final : public TextEncoder {
 public:
  explicit CheckingEncoder(const TextCodec& codec) : encoder_(codec.encoder()) {}
  bool encode(std::string_view text, std::string& bytes) override {
    encoded_.clear();
    if (!encoder_->encode(text, encoded_)) return false;
    // A character cut at the end of text is passed on at once; finish reports it if its rest never
    // comes.
    bytes.append(text);
    return true;
  }
  bool finish() override { return encoder_->finish(); }

 private:
  std::unique_ptr<TextEncoder> encoder_;
  std::string encoded_;
};

}  // namespace

void TextOutput::encode_in(const TextCodec& codec) {
  encoder_ = codec.encoder();
  codec_ = &codec;
}

void TextOutput::hold_only_what(const TextCodec& codec) {
  encoder_ = std::make_unique<CheckingEncoder>(codec);
}

namespace {

char exchanged(char c) { return c == '\r' ? '\n' : c == '\n' ? '\r' : c; }

}  // namespace

// Exchanges into a small piece on the stack, since the caller's bytes may not be changed. A piece
// may end inside a character, which the encoder has to carry over to the next one.
void TextOutput::write_exchanged(std::string_view bytes) {
  char piece[4096];
  while (!bytes.empty() && !failed_) {
    std::size_t n = std::min(bytes.size(), sizeof piece);
    for (std::size_t i = 0; i < n; ++i) piece[i] = exchanged(bytes[i]);
    write_as_given(std::string_view(piece, n));
    bytes.remove_prefix(n);
  }
}

void TextOutput::write_raw(std::string_view bytes) {
  if (failed_ || bytes.empty()) return;
  end_unwritten_run();
  if (exchange_cr_lf_)
    write_exchanged(bytes);
  else
    write_as_given(bytes);
}

// A sink gets the origin and offset only when the bytes go out unchanged; after an exchange or an
// encoding they would no longer match what lies there. The buffer is drained first to keep the
// order of output.
void TextOutput::write_from(std::string_view bytes, const void* origin, long long offset) {
  if (bytes.empty()) return;
  if (!sink_) return leave_to_share(bytes, origin, offset);
  if (exchange_cr_lf_ || encoder_) return write_raw(bytes);
  if (failed_) return;
  drain();
  if (failed_) return;
  last_ = static_cast<unsigned char>(bytes.back());
  note(sink_->write_from(bytes, origin, offset));
  if (!failed_) size_ += static_cast<long long>(bytes.size());
}

void TextOutput::write_as_given(std::string_view bytes) {
  // This is the last byte of the text before encoding. In UTF-16 LE, for example, an encoded LF
  // ends in a zero byte, which would hide the line end.
  last_ = static_cast<unsigned char>(bytes.back());
  if (!encoder_) {
    put(bytes);
    return;
  }
  encoded_.clear();
  // When one character fails, nothing of this run is put out, not even the characters before it.
  if (!encoder_->encode(bytes, encoded_)) {
    unencodable_ = true;
    note(HostError::other);
    return;
  }
  put(encoded_);
}

void TextOutput::put(std::string_view bytes) {
  if (bytes.empty()) return;
  if (memory_) {
    // The min keeps the subtraction from wrapping when the string is already past the limit. With
    // a limit of 100 and 90 bytes held, 10 more fit and 11 are refused whole.
    if (bytes.size() > memory_limit_ - std::min(memory_limit_, memory_->size())) {
      note(HostError::other);
      return;
    }
    memory_->append(bytes);
    size_ += static_cast<long long>(bytes.size());
    return;
  }
  // Large runs go to the file straight from where they lie, saving a copy.
  if (bytes.size() >= direct_size || bytes.size() > block_size - used_) {
    drain();
    if (bytes.size() >= direct_size) {
      if (!failed_) note(write_out(bytes.data(), bytes.size()));
      if (!failed_) size_ += static_cast<long long>(bytes.size());
      return;
    }
  }
  // The run fits here because the buffer either had room or was just drained, which relies on
  // direct_size being no larger than block_size.
  std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
  size_ += static_cast<long long>(bytes.size());
}

void TextOutput::write_text(std::string_view text) {
  while (!text.empty()) {
    std::size_t lf = text.find('\n');
    if (lf == std::string_view::npos) {
      write_raw(text);
      return;
    }
    write_raw(text.substr(0, lf));
    end_line();
    text.remove_prefix(lf + 1);
  }
}

void TextOutput::share_blocks_of(const FileHandle& source, const void* origin) {
  // The run has to start with the first byte of the output, because it is recognised by source
  // offsets that equal size_.
  if (!fs_ || !file_ || memory_ || sink_ || encoder_ || size_ != 0) return;
  share_block_ = fs_->clone_block_size(*file_);
  if (share_block_ <= 0) return;
  source_ = &source;
  source_origin_ = origin;
  unwritten_run_ = true;
}

void TextOutput::leave_to_share(std::string_view bytes, const void* origin, long long offset) {
  // Bytes join the run only if they lie in the source exactly where they would land in the output.
  // Anything else goes to write_raw, which settles the run first.
  if (!unwritten_run_ || failed_ || origin != source_origin_ || offset != size_)
    return write_raw(bytes);
  char last = bytes.back();
  last_ = static_cast<unsigned char>(exchange_cr_lf_ ? exchanged(last) : last);
  size_ += static_cast<long long>(bytes.size());
}

void TextOutput::end_unwritten_run() {
  if (!unwritten_run_) return;
  unwritten_run_ = false;
  long long run = size_;
  // share_or_copy takes size_ as the position in the new file and counts the bytes again, so the
  // count made during the run is set aside.
  size_ = 0;
  if (run > 0) share_or_copy(0, static_cast<std::size_t>(run));
}

// The buffer must be empty on entry, since size_ also counts buffered bytes. With blocks of 4096,
// size_ 5000, offset 9096 and size 10000, lead is 3192 and both positions reach a boundary; 4096
// bytes are shared and the last 2712 copied, unless the range ends with the source and all 6808
// are shared. From offset 9000 the boundaries never meet, so everything is copied.
bool TextOutput::share_or_copy(long long offset, std::size_t size) {
  const long long block = share_block_;
  // Up to the next block boundary of the new file, copied; the source's
  // offset must lie as far into its block for the rest to be shared.
  std::size_t lead = static_cast<std::size_t>((block - size_ % block) % block);
  if (lead > size) lead = size;
  if ((offset + static_cast<long long>(lead)) % block != 0) lead = size;
  if (lead > 0 && !copy_any(offset, lead)) return false;
  offset += static_cast<long long>(lead);
  size -= lead;
  if (size == 0) return true;
  // Whole blocks, or all up to the source's end.
  const bool to_end = offset + static_cast<long long>(size) == fs_->regular_size(*source_);
  std::size_t shared = to_end ? size : size - size % static_cast<std::size_t>(block);
  if (shared > 0) {
    CopyResult cloned = fs_->clone_range(*source_, offset, *file_, shared);
    if (cloned.unsupported) {
      // Without cloning, the whole remainder falls to copy_any below.
      shared = 0;
    } else if (!succeeded(cloned.error) || cloned.count != static_cast<long>(shared)) {
      note(succeeded(cloned.error) ? HostError::other : cloned.error);
      return false;
    } else {
      size_ += static_cast<long long>(shared);
      char last = 0;
      if (fs_->read_at(*source_, offset + static_cast<long long>(shared) - 1, &last, 1) != 1) {
        note(HostError::other);
        return false;
      }
      last_ = static_cast<unsigned char>(last);
    }
  }
  if (size == shared) return true;
  return copy_any(offset + static_cast<long long>(shared), size - shared);
}

bool TextOutput::copy_any(long long offset, std::size_t size) {
  long copied = copy_inside(*source_, offset, size);
  if (copied == FileSystem::copy_unsupported) return copy_through_buffer(*source_, offset, size);
  return copied >= 0;
}

long TextOutput::copy_from(const FileHandle& in, long long offset, std::size_t size) {
  // This refusal is not noted as a failure, so the caller can still send the same bytes through
  // the write methods.
  if (memory_ || encoder_) return FileSystem::copy_unsupported;
  if (size == 0) return 0;
  // The source's bytes at the offsets they lie at: the run goes on.
  if (unwritten_run_ && !failed_ && &in == source_ && offset == size_) {
    char last = 0;
    if (fs_->read_at(in, offset + static_cast<long long>(size) - 1, &last, 1) != 1) {
      note(HostError::other);
      return -1;
    }
    last_ = static_cast<unsigned char>(last);
    size_ += static_cast<long long>(size);
    return static_cast<long>(size);
  }
  end_unwritten_run();
  if (source_ && &in == source_ && !failed_) {
    drain();
    return share_or_copy(offset, size) ? static_cast<long>(size) : -1;
  }
  return copy_inside(in, offset, size);
}

long TextOutput::copy_inside(const FileHandle& in, long long offset, std::size_t size) {
  drain();
  if (failed_) return -1;
  if (size == 0) return 0;
  if (sink_) {
    char last = 0;
    long taken = sink_->copy(in, offset, size, last);
    if (taken == FileSystem::copy_unsupported) return taken;
    // A sink must take the whole range; a partial copy counts as a failure.
    if (taken < 0 || static_cast<std::size_t>(taken) != size) {
      note(HostError::other);
      return -1;
    }
    size_ += taken;
    last_ = static_cast<unsigned char>(last);
    return taken;
  }
  // The host is asked once; a short count leaves the rest to the buffer, as
  // a host that stops early (a file system that copies in pieces, a source
  // that shrank) may stop again.
  CopyResult copied = fs_->copy_range(in, offset, *file_, size);
  if (copied.unsupported) return FileSystem::copy_unsupported;
  if (!succeeded(copied.error) || copied.count < 0 ||
      static_cast<std::size_t>(copied.count) > size) {
    note(succeeded(copied.error) ? HostError::other : copied.error);
    return -1;
  }
  std::size_t done = static_cast<std::size_t>(copied.count);
  size_ += copied.count;
  if (done < size) {
    // If 4096 of 10000 bytes were copied, the remaining 5904 are read from offset + 4096, and that
    // loop also sets last_.
    if (!copy_through_buffer(in, offset + static_cast<long long>(done), size - done)) return -1;
  } else {
    // The copied bytes never pass through here: the last one is read back.
    char last = 0;
    const long long last_at = offset + static_cast<long long>(size) - 1;
    if (long n = fs_->read_at(in, last_at, &last, 1); n != 1) {
      if (n == 0) source_ended_at_ = last_at;
      note(HostError::other);
      return -1;
    }
    last_ = static_cast<unsigned char>(last);
  }
  return static_cast<long>(size);
}

// Uses buffer_ as scratch space, so waiting output must be drained beforehand; copy_inside does
// that on each way here. A short read is fine: the loop moves on by what it got.
bool TextOutput::copy_through_buffer(const FileHandle& in, long long offset, std::size_t size) {
  while (size > 0) {
    std::size_t want = size < block_size ? size : block_size;
    long n = fs_->read_at(in, offset, buffer_.get(), want);
    // Nothing more where bytes were promised: the file changed meanwhile.
    if (n <= 0) {
      if (n == 0) source_ended_at_ = offset;
      note(HostError::other);
      return false;
    }
    std::size_t got = static_cast<std::size_t>(n);
    note(fs_->write(*file_, buffer_.get(), got));
    if (failed_) return false;
    size_ += n;
    last_ = static_cast<unsigned char>(buffer_[got - 1]);
    offset += n;
    size -= got;
  }
  return true;
}

bool TextOutput::flush() {
  // The run comes first, as its bytes stand before all others and have not reached the file yet.
  end_unwritten_run();
  if (encoder_ && !failed_ && !encoder_->finish()) {
    unencodable_ = true;
    note(HostError::other);
  }
  drain();
  return !failed_;
}

// Meant for after flush, as buffered bytes are in size_ but not yet in the file. The sizes can
// agree only if the file was empty at the start; for memory and sinks only the failure state
// counts.
bool TextOutput::holds_all_written() {
  if (failed_ || memory_ || sink_) return !failed_;
  HostResult<FileFacts> facts = fs_->facts(*file_);
  if (!facts.ok()) {
    note(facts.error);
  } else if (facts.value.size != size_) {
    note(HostError::other);
  }
  return !failed_;
}

}  // namespace quill::platform
