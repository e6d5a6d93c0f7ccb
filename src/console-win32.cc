#include <windows.h>
// After windows.h, which they need.
#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <stdio.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>

#include "console.h"
#include "streams.h"

namespace wb {
namespace {

std::atomic<bool> status_line{false};
bool handler_installed = false;

// Erases from the start of the cursor's row to the end of the screen
// buffer, which holds the status line however the console rewrapped it,
// and leaves the cursor at that start. False if standard error is no
// console.
bool EraseStatusLine() {
  const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(err, &info)) return false;
  const COORD start{0, info.dwCursorPosition.Y};
  const DWORD cells = static_cast<DWORD>(info.dwSize.X) *
                      static_cast<DWORD>(info.dwSize.Y - start.Y);
  DWORD done = 0;
  FillConsoleOutputCharacterA(err, ' ', cells, start, &done);
  FillConsoleOutputAttribute(err, info.wAttributes, cells, start, &done);
  SetConsoleCursorPosition(err, start);
  return true;
}

// Ends the program as Windows' own handler of Ctrl-C and Ctrl-Break does,
// with STATUS_CONTROL_C_EXIT (Wine's ends it with 0, as if all went well);
// other events go on to the default handler.
BOOL EndByControlEvent(DWORD type) {
  if (type == CTRL_C_EVENT || type == CTRL_BREAK_EVENT) {
    ExitProcess(STATUS_CONTROL_C_EXIT);
  }
  return FALSE;
}

// Runs on a thread of its own when Ctrl-C, Ctrl-Break or closing the
// console ends the program: erases the status line first.
BOOL WINAPI OnConsoleEvent(DWORD type) {
  if (status_line.load()) EraseStatusLine();
  return EndByControlEvent(type);
}

// Whether `record` is a key pressed: not its release, nor a modifier alone.
bool IsKeyPress(const INPUT_RECORD& record) {
  if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) {
    return false;
  }
  switch (record.Event.KeyEvent.wVirtualKeyCode) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_LWIN:
    case VK_RWIN:
      return false;
    default:
      return true;
  }
}

// Ctrl-C or Ctrl-Break at the pause, on a thread of its own: ends the
// prompt's line, so that the shell's prompt starts a line of its own.
BOOL WINAPI OnPauseEvent(DWORD type) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), "\r\n", 2, &written, nullptr);
  return EndByControlEvent(type);
}

// The errno value for a write that failed, from the system's own error
// code where the C run-time's errno says too little: it turns a reader
// that went away into EINVAL.
int WriteError() {
  switch (_doserrno) {
    case ERROR_NO_DATA:
    case ERROR_BROKEN_PIPE:
      return EPIPE;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    case ERROR_ACCESS_DENIED:
      return EACCES;
    default:
      return errno != 0 ? errno : EIO;
  }
}

// Writes all of data to descriptor `fd`: 0, or the errno value of the
// failure.
int WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const unsigned chunk =
        size > 1u << 30 ? 1u << 30 : static_cast<unsigned>(size);
    _doserrno = 0;
    errno = 0;
    const int put = _write(fd, data, chunk);
    if (put < 0) return WriteError();
    if (put == 0) return ENOSPC;
    data += put;
    size -= static_cast<std::size_t>(put);
  }
  return 0;
}

}  // namespace

bool Pause() {
  // A console's input only: _isatty is true for any character device, NUL
  // included, where nobody can press a key.
  const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  if (!GetConsoleMode(in, &mode)) return true;
  // All set before the prompt shows, for a key pressed as soon as it does:
  // keys pressed before do not count, and Ctrl-C and Ctrl-Break end the
  // program as anywhere else (not the pause, with success), ending the line
  // first.
  FlushConsoleInputBuffer(in);
  SetConsoleMode(in, mode | ENABLE_PROCESSED_INPUT);
  SetConsoleCtrlHandler(OnPauseEvent, TRUE);
  std::cout << kPausePrompt;
  const bool shown = FlushOutput();
  // Whole keys from the console's key events: one event, whatever the key,
  // Escape and function keys included, so that nothing of it is left over.
  INPUT_RECORD record;
  DWORD got = 0;
  while (shown && ReadConsoleInputW(in, &record, 1, &got)) {
    if (got == 1 && IsKeyPress(record)) break;
  }
  SetConsoleCtrlHandler(OnPauseEvent, FALSE);
  SetConsoleMode(in, mode);
  if (!shown) return false;
  std::cout << '\n';
  return FlushOutput();
}

bool StderrIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

std::size_t StderrColumns() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info)) {
    return 0;
  }
  const int columns = info.srWindow.Right - info.srWindow.Left + 1;
  return columns > 0 ? static_cast<std::size_t>(columns) : 0;
}

void DrawStatusLine(std::string_view text) {
  // Erasable before it shows: Ctrl-C may come as soon as it does.
  status_line.store(!text.empty());
  if (!text.empty() && !handler_installed) {
    handler_installed = SetConsoleCtrlHandler(OnConsoleEvent, TRUE) != 0;
  }
  std::fflush(stderr);
  if (EraseStatusLine()) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    GetConsoleScreenBufferInfo(err, &info);
    DWORD written = 0;
    WriteConsoleA(err, text.data(), static_cast<DWORD>(text.size()), &written,
                  nullptr);
    SetConsoleCursorPosition(err, info.dwCursorPosition);
    return;
  }
  // Not a console: a terminal behind a pipe (mintty, a pseudo-console) takes
  // what a POSIX one does.
  std::string line = "\r\033[K\033[C\033[J\r";
  if (!text.empty()) line.append(text).push_back('\r');
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

std::size_t AvailableCpus() {
  DWORD_PTR process = 0, system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) {
    return 1;
  }
  std::size_t count = 0;
  for (; process != 0; process &= process - 1) ++count;
  return count > 0 ? count : 1;
}

void WaitWhileEqual(const std::atomic<std::uint64_t>& value,
                    std::uint64_t old) {
  static_assert(sizeof value == sizeof old);
  WaitOnAddress(const_cast<std::atomic<std::uint64_t>*>(&value), &old,
                sizeof old, INFINITE);
}

void WakeAll(std::atomic<std::uint64_t>& value) { WakeByAddressAll(&value); }

std::size_t ReadStandardInput(char* data, std::size_t size) {
  // Read in binary mode, so that UTF-16 reaches the decoding whole: in text
  // mode the run-time would end it at any 0x1A byte, half of many a
  // character, and take a CR LF pair out of the middle of two. Ctrl-Z, which
  // ends text input on Windows, typed or in a file, is then found here,
  // except in input that starts as UTF-16 does.
  static enum { kFirst, kText, kUtf16, kEnded } state = kFirst;
  if (state == kEnded) return 0;
  if (state == kFirst) _setmode(0, _O_BINARY);
  const unsigned chunk =
      size > 1u << 30 ? 1u << 30 : static_cast<unsigned>(size);
  const int got = _read(0, data, chunk);
  if (got <= 0) {
    state = kEnded;
    return 0;
  }
  auto count = static_cast<std::size_t>(got);
  if (state == kFirst) {
    const auto first = static_cast<unsigned char>(data[0]);
    state = first == 0xff || first == 0xfe ? kUtf16 : kText;
  }
  if (state == kText) {
    if (const void* end = std::memchr(data, 0x1a, count)) {
      state = kEnded;
      count = static_cast<std::size_t>(static_cast<const char*>(end) - data);
    }
  }
  return count;
}

int WriteStandardOutput(const char* data, std::size_t size) {
  return WriteAll(1, data, size);
}

int WriteStandardError(const char* data, std::size_t size) {
  return WriteAll(2, data, size);
}

void SendStepRecords(std::string_view) {}

}  // namespace wb
