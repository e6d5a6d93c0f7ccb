// The program's one dialogue on the standard streams, and the closing pause.
#ifndef WB_DIALOGUE_H_
#define WB_DIALOGUE_H_

namespace wb {

// Announces the program, takes the numbers, lists them, sorts them, lists
// them again, asks for one number and says where it stands in the sorted
// order or that it is absent. Returns the exit status: 0 when the answer
// was written and every token was used as typed, 1 otherwise. Stops at the
// first write error, which it reports. With a step listener
// (steps/steps.h), the sort's steps come after the first listing and the
// search's after the sought number, each on lines of their own.
int RunDialogue();

// The closing pause. When standard input is a console or terminal: writes
// kPausePrompt (console/console.h) to standard output, waits for one key
// and ends the line. Otherwise nobody can press a key, so it returns at
// once and writes nothing. Returns false when the prompt could not be
// written, which it reports; it then does not wait.
bool Pause();

}  // namespace wb

#endif  // WB_DIALOGUE_H_
