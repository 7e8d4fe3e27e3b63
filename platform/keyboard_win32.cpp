// The console keyboard on Windows: the console's own input (CONIN$, not
// standard input), switched out of line mode and echo while keys are read.
#include <windows.h>

#include <atomic>

#include "platform/keyboard.h"
#include "platform/owned_handle_win32.h"

namespace quill::platform {

namespace {

// The console input and its mode as found, for the control handler that puts
// the mode back when Ctrl-C, Ctrl-Break or a closing console ends the run.
std::atomic<HANDLE> console_input{nullptr};
DWORD found_mode = 0;
bool keyboard_open = false;

BOOL WINAPI restore_on_control(DWORD) {
  if (HANDLE input = console_input.load()) SetConsoleMode(input, found_mode);
  return FALSE;  // the event then takes its ordinary course
}

class NoKeyboard final : public Keyboard {
 public:
  std::optional<unsigned char> read_key() override { return std::nullopt; }
};

class ConsoleKeyboard final : public Keyboard {
 public:
  explicit ConsoleKeyboard(OwnedHandle input) : input_(std::move(input)) {
    console_input = input_.get();
    SetConsoleCtrlHandler(restore_on_control, TRUE);
    // Processed input stays on, so Ctrl-C still reaches the control handlers.
    SetConsoleMode(input_.get(), ENABLE_PROCESSED_INPUT);
  }

  ~ConsoleKeyboard() override {
    SetConsoleMode(input_.get(), found_mode);
    SetConsoleCtrlHandler(restore_on_control, FALSE);
    console_input = nullptr;
    keyboard_open = false;
  }

  ConsoleKeyboard(const ConsoleKeyboard&) = delete;
  ConsoleKeyboard& operator=(const ConsoleKeyboard&) = delete;

  std::optional<unsigned char> read_key() override {
    for (;;) {
      INPUT_RECORD record;
      DWORD read = 0;
      if (!ReadConsoleInputW(input_.get(), &record, 1, &read) || read != 1) return std::nullopt;
      if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) continue;
      wchar_t unit = record.Event.KeyEvent.uChar.UnicodeChar;
      if (unit == 0) continue;  // a shift, a function key: no character
      return first_byte(unit);
    }
  }

 private:
  // The first byte of the key's character in UTF-8, as a terminal sends it.
  static unsigned char first_byte(wchar_t unit) {
    if (unit < 0x80) return static_cast<unsigned char>(unit);
    if (unit < 0x800) return static_cast<unsigned char>(0xC0 | (unit >> 6));
    if (unit >= 0xD800 && unit < 0xDC00) return 0xF0;  // a character beyond U+FFFF
    return static_cast<unsigned char>(0xE0 | (unit >> 12));
  }

  OwnedHandle input_;
};

}  // namespace

std::unique_ptr<Keyboard> open_console_keyboard() {
  if (keyboard_open) return std::make_unique<NoKeyboard>();
  OwnedHandle input(CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                nullptr));
  if (!input.valid() || !GetConsoleMode(input.get(), &found_mode))
    return std::make_unique<NoKeyboard>();
  keyboard_open = true;
  return std::make_unique<ConsoleKeyboard>(std::move(input));
}

}  // namespace quill::platform
