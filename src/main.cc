// Finds a number by binary search: the user types integers ended by a 0,
// the program lists them, sorts them, lists them again, asks for one number
// and says where in the sorted order it stands; then it waits for a key.
#include <iostream>

#include "console/console.h"
#include "dialogue.h"
#include "options.h"
#include "steps/steps.h"
#include "streams.h"

int main(int argc, char** argv) {
  wb::StandardStreams streams;
  if (const auto status = wb::RunOption(argc, argv)) return *status;
  // The steps on the console, and as records for the page where there is
  // one (console/console.h).
  wb::ConsoleSteps console(std::cout);
  wb::JsonSteps records(wb::SendStepRecords);
  wb::StepTee steps(console, records);
  if (wb::StepsAsked(argc, argv)) wb::SetStepListener(&steps);
  const int status = wb::RunDialogue();
  wb::SetStepListener(nullptr);
  // After a write error nobody sees the prompt, so nobody is asked for a key.
  if (!std::cout) return status;
  if (!wb::Pause()) return 1;
  return status;
}
