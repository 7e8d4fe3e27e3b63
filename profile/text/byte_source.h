// Where the engine's text comes from, beneath the line reader: a source of
// bytes read front to back. FileBytes hands on a file's bytes as they lie;
// a decoding layer is another source, set between a file's bytes and the
// reader, that hands on the bytes of another encoding as UTF-8. A source
// that cannot give bytes again by their offset (a pipe, a decoder) says so,
// and the reader then keeps in memory what it must see twice.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/file_system.h"
#include "platform/text_output.h"

namespace quill::profile {

class ByteSource {
 public:
  virtual ~ByteSource() = default;

  // The next bytes, up to size: the count, 0 at the end, -1 on an error
  // (which the source notes as failed).
  virtual long read(char* buffer, std::size_t size) = 0;
  // True once bytes of the source could not be had: a failed read, or
  // bytes that a reader could not read again.
  bool failed() const { return failed_; }
  void note_failure() { failed_ = true; }

  // Whether bytes already read can be had again by their offset, which
  // read_at, size and copy_to need.
  virtual bool rereadable() = 0;
  // Up to size bytes from offset on: the count, 0 at the end, -1 on an
  // error.
  virtual long read_at(long long offset, char* buffer, std::size_t size) = 0;
  // The number of bytes the source holds now.
  virtual long long size() = 0;
  // Copies size bytes from offset on behind what out holds, inside the
  // host: as platform::TextOutput::copy_from, copy_unsupported where the
  // host (or the source) can't.
  virtual long copy_to(platform::TextOutput& out, long long offset, std::size_t size) = 0;
  // The open file whose bytes these are, as they lie and at the same
  // offsets; null for any other source.
  virtual const platform::FileHandle* file() const { return nullptr; }

 private:
  bool failed_ = false;
};

// A source read front to back once, whose bytes cannot be had again by
// their offset (a decoder, bytes replayed in front of another source).
class StreamedBytes : public ByteSource {
 public:
  bool rereadable() final { return false; }
  long read_at(long long, char*, std::size_t) final { return -1; }
  long long size() final { return -1; }
  long copy_to(platform::TextOutput&, long long, std::size_t) final {
    return platform::FileSystem::copy_unsupported;
  }
};

// The bytes of an open file, read through the host's file services from
// the file's position on (its first byte, for a whole file). The handle
// stays the caller's and must outlast the source.
class FileBytes final : public ByteSource {
 public:
  // size_seen: the size the whole file was seen to have when it was opened,
  // or -1; a file read from its first byte that ends before it fails.
  FileBytes(platform::FileSystem& fs, const platform::FileHandle& file, long long size_seen = -1)
      : fs_(fs), file_(file), size_seen_(size_seen) {}

  long read(char* buffer, std::size_t size) override;
  // A regular file that holds bytes. A size of 0 says nothing of what a
  // file holds (the process file system reports 0 for files full of text),
  // and an empty file has nothing to read again: both are read as streams.
  bool rereadable() override { return fs_.regular_size(file_) > 0; }
  long read_at(long long offset, char* buffer, std::size_t size) override;
  long long size() override;
  long copy_to(platform::TextOutput& out, long long offset, std::size_t size) override;
  const platform::FileHandle* file() const override { return &file_; }
  // True once the file ended before the size seen: a read, at an offset or
  // not, or a copy inside the host that found nothing short of it, or the
  // file now shorter. Another program cut it, or the host's size was stale;
  // it fails the source too.
  bool ended_early() const { return ended_early_; }

 private:
  void note_end_at(long long offset);

  platform::FileSystem& fs_;
  const platform::FileHandle& file_;
  long long size_seen_;
  long long read_to_ = 0;  // what read has brought so far
  bool ended_early_ = false;
};

// Bytes held in memory (a part of a text, lifted out to be rewritten there),
// which must outlast the source. They can be had again, but not copied
// inside the host.
class MemoryBytes final : public ByteSource {
 public:
  explicit MemoryBytes(std::string_view bytes) : bytes_(bytes) {}

  long read(char* buffer, std::size_t size) override;
  bool rereadable() override { return true; }
  long read_at(long long offset, char* buffer, std::size_t size) override;
  long long size() override { return static_cast<long long>(bytes_.size()); }
  long copy_to(platform::TextOutput&, long long, std::size_t) override {
    return platform::FileSystem::copy_unsupported;
  }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

}  // namespace quill::profile
