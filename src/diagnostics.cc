/*
 * Builds each message as one line and sends it to the stream set by SetMessageStream, or through
 * WriteStandardError when none is set. Report also raises a flag that stays up until
 * ResetProblems, and RunDialogue turns it into exit status 1. WriteErrorReason and Quote only
 * build text and touch neither.
 */
#include "diagnostics.h"

#include <cerrno>
#include <cstdio>
#include <iostream>

#include "console/console.h"

namespace wb {
namespace {

bool had_problems = false;
std::FILE* messages = nullptr;  // standard error

}  // namespace

void Report(std::string_view text) {
  // Set before the write, so the run counts as failed even if the message is lost.
  had_problems = true;
  std::cout.flush();
  std::string line;
  line.reserve(kProgramName.size() + text.size() + 3);
  line.append(kProgramName).append(": ").append(text).push_back('\n');
  // One write per message, so lines from two sources never interleave; to
  // standard error through the platform, which waits where the descriptor
  // was left non-blocking instead of dropping the message.
  if (messages != nullptr) {
    std::fwrite(line.data(), 1, line.size(), messages);
    std::fflush(messages);
  } else {
    WriteStandardError(line.data(), line.size());
  }
}

void SetMessageStream(std::FILE* stream) { messages = stream; }

std::string WriteErrorReason(int error) {
  switch (error) {
    case ENOSPC:
      return "brak miejsca na urzadzeniu";
    case EPIPE:
      return "odbiorca zamknal potok";
    case EBADF:
      return "wyjscie jest zamkniete";
    case EIO:
      return "blad wejscia-wyjscia";
    case EFBIG:
      return "plik jest za duzy";
    case EACCES:
    case EPERM:
      return "brak uprawnien";
#if defined(EDQUOT)
    case EDQUOT:
      return "przekroczony przydzial dysku";
#endif
    default:
      return "blad systemowy nr " + std::to_string(error);
  }
}

bool HadProblems() { return had_problems; }

void ResetProblems() { had_problems = false; }

std::string Quote(std::string_view bytes, bool cut) {
  std::string out;
  out.reserve(bytes.size() + 8);
  out.push_back('\'');
  for (char ch : bytes) {
    // Where char is signed, a byte such as 0xe9 is negative and would fail the range test and
    // digit arithmetic below.
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\\' || c == '\'') {
      out.push_back('\\');
      out.push_back(ch);
    } else if (c < 0x20 || c > 0x7e) {
      out.push_back('\\');
      // Three octal digits from 2, 3 and 3 bits: 0x1b gives \033, 0xff gives \377. The fixed width
      // keeps a following digit out of the escape.
      out.push_back(static_cast<char>('0' + (c >> 6)));
      out.push_back(static_cast<char>('0' + ((c >> 3) & 7)));
      out.push_back(static_cast<char>('0' + (c & 7)));
    } else {
      out.push_back(ch);
    }
  }
  if (cut) out.append("...");
  out.push_back('\'');
  return out;
}

}  // namespace wb
