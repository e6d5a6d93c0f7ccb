// Finds a number by binary search: the user types integers ended by a 0,
// the program lists them, sorts them, lists them again, asks for one number
// and says where in the sorted order it stands; then it waits for a key.
#include <iostream>

#include "console.h"
#include "dialogue.h"
#include "options.h"
#include "steps.h"
#include "streams.h"

int main(int argc, char** argv) {
  wb::StandardStreams streams;
  if (const auto status = wb::RunOption(argc, argv)) return *status;
  wb::ShowSteps(wb::StepsAsked(argc, argv));
  const int status = wb::RunDialogue();
  // After a write error nobody sees the prompt, so nobody is asked for a key.
  if (!std::cout) return status;
  if (!wb::Pause()) return 1;
  return status;
}
