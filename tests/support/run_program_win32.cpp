// Runs a program on Windows: CreateProcessW with pipes for the three streams,
// each output pipe drained on a thread of its own so neither can fill up.
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cwctype>
#include <stdexcept>
#include <thread>

#include "platform/host_handle_win32.h"
#include "platform/owned_handle_win32.h"
#include "platform/wide_text_win32.h"
#include "support/run_program.h"

namespace quill::test {

namespace {

using platform::OwnedHandle;
using platform::to_utf8;
using platform::to_wide;

// One argument as the command-line splitter reads it back.
void append_quoted(std::wstring& line, const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += argument;
    return;
  }
  line += L'"';
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are escaped, the quote too.
    if (c == L'"') backslashes = backslashes * 2 + 1;
    line.append(backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

std::wstring upper(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towupper(c));
  return text;
}

// The caller's environment with the extra entries set over it, as a block
// of NUL-terminated entries sorted by name.
std::wstring environment_block(const std::vector<std::string>& extra) {
  std::vector<std::wstring> entries;
  if (LPWCH strings = GetEnvironmentStringsW()) {
    for (LPWCH p = strings; *p; p += wcslen(p) + 1) entries.emplace_back(p);
    FreeEnvironmentStringsW(strings);
  }
  auto name_of = [](const std::wstring& entry) {
    std::size_t equals = entry.find(L'=', 1);  // entries such as "=C:" begin with '='
    return upper(entry.substr(0, equals));
  };
  for (const std::string& e : extra) {
    std::wstring entry = to_wide(e);
    std::wstring name = name_of(entry);
    std::erase_if(entries, [&](const std::wstring& old) { return name_of(old) == name; });
    entries.push_back(entry);
  }
  std::sort(entries.begin(), entries.end(),
            [&](const std::wstring& a, const std::wstring& b) { return name_of(a) < name_of(b); });
  std::wstring block;
  for (const std::wstring& entry : entries) {
    block += entry;
    block += L'\0';
  }
  block += L'\0';
  return block;
}

// A pipe whose one end the child inherits.
struct Pipe {
  OwnedHandle read;
  OwnedHandle write;
};
Pipe make_pipe(bool child_reads) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE r = nullptr, w = nullptr;
  if (!CreatePipe(&r, &w, &inherit, 0)) throw std::runtime_error("CreatePipe");
  Pipe pipe{OwnedHandle(r), OwnedHandle(w)};
  // Only the child's end is inherited.
  SetHandleInformation(child_reads ? w : r, HANDLE_FLAG_INHERIT, 0);
  return pipe;
}

void drain(HANDLE from, std::string& into) {
  char chunk[65536];
  DWORD got = 0;
  while (ReadFile(from, chunk, sizeof chunk, &got, nullptr) && got > 0) into.append(chunk, got);
}

}  // namespace

std::string as_text_mode(const std::string& bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i)
    if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) text += bytes[i];
  return text;
}

std::string console_text(const std::string& text) {
  std::wstring wide = to_wide(text);
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const UINT page = GetOEMCP();
  int count = WideCharToMultiByte(page, WC_NO_BEST_FIT_CHARS, wide.data(), size, nullptr, 0, "?",
                                  nullptr);
  std::string bytes(static_cast<std::size_t>(count > 0 ? count : 0), '\0');
  WideCharToMultiByte(page, WC_NO_BEST_FIT_CHARS, wide.data(), size, bytes.data(), count, "?",
                      nullptr);
  return bytes;
}

ProgramRun run_program(const std::string& program, const std::vector<std::string>& args,
                       const RunOptions& options) {
  std::wstring line;
  for (const std::string& a : args) {
    if (!line.empty()) line += L' ';
    append_quoted(line, to_wide(a));
  }
  wchar_t full_path[32768];
  if (GetFullPathNameW(to_wide(program).c_str(), 32768, full_path, nullptr) == 0)
    throw std::runtime_error("GetFullPathNameW");

  Pipe in = make_pipe(true);
  Pipe out = make_pipe(false);
  Pipe err = make_pipe(false);
  OwnedHandle null_input;
  if (!options.input) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    null_input = OwnedHandle(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                         &inherit, OPEN_EXISTING, 0, nullptr));
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = options.input ? in.read.get() : null_input.get();
  startup.hStdOutput = out.write.get();
  startup.hStdError = err.write.get();
  std::wstring environment = environment_block(options.environment);
  std::wstring directory = to_wide(options.directory);
  // Without a terminal: no console at all, so no console keyboard either.
  DWORD flags = CREATE_UNICODE_ENVIRONMENT | (options.detach_terminal ? DETACHED_PROCESS : 0);
  PROCESS_INFORMATION started{};
  // Under wine on a loaded machine a start now and then fails for no
  // reason of the program's: it is tried again, at most twice.
  for (int attempt = 1;
       !CreateProcessW(full_path, line.data(), nullptr, nullptr, TRUE, flags, environment.data(),
                       directory.empty() ? nullptr : directory.c_str(), &startup, &started);
       ++attempt) {
    if (attempt == 3) throw std::runtime_error("CreateProcessW");
    Sleep(200);
  }
  OwnedHandle process(started.hProcess);
  OwnedHandle thread(started.hThread);
  // Our copies of the child's ends go, so the pipes end when the child does.
  in.read.reset();
  out.write.reset();
  err.write.reset();
  null_input.reset();

  ProgramRun run;
  std::string out_bytes, err_bytes;
  std::thread out_reader(drain, out.read.get(), std::ref(out_bytes));
  std::thread err_reader(drain, err.read.get(), std::ref(err_bytes));
  if (options.input) {
    const std::string& data = *options.input;
    std::size_t done = 0;
    while (done < data.size()) {
      DWORD put = 0;
      DWORD want = static_cast<DWORD>(std::min<std::size_t>(data.size() - done, 1u << 20));
      if (!WriteFile(in.write.get(), data.data() + done, want, &put, nullptr) || put == 0) break;
      done += put;
    }
  }
  in.write.reset();

  bool ended = WaitForSingleObject(process.get(), static_cast<DWORD>(options.timeout_seconds) * 1000) ==
               WAIT_OBJECT_0;
  if (!ended) {
    TerminateProcess(process.get(), 255);
    WaitForSingleObject(process.get(), INFINITE);
  }
  out_reader.join();
  err_reader.join();
  DWORD code = 0;
  if (ended && GetExitCodeProcess(process.get(), &code)) run.status = static_cast<int>(code);
  run.out = options.raw_line_ends ? out_bytes : as_text_mode(out_bytes);
  run.err = options.raw_line_ends ? err_bytes : as_text_mode(err_bytes);
  return run;
}

platform::FileHandle open_output_file(const std::string& path) {
  return platform::adopt_handle(CreateFileW(to_wide(path).c_str(), GENERIC_WRITE,
                                            FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
}

void set_environment(const std::string& name, const std::optional<std::string>& value) {
  // The runtime's copy and the host's block both change; an empty value
  // removes the variable, as the host keeps no empty ones.
  _putenv_s(name.c_str(), value ? value->c_str() : "");
}

}  // namespace quill::test
