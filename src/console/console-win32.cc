#include <windows.h>
// After windows.h, which they need.
#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <stdio.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/platform.h"
#include "console/shared.h"

namespace wb {
namespace {

std::atomic<bool> progress_line{false};
bool handler_installed = false;
// Standard input's console and its mode while the pause waits.
HANDLE console_in = nullptr;
DWORD mode_before = 0;

// Erases from the start of the cursor's row to the end of the screen
// buffer, which holds the progress line however the console rewrapped it,
// and leaves the cursor at that start. False if standard error is no
// console.
bool EraseProgressLine() {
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
// console ends the program: erases the progress line first.
BOOL WINAPI OnConsoleEvent(DWORD type) {
  if (progress_line.load()) EraseProgressLine();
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

}  // namespace

bool platform::StartKeyWait() {
  // A console's input only: _isatty is true for any character device, NUL
  // included, where nobody can press a key.
  console_in = GetStdHandle(STD_INPUT_HANDLE);
  if (!GetConsoleMode(console_in, &mode_before)) return false;
  // All set before the prompt shows, for a key pressed as soon as it does:
  // keys pressed before do not count, and Ctrl-C and Ctrl-Break end the
  // program as anywhere else (not the pause, with success), ending the line
  // first.
  FlushConsoleInputBuffer(console_in);
  SetConsoleMode(console_in, mode_before | ENABLE_PROCESSED_INPUT);
  SetConsoleCtrlHandler(OnPauseEvent, TRUE);
  return true;
}

void platform::WaitForKey() {
  // Whole keys from the console's key events: one event, whatever the key,
  // Escape and function keys included, so that nothing of it is left over.
  INPUT_RECORD record;
  DWORD got = 0;
  while (ReadConsoleInputW(console_in, &record, 1, &got)) {
    if (got == 1 && IsKeyPress(record)) break;
  }
}

void platform::EndKeyWait() {
  SetConsoleCtrlHandler(OnPauseEvent, FALSE);
  SetConsoleMode(console_in, mode_before);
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

void DrawProgressLine(std::string_view text) {
  // Erasable before it shows: Ctrl-C may come as soon as it does.
  progress_line.store(!text.empty());
  if (!text.empty() && !handler_installed) {
    handler_installed = SetConsoleCtrlHandler(OnConsoleEvent, TRUE) != 0;
  }
  std::fflush(stderr);
  if (EraseProgressLine()) {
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
  const std::string line = platform::ProgressLineBytes(text);
  WriteStandardError(line.data(), line.size());
}

std::size_t platform::ReadSome(char* data, std::size_t size) {
  // Read in binary mode, so that UTF-16 reaches the decoding whole: in text
  // mode the run-time would end it at any 0x1A byte, half of many a
  // character, and take a CR LF pair out of the middle of two. Ctrl-Z, which
  // ends text input on Windows, typed or in a file, is then found here,
  // except in input that starts as UTF-16 does.
  static enum { kFirst, kText, kUtf16, kEnded } state = kFirst;
  if (state == kEnded) return 0;
  if (state == kFirst) _setmode(0, _O_BINARY);
  const int got = _read(0, data, static_cast<unsigned>(size));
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

std::size_t platform::WriteSome(Stream stream, const char* data,
                                std::size_t size, int& error) {
  _doserrno = 0;
  errno = 0;
  const int put = _write(static_cast<int>(stream), data,
                         static_cast<unsigned>(size));
  if (put < 0) error = WriteError();
  if (put == 0) error = ENOSPC;
  return put > 0 ? static_cast<std::size_t>(put) : 0;
}

void SendStepRecords(std::string_view) {}

}  // namespace wb
