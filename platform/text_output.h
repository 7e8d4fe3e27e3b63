// An output text stream in DOS form: each line end reaches the file as CR LF.
// Writes are gathered into large blocks; every failure is remembered. The
// text is the program's UTF-8, written as it is or, with an encoder given,
// in the file's encoding.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/text_codec.h"

namespace quill::platform {

// Where an output's bytes go when they go to no file (a preview compares
// them with the old file's as they come).
class TextSink {
 public:
  virtual HostError write(std::string_view bytes) = 0;
  // Bytes that lie as they are at offset of origin, a text the writer reads
  // (see TextOutput::write_from).
  virtual HostError write_from(std::string_view bytes, const void* origin, long long offset) {
    (void)origin, (void)offset;
    return write(bytes);
  }
  // Takes size bytes of in from offset on as the next bytes without their
  // passing through here: size, with last set to the last of them;
  // FileSystem::copy_unsupported where they must be written instead; -1 on
  // a failure.
  virtual long copy(const FileHandle& in, long long offset, std::size_t size, char& last) {
    (void)in, (void)offset, (void)size, (void)last;
    return FileSystem::copy_unsupported;
  }

 protected:
  ~TextSink() = default;
};

class TextOutput {
 public:
  static constexpr std::size_t block_size = 64 * 1024;
  static constexpr std::size_t direct_size = 16 * 1024;

  // Writes to file through fs; the caller keeps the handle, which must
  // outlast the output.
  TextOutput(FileSystem& fs, const FileHandle& file);
  // Gathers the bytes in memory instead, behind what memory holds (a text
  // that is read again at once); nothing is copied inside the host. Bytes
  // that would make memory hold more than limit fail as a write does.
  explicit TextOutput(std::string& memory, std::size_t limit = std::string::npos);
  // Hands the bytes to sink (which must outlast the output) in blocks, as
  // to a file; copies inside the host go to the sink's copy.
  explicit TextOutput(TextSink& sink);
  TextOutput(const TextOutput&) = delete;
  TextOutput& operator=(const TextOutput&) = delete;

  // From here on the text reaches the file in codec's encoding; a
  // character the encoding cannot hold fails the output, and nothing is
  // copied inside the host (the file's bytes are not the text's).
  void encode_in(const TextCodec& codec);
  // The encoding given to encode_in, if any.
  const TextCodec* codec() const { return codec_; }
  // The text stays as it is, but a character codec cannot hold fails the
  // output as it would fail one that encodes in codec: for a text on its way
  // to such an output, so the step that brings the character in fails.
  void hold_only_what(const TextCodec& codec);
  // True once the text held a character the encoding cannot hold (or ended
  // inside one): the output has failed for it.
  bool unencodable() const { return unencodable_; }

  // Text already in DOS form, written unchanged.
  void write_raw(std::string_view bytes);
  // Text in DOS form that lies as it is at offset of origin (the text the
  // writer reads, copied as it lies; bytes that exchange_cr_lf exchanges
  // are its own once exchanged back): written unchanged, the origin told
  // to a sink where the bytes reach it as they are, or, from a source
  // whose blocks are shared, left to be shared.
  void write_from(std::string_view bytes, const void* origin, long long offset);
  // Text whose LF bytes are written as CR LF.
  void write_text(std::string_view text);
  void end_line() { write_raw("\r\n"); }
  // From now on every byte written (not those copied inside the host) has
  // CR and LF exchanged: text made with LF line ends reaches a file whose
  // lines end in CR alone as that file's lines end.
  void exchange_cr_lf(bool on) { exchange_cr_lf_ = on; }

  // Copies size bytes of in from offset on behind what is written so far,
  // inside the host: size, or FileSystem::copy_unsupported when the host
  // can't (or the output encodes), having copied none. What the host leaves uncopied (it may stop
  // at any count) goes through the buffer; in ending before size bytes is
  // a failure, which returns -1 and is remembered like that of a write.
  long copy_from(const FileHandle& in, long long offset, std::size_t size);
  // Where in ended, for a copy that failed because a read of it found
  // nothing more short of the bytes asked for; -1 otherwise.
  long long source_ended_at() const { return source_ended_at_; }

  // The file the text comes from, its bytes as they lie, read as origin
  // (what write_from names), where the host's new files can share its
  // blocks (FileSystem::clone_block_size): bytes given by write_from are
  // then not written while every byte before them is source's own at the
  // same offset; once another byte comes, the whole blocks of that run are
  // shared with source and the rest copied, and a copy_from of source
  // shares the whole blocks it can. The text is the same either way.
  // Called before anything is written; nothing happens on an output in
  // memory, to a sink, or one that encodes.
  void share_blocks_of(const FileHandle& source, const void* origin);
  // Whether copies of file's bytes may share its blocks.
  bool shares_blocks_of(const FileHandle& file) const { return source_ == &file; }

  // Writes out what is gathered; false when any write so far failed. With
  // an encoder the text is complete now: one that ends inside a character
  // fails.
  bool flush();
  bool failed() const { return failed_; }
  // Whether the last byte of the text written or copied so far is c; false
  // before any.
  bool ends_with(char c) const { return last_ == static_cast<unsigned char>(c); }
  // Why the first failed write failed (other for a character that could
  // not be encoded).
  HostError error() const { return error_; }
  // The bytes of the file written and copied so far, gathered ones included.
  long long size() const { return size_; }
  // After a flush, for a file written from its first byte and not beyond
  // what was written (empty at the start, or cut behind it): whether the
  // file holds just size() bytes, as a host that reported more than it did
  // would leave it shorter. A mismatch is remembered as a failure.
  bool holds_all_written();

 private:
  void put(std::string_view bytes);  // the file's bytes
  void drain();
  void note(HostError e);  // remembers the first failure
  HostError write_out(const char* bytes, std::size_t size);  // to the file or the sink
  void write_exchanged(std::string_view bytes);
  void write_as_given(std::string_view bytes);
  // Copies size bytes of in from offset on through the buffer, which is
  // empty; false on a failure, remembered.
  bool copy_through_buffer(const FileHandle& in, long long offset, std::size_t size);
  // copy_from without sharing blocks.
  long copy_inside(const FileHandle& in, long long offset, std::size_t size);
  // Shares size bytes of source_ from offset on, or copies them where they
  // can't be shared; false on a failure, remembered.
  bool share_or_copy(long long offset, std::size_t size);
  // Copies size bytes of source_ from offset on, inside the host where it
  // can; false on a failure, remembered.
  bool copy_any(long long offset, std::size_t size);
  // write_from to a file: bytes left unwritten while the run of the
  // source's own goes on, else written.
  void leave_to_share(std::string_view bytes, const void* origin, long long offset);
  // Ends the run of the source's bytes left unwritten: its whole blocks
  // shared, the rest copied.
  void end_unwritten_run();

  FileSystem* fs_ = nullptr;
  const FileHandle* file_ = nullptr;
  std::string* memory_ = nullptr;  // set in memory, where fs_ and file_ are not
  TextSink* sink_ = nullptr;  // set for a sink, where fs_ and file_ are not
  std::size_t memory_limit_ = 0;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
  int last_ = -1;  // the last byte written or copied, -1 before any
  long long size_ = 0;
  bool failed_ = false;
  bool exchange_cr_lf_ = false;
  long long source_ended_at_ = -1;
  HostError error_ = HostError::none;
  std::unique_ptr<TextEncoder> encoder_;
  const TextCodec* codec_ = nullptr;  // the encoding the file's bytes are in
  std::string encoded_;  // the file's bytes of the text being written, reused
  bool unencodable_ = false;
  const FileHandle* source_ = nullptr;  // whose blocks may be shared
  const void* source_origin_ = nullptr;  // source_ as write_from names it
  long share_block_ = 0;                // the size of a block that can be shared
  bool unwritten_run_ = false;  // size_ bytes, all the source's own, are left unwritten
};

}  // namespace quill::platform
