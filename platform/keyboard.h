// The console keyboard as the help pager uses it: one key at a time, read
// without echo and without waiting for a line end.
#pragma once

#include <memory>
#include <optional>

namespace quill::platform {

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Waits for the next key and returns its byte (a key that sends several
  // bytes yields its first). Returns nothing, at once, when no key can come:
  // there is no terminal, its input has ended, or reading it failed.
  virtual std::optional<unsigned char> read_key() = 0;
};

// The keyboard of the process's controlling terminal (not standard input).
// While the object lives the terminal delivers each byte as typed, unechoed;
// its settings are put back when the object ends, and also when a signal
// that ends or stops the process arrives meanwhile (the signal then takes
// its ordinary course). Without a controlling terminal every read_key()
// returns nothing. At most one console keyboard may exist at a time.
std::unique_ptr<Keyboard> open_console_keyboard();

}  // namespace quill::platform
