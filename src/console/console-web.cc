// The platform layer as WebAssembly: in a browser page (web/), whose
// terminal keeps the line discipline, or under Node with standard streams
// that are files or pipes.
//
// With threads (the page is cross-origin isolated) the program runs on a
// Web Worker and waits for input on shared memory; without them it runs on
// one thread and awaits the page's input as a promise.
#include <emscripten.h>
#include <unistd.h>
#if defined(__EMSCRIPTEN_PTHREADS__)
#include <emscripten/threading.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/host.h"
#include "console/platform.h"

namespace wb {
namespace {

// What the page shares with the program, its words as host.h names
// them (web/site/host.js is made from there); the asserts below hold this
// struct to that.
// The page writes input into `ring`, moves `written` on and bumps `signal`,
// which it also bumps for every other event; the program moves `taken` on as
// it reads. Counts only grow, modulo 2^32.
struct Host {
  std::atomic<std::uint32_t> signal{0};
  std::atomic<std::uint32_t> written{0};
  std::atomic<std::uint32_t> taken{0};
  std::atomic<std::uint32_t> ended{0};    // Ctrl-D or the end of a file
  std::atomic<std::uint32_t> pausing{0};  // keys go to the pause, unechoed
  std::atomic<std::uint32_t> keys{0};     // keys pressed while pausing
  std::atomic<std::uint32_t> columns{0};  // the terminal's width
  // Set before the program starts; 0 under Node.
  std::uint32_t input_is_terminal = 0;
  std::uint32_t errors_on_terminal = 0;
  const std::uint32_t ring_size = 1 << 20;  // a power of 2
  char ring[1 << 20];
};
static_assert(sizeof(std::atomic<std::uint32_t>) == 4);
namespace words = host_words;
static_assert(offsetof(Host, signal) == 4 * words::kSignal);
static_assert(offsetof(Host, written) == 4 * words::kWritten);
static_assert(offsetof(Host, taken) == 4 * words::kTaken);
static_assert(offsetof(Host, ended) == 4 * words::kEnded);
static_assert(offsetof(Host, pausing) == 4 * words::kPausing);
static_assert(offsetof(Host, keys) == 4 * words::kKeys);
static_assert(offsetof(Host, columns) == 4 * words::kColumns);
static_assert(offsetof(Host, input_is_terminal) == 4 * words::kInputIsTerminal);
static_assert(offsetof(Host, errors_on_terminal) ==
              4 * words::kErrorsOnTerminal);
static_assert(offsetof(Host, ring_size) == 4 * words::kRingSize);
static_assert(offsetof(Host, ring) == words::kRing);

Host host;

#if defined(__EMSCRIPTEN_PTHREADS__)
// The program's thread is a worker, where Atomics.wait blocks as it should.
void AwaitSignal(std::uint32_t seen) {
  emscripten_futex_wait(&host.signal, seen, INFINITY);
}
#endif

// clang-format off
EM_JS(int, InNode, (), { return ENVIRONMENT_IS_NODE ? 1 : 0; });

// Node's own blocking read: -1 for an error, which ends the input.
EM_JS(int, ReadNode, (char* data, int size), {
  var fs = require("fs");
  for (;;) {
    try {
      return fs.readSync(0, HEAPU8.subarray(data, data + size), 0, size, null);
    } catch (e) {
      if (e.code == "EOF") return 0;
      if (e.code != "EAGAIN") return -1;
      Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, 5);
    }
  }
});

#if !defined(__EMSCRIPTEN_PTHREADS__)
// Without threads the page hands input over as a promise.
EM_ASYNC_JS(int, ReadPage, (char* data, int size), {
  var bytes = await Module["wbRead"](size);
  HEAPU8.set(bytes, data);
  return bytes.length;
});

EM_ASYNC_JS(void, AwaitPageKey, (), { await Module["wbKey"](); });
#endif
// clang-format on

// Node's error codes for a failed write, as the program's errno values;
// any other is EIO.
struct WriteError {
  const char* code;
  int error;
};
constexpr WriteError kWriteErrors[] = {
    {"ENOSPC", ENOSPC}, {"EPIPE", EPIPE},   {"EBADF", EBADF}, {"EIO", EIO},
    {"EFBIG", EFBIG},   {"EACCES", EACCES}, {"EPERM", EPERM}};

// clang-format off
// The worker's hook, where there is one (not under Node).
EM_JS(void, SendStepRecordsHere, (const char* data, int size), {
  // A copy: the decoder refuses shared memory.
  if (Module["wbSteps"]) {
    Module["wbSteps"](new TextDecoder().decode(HEAPU8.slice(data, data + size)));
  }
});

// On the main thread, which has the page's terminal (or Node's streams).
// Returns 0, or 1 with Node's error code in `code` (16 bytes: cut to 15).
EM_JS(int, WriteOutHere, (const char* data, int size, char* code), {
  var bytes = HEAPU8.subarray(data, data + size);
  if (Module["wbWrite"]) {
    Module["wbWrite"](bytes.slice());
    return 0;
  }
  var fs = require("fs");
  var done = 0;
  while (done < size) {
    try {
      done += fs.writeSync(1, bytes, done, size - done);
    } catch (e) {
      if (e.code == "EAGAIN") continue;
      var name = String(e.code || "").slice(0, 15);
      for (var i = 0; i < name.length; ++i) HEAPU8[code + i] = name.charCodeAt(i) & 0x7f;
      HEAPU8[code + name.length] = 0;
      return 1;
    }
  }
  return 0;
});
// clang-format on

int WriteOut(const char* data, std::size_t size) {
  char code[16] = {};
#if defined(__EMSCRIPTEN_PTHREADS__)
  const int failed = emscripten_sync_run_in_main_runtime_thread(
      EM_FUNC_SIG_IIII, WriteOutHere, data, static_cast<int>(size), code);
#else
  const int failed = WriteOutHere(data, static_cast<int>(size), code);
#endif
  if (failed == 0) return 0;
  for (const WriteError& known : kWriteErrors) {
    if (std::strcmp(code, known.code) == 0) return known.error;
  }
  return EIO;
}

}  // namespace

// For web/site/program-worker.js: where the shared fields are.
extern "C" EMSCRIPTEN_KEEPALIVE void* wb_web_host() { return &host; }

bool platform::StartKeyWait() { return host.input_is_terminal != 0; }

void platform::WaitForKey() {
#if defined(__EMSCRIPTEN_PTHREADS__)
  // Keys typed before the prompt do not count, as a terminal flushes them.
  host.taken.store(host.written.load(std::memory_order_acquire),
                   std::memory_order_release);
  const std::uint32_t before = host.keys.load(std::memory_order_acquire);
  host.pausing.store(1, std::memory_order_release);
  for (;;) {
    const std::uint32_t seen = host.signal.load(std::memory_order_acquire);
    if (host.keys.load(std::memory_order_acquire) != before) break;
    AwaitSignal(seen);
  }
  host.pausing.store(0, std::memory_order_release);
#else
  AwaitPageKey();
#endif
}

void platform::EndKeyWait() {}

bool StderrIsTerminal() { return host.errors_on_terminal != 0; }

std::size_t StderrColumns() {
  return host.errors_on_terminal != 0 ? host.columns.load() : 0;
}

// Nothing ends the program from outside while a line stands: closing the
// page ends the terminal with it. The page shows the text beside its
// terminal too, from the carriage return on (web/site/progress.js).
void DrawProgressLine(std::string_view text) {
  std::string line("\r\033[K");
  line.append(text);
  WriteStandardError(line.data(), line.size());
}

std::size_t platform::ReadSome(char* data, std::size_t size) {
  const int most = static_cast<int>(size);
  if (InNode()) {
    const int got = ReadNode(data, most);
    return got > 0 ? static_cast<std::size_t>(got) : 0;
  }
#if defined(__EMSCRIPTEN_PTHREADS__)
  for (;;) {
    const std::uint32_t seen = host.signal.load(std::memory_order_acquire);
    const std::uint32_t taken = host.taken.load(std::memory_order_relaxed);
    const std::uint32_t written = host.written.load(std::memory_order_acquire);
    if (written != taken) {
      const std::size_t at = taken % sizeof host.ring;
      const std::size_t got =
          std::min({size, std::size_t{written - taken}, sizeof host.ring - at});
      std::memcpy(data, host.ring + at, got);
      host.taken.store(taken + static_cast<std::uint32_t>(got),
                       std::memory_order_release);
      return got;
    }
    if (host.ended.load(std::memory_order_acquire) != 0) return 0;
    AwaitSignal(seen);
  }
#else
  const int got = ReadPage(data, most);
  return got > 0 ? static_cast<std::size_t>(got) : 0;
#endif
}

std::size_t platform::WriteSome(Stream stream, const char* data,
                                std::size_t size, int& error) {
  if (stream == Stream::kOutput) {
    // In pieces the page can copy at once.
    const std::size_t now = std::min<std::size_t>(size, 1 << 20);
    error = WriteOut(data, now);
    return error == 0 ? now : 0;
  }
  // Through the C library's standard error, which cmake/web-pre.js hands
  // to the page byte by byte, or Node's.
  const ssize_t done = write(STDERR_FILENO, data, size);
  if (done >= 0) return static_cast<std::size_t>(done);
  if (errno != EINTR && errno != EAGAIN) error = errno;
  return 0;
}

void SendStepRecords(std::string_view jsonl) {
#if defined(__EMSCRIPTEN_PTHREADS__)
  emscripten_sync_run_in_main_runtime_thread(
      EM_FUNC_SIG_VII, SendStepRecordsHere, jsonl.data(),
      static_cast<int>(jsonl.size()));
#else
  SendStepRecordsHere(jsonl.data(), static_cast<int>(jsonl.size()));
#endif
}

}  // namespace wb
