// Profile text as reads see it, for the reader, the merge plan and the
// front end's line files: a view of the line reader in which CR bytes are
// no text wherever they stand, a line's text ends at its LF or a NUL, and
// a line runs to its LF however long it is. Lines are read under a rule
// set: each is looked at by its first bytes, which the rules view; names
// and values longer than a look are read in runs. Every byte is examined a
// bounded number of times: headers are found by a search for the byte that
// begins them (where the rules have one), lines are skipped by a search
// for LF, and text is handed on in runs straight from the buffer.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/file_system.h"
#include "profile/text/line_reader.h"
#include "profile/rules/line_rules.h"
#include "profile/read/text_runs.h"

namespace quill::profile {

class TextLines {
 public:
  static constexpr std::size_t block_size = LineReader::block_size;
  using ByteOrderMark = LineReader::ByteOrderMark;

  explicit TextLines(platform::FileSystem& fs) : reader_(fs) {}

  // Opens a file (or pipe) for reading; false when it can't be opened.
  // Text without a byte-order mark is read under markless (by default as a
  // profile is).
  bool open(const char* path, ByteOrderMark mark = ByteOrderMark::skip,
            std::optional<MarklessRule> markless = std::nullopt);
  // Why open failed: not_found where there is no file to read, another
  // error where the host refused or failed to open one.
  platform::HostError open_error() const { return reader_.open_error(); }
  // True once a read has failed; the failure also ends the input.
  bool failed() const { return reader_.failed(); }
  // True when the file is in an encoding the engine does not keep (UTF-32):
  // it then reads as empty.
  bool unsupported_encoding() const { return reader_.unsupported_encoding(); }

  // Moves to the next line whose first text byte behind bytes of
  // indentation is mark, and stops at the mark. False at the end of the
  // input.
  bool next_line_starting(char mark, const ByteSet& indentation = {});
  // At the start of a line: the line's first text byte (LF for an empty
  // line), or -1 at the end of the input. Consumes nothing but CRs.
  int first_byte();
  // Consumes the bytes of white other than LF, and CRs; then as
  // first_byte: the next byte of the line, LF at its end, or -1.
  int skip_white(const ByteSet& white);
  // Consumes the rest of the current line and its LF.
  void skip_line();
  // Hands the current line's text up to the first stop byte to sink in runs
  // and consumes it. True when stop ended the text (stop is consumed too);
  // false when the line ended first (at its LF, a NUL or the end of the
  // input, none of them consumed). A stop of '\n' takes the whole line.
  // An other_stop (not '\n') stops the text too, where it comes first.
  template <typename Sink>
  bool take_until(char stop, Sink&& sink, char other_stop = '\n');

  // The offset of the next byte to consume.
  long long offset() const { return reader_.offset(); }
  // True when text already consumed can be read again (a regular file).
  bool can_reread() const { return reader_.rereadable(); }
  // Hands the text of the bytes from offset from up to offset to (no LF or
  // NUL among them) to sink again, CRs dropped; false on a read error.
  template <typename Sink>
  bool reread(long long from, long long to, Sink&& sink);

  // The text of the current line from here on, as far as want bytes of it,
  // without consuming it; whole when it reaches the line's end (its LF, a
  // NUL or the end of the input). The view lasts until the next call.
  struct Head {
    std::string_view text;
    bool whole = false;
    bool ended = false;  // the input has ended: there is no line
  };
  Head head(std::size_t want);
  // Consumes n bytes of the text head() showed last.
  void skip_text(std::size_t n);

  // --- Lines read under a rule set ---
  struct Look {
    Head head;
    LineView view;
  };
  // Looks at the line at the reader, passing over indentation the look
  // does not see the end of; false at the end of the input.
  bool look(const LineRules& rules, Look& line);
  // Moves to the next header line and looks at it; false at the end.
  bool next_header(const LineRules& rules, Look& line);
  // Moves to the next header line that names wanted (as the rules give
  // names) and reads the line up to and with its name; false at the end.
  bool find_header(const LineRules& rules, std::string_view wanted);
  // Moves to the next header line that may name a or b (b empty: a alone),
  // as far as the bytes behind its mark tell, and looks at it; false at
  // the end.
  bool next_header_naming(const LineRules& rules, std::string_view a, std::string_view b,
                          Look& line);
  // Reads the name of the line looked at (a key line or a header) and
  // consumes the line up to and with its delimiter, or to its text's end.
  struct Name {
    bool matches = false;  // it names wanted (as the rules give names), ignoring ASCII case
    bool delimited = false;  // its delimiter follows it
    bool read = false;  // the line was consumed up to its delimiter or text's end (else: not
                        // at all, the look ruled the name out)
  };
  Name name_is(const LineRules& rules, const Look& line, std::string_view wanted);
  // As name_is, handing the name to sink in runs; true when its delimiter
  // follows it.
  template <typename Sink>
  bool take_name(const LineRules& rules, const Look& line, Sink&& sink);
  // Behind a key line's delimiter: consumes the white space in front of
  // its value; true when a value follows.
  bool value_follows(const LineRules& rules);
  // Where a value taken lay: its bytes from offset from up to to, of which
  // the rules keep [keep_from, keep_to).
  struct ValueSpan {
    long long from = 0;
    long long to = 0;
    std::size_t keep_from = 0;
    std::size_t keep_to = npos;
    bool failed = false;  // the kept bytes could not be read again
  };
  // Hands the value at the reader (its white space in front passed) to
  // sink as the rules keep it, and consumes it up to the line's end. Where
  // the rules drop bytes at a value's end, that end is known once the line
  // is read: a value that can be read again is, one that can't is held.
  // False when the rules keep nothing of it, or it could not be read
  // again; nothing then reached sink.
  template <typename Sink>
  bool take_value(const LineRules& rules, Sink&& sink, ValueSpan* span = nullptr);

 private:
  // Hands the runs of bytes between CRs to sink.
  template <typename Sink>
  static void without_crs(const char* from, const char* to, Sink&& sink);

  LineReader reader_;
  // Everything consumed since the last LF (or the start) was CR bytes.
  bool line_start_ = true;
  std::string head_text_;   // the text of the last head, where it held CRs
  bool head_copied_ = false;
};

template <typename Sink>
void TextLines::without_crs(const char* from, const char* to, Sink&& sink) {
  for (const char* run = from; run < to;) {
    const void* cr = std::memchr(run, '\r', static_cast<std::size_t>(to - run));
    const char* run_end = cr ? static_cast<const char*>(cr) : to;
    if (run_end > run) sink(std::string_view(run, static_cast<std::size_t>(run_end - run)));
    run = cr ? run_end + 1 : to;
  }
}

template <typename Sink>
bool TextLines::take_until(char stop, Sink&& sink, char other_stop) {
  for (;;) {
    if (reader_.at_end()) return false;
    const char* from = reader_.next();
    const char* to = reader_.limit();
    // The text ends at the first LF or NUL; each is searched once per block.
    const char* bound = to;
    if (const void* lf = std::memchr(from, '\n', static_cast<std::size_t>(bound - from)))
      bound = static_cast<const char*>(lf);
    bool line_ends = bound < to;
    if (const void* nul = std::memchr(from, '\0', static_cast<std::size_t>(bound - from))) {
      bound = static_cast<const char*>(nul);
      line_ends = true;
    }
    bool stopped = false;
    for (char each : {stop, other_stop}) {
      if (each == '\n') continue;
      if (const void* s = std::memchr(from, each, static_cast<std::size_t>(bound - from))) {
        bound = static_cast<const char*>(s);
        stopped = true;
      }
    }
    without_crs(from, bound, [&](std::string_view run) {
      sink(run);
      line_start_ = false;
    });
    reader_.consume_to(bound);
    if (stopped) {
      reader_.consume(1);
      line_start_ = false;
      return true;
    }
    if (line_ends) return false;
  }
}

template <typename Sink>
bool TextLines::reread(long long from, long long to, Sink&& sink) {
  return reader_.again(from, to, [&](std::string_view bytes) {
    without_crs(bytes.data(), bytes.data() + bytes.size(), sink);
  });
}

template <typename Sink>
bool TextLines::take_name(const LineRules& rules, const Look& line, Sink&& sink) {
  const LineView& v = line.view;
  if (v.name_whole) {
    sink(v.name.of(line.head.text));
    skip_text(v.delimiter_at != npos ? v.delimiter_at + 1 : line.head.text.size());
    return v.delimiter_at != npos;
  }
  // Longer than the look: the rest arrives in runs.
  skip_text(v.name.begin);
  TrimmedRuns<std::remove_reference_t<Sink>> trimmed(rules.runs(), sink, v.name_exact);
  return take_until(v.delimiter, trimmed, v.other_delimiter);
}

template <typename Sink>
bool TextLines::take_value(const LineRules& rules, Sink&& sink, ValueSpan* span) {
  const RunRules& runs = rules.runs();
  ValueSpan at;
  at.from = offset();
  bool kept = true;
  if (runs.value_end.empty() && runs.quotes.empty()) {
    // Every byte is kept: handed on as it is read.
    take_until('\n', sink);
  } else if (can_reread()) {
    ValueShape shape(runs);
    take_until('\n', shape);
    at.keep_from = shape.begin();
    at.keep_to = shape.end();
    kept = at.keep_from < at.keep_to;
    if (kept) {
      RunWindow<std::remove_reference_t<Sink>> window(sink, at.keep_from, at.keep_to);
      at.failed = !reread(at.from, offset(), window);
      kept = !at.failed;
    }
  } else {
    std::string text;
    take_until('\n', [&](std::string_view run) { text.append(run); });
    ValueShape shape(runs);
    shape(text);
    at.keep_from = shape.begin();
    at.keep_to = shape.end();
    kept = at.keep_from < at.keep_to;
    if (kept) sink(std::string_view(text).substr(at.keep_from, at.keep_to - at.keep_from));
  }
  at.to = offset();
  if (span) *span = at;
  return kept;
}

}  // namespace quill::profile
