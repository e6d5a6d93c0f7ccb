// What this browser can give the program, found by trying each feature:
// the engines differ (one reports cross-origin isolation and still has no
// SharedArrayBuffer), and a name says nothing of its settings.

// The smallest module with a SIMD128 instruction (i8x16.splat, popcnt):
// every build of the program needs SIMD128.
const kSimdModule = new Uint8Array([
  0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 10, 1,
  8, 0, 65, 0, 253, 15, 253, 98, 11]);

// Whether the program can run here at all: null if so, else why not, in
// words for the page.
export function missingForProgram(scope = globalThis) {
  if (typeof scope.WebAssembly !== 'object') {
    return 'ta przeglądarka nie obsługuje WebAssembly';
  }
  try {
    if (!scope.WebAssembly.validate(kSimdModule)) {
      return 'ta przeglądarka nie obsługuje instrukcji wektorowych WebAssembly (SIMD128)';
    }
  } catch {
    return 'ta przeglądarka nie obsługuje instrukcji wektorowych WebAssembly (SIMD128)';
  }
  if (typeof scope.Worker !== 'function') {
    return 'ta przeglądarka nie obsługuje wątków roboczych (Web Worker)';
  }
  return null;
}

// Whether the threaded build can run: null if so, else why not, in words
// for the page. Threads need the page isolated, SharedArrayBuffer, a
// shared WebAssembly memory and Atomics; each is tried, not assumed from
// another.
export function missingForThreads(scope = globalThis) {
  if (scope.location?.protocol === 'file:') return 'strona otwarta z pliku';
  if (scope.crossOriginIsolated !== true) {
    return 'strona nie jest izolowana (brak nagłówków Cross-Origin-Opener-Policy ' +
           'i Cross-Origin-Embedder-Policy)';
  }
  if (typeof scope.SharedArrayBuffer !== 'function') {
    return 'przeglądarka nie udostępnia pamięci współdzielonej (SharedArrayBuffer)';
  }
  if (typeof scope.Atomics !== 'object' || typeof scope.Atomics.wait !== 'function' ||
      typeof scope.Atomics.notify !== 'function') {
    return 'przeglądarka nie udostępnia operacji Atomics';
  }
  try {
    const memory = new scope.WebAssembly.Memory({ initial: 1, maximum: 1, shared: true });
    if (!(memory.buffer instanceof scope.SharedArrayBuffer)) throw new Error();
  } catch {
    return 'przeglądarka nie tworzy współdzielonej pamięci WebAssembly';
  }
  return null;
}
