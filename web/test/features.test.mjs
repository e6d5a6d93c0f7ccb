// What the page takes a browser to have: each feature tried, so that an
// engine that reports isolation without SharedArrayBuffer (WebKitGTK) runs
// on one thread, and one without SIMD128 is told so.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { missingForProgram, missingForThreads } from '../site/features.js';

// A browser's globals as Node has them, isolated, served over http.
const browser = (changes = {}) => ({
  crossOriginIsolated: true, location: { protocol: 'http:' }, WebAssembly,
  SharedArrayBuffer, Atomics, Worker: function Worker() {}, ...changes,
});

test('threads only where isolation, shared buffers, Atomics and shared memory all are', () => {
  const cases = [
    // name, the browser, what the page says is missing (null: nothing)
    ['all of them', browser(), null],
    ['not isolated', browser({ crossOriginIsolated: false }), /nie jest izolowana/],
    // An engine older than the flag tells nothing: not isolated.
    ['no isolation flag', browser({ crossOriginIsolated: undefined }), /nie jest izolowana/],
    ['opened from disk', browser({ location: { protocol: 'file:' } }), /z pliku/],
    ['isolated without SharedArrayBuffer', browser({ SharedArrayBuffer: undefined }),
     /SharedArrayBuffer/],
    ['without Atomics.wait', browser({ Atomics: { notify() {} } }), /Atomics/],
    ['a shared memory refused', browser({
      WebAssembly: { ...WebAssembly, Memory: function Memory() { throw new RangeError(); } },
    }), /współdzielonej pamięci WebAssembly/],
    ['a memory that is not shared', browser({
      WebAssembly: { ...WebAssembly, Memory: function Memory() { return { buffer: new ArrayBuffer(8) }; } },
    }), /współdzielonej pamięci WebAssembly/],
  ];
  for (const [name, scope, expected] of cases) {
    const said = missingForThreads(scope);
    if (expected === null) assert.equal(said, null, name);
    else assert.match(said ?? '', expected, name);
  }
});

test('the program needs WebAssembly with SIMD128 and workers', () => {
  const cases = [
    ['all of them', browser(), null],
    ['no WebAssembly', browser({ WebAssembly: undefined }), /WebAssembly$/],
    ['no SIMD128', browser({ WebAssembly: { ...WebAssembly, validate: () => false } }), /SIMD128/],
    ['a validate that throws', browser({
      WebAssembly: { ...WebAssembly, validate: () => { throw new TypeError(); } },
    }), /SIMD128/],
    ['no workers', browser({ Worker: undefined }), /Web Worker/],
  ];
  for (const [name, scope, expected] of cases) {
    const said = missingForProgram(scope);
    if (expected === null) assert.equal(said, null, name);
    else assert.match(said ?? '', expected, name);
  }
});
