#include "profile/text/text_source.h"

#include <cstring>
#include <memory>

namespace quill::profile {

namespace {

constexpr std::size_t look_size = 64 * 1024;

}  // namespace

long TextSource::Replay::read(char* buffer, std::size_t size) {
  if (at_ < head_.size()) {
    std::size_t n = head_.size() - at_ < size ? head_.size() - at_ : size;
    std::memcpy(buffer, head_.data() + at_, n);
    at_ += n;
    return static_cast<long>(n);
  }
  long n = rest_.read(buffer, size);
  if (n < 0) note_failure();
  return n;
}

TextSource::TextSource(ByteSource& bytes, MarklessRule markless) {
  text_ = &bytes;
  std::unique_ptr<char[]> block(new char[look_size]);
  const bool again = bytes.rereadable();
  const bool tested = markless.page && markless.utf8_by_its_text;
  std::string head;  // the first bytes; read from a source that can't give them again
  bool failed = false;
  if (again) {
    long n = bytes.read_at(0, block.get(), mark_bytes);
    if (n > 0) head.assign(block.get(), static_cast<std::size_t>(n));
    failed = n < 0;
  } else {
    // A pipe: as much as the mark needs, and where the text tells its
    // encoding, its first block (a pipe is never waited for beyond that).
    auto read_until = [&](std::size_t want) {
      while (!failed && head.size() < want) {
        long n = bytes.read(block.get(), want - head.size());
        if (n <= 0) {
          failed = n < 0;
          return;
        }
        head.append(block.get(), static_cast<std::size_t>(n));
      }
    };
    read_until(mark_bytes);
    if (tested && !head.starts_with(platform::utf16_le_mark) &&
        !head.starts_with(platform::utf16_be_mark) && !head.starts_with(platform::utf8_mark))
      read_until(look_size);
  }
  if (!encoding_by_mark(std::string_view(head).substr(0, mark_bytes), encoding_)) {
    if (!markless.page) {
      encoding_ = {};
    } else if (!markless.utf8_by_its_text) {
      encoding_ = {FileEncoding::Kind::code_page, markless.page, true};
    } else {
      // The whole text tells where it can be had again; else its first block.
      MarklessCheck check;
      if (again) {
        long long at = 0;
        for (long n; (n = bytes.read_at(at, block.get(), look_size)) > 0; at += n)
          check.add(std::string_view(block.get(), static_cast<std::size_t>(n)));
      } else {
        check.add(head);
      }
      encoding_ = check.encoding(markless.page, again || head.size() < look_size);
    }
  }
  if (!again) {
    replay_.emplace(bytes, std::move(head));
    if (failed) replay_->note_failure();
    text_ = &*replay_;
  } else if (failed) {
    // A read error ends the text here, as it would anywhere else.
    nothing_.note_failure();
    text_ = &nothing_;
    return;
  }
  if (!encoding_.supported()) {
    text_ = &nothing_;
  } else if (encoding_.decoded) {
    decoded_.emplace(*text_, *encoding_.codec);
    text_ = &*decoded_;
  }
}

}  // namespace quill::profile
