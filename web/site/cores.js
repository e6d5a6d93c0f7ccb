// The page's words for what the program sorts on: the browser's threads
// said as the processor's cores, which a student knows. A thread a core
// is how the program takes them (threads-web.cc).

export function sortsOn(cores) {
  return cores > 1 ? `Program sortuje na ${cores} rdzeniach procesora naraz.`
                   : 'Program sortuje na jednym rdzeniu procesora.';
}

// After why the program cannot take more than one.
export const kOneCore = 'program liczy na jednym rdzeniu procesora: wolniej, ale z tym samym wynikiem.';
