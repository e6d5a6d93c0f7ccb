#include "console/host.h"

#include <algorithm>

namespace wb::host_words {

std::string PageModule() {
  std::string js =
      "// What the page shares with the program: the Host of\n"
      "// src/console/console-web.cc, as 32-bit words from its start. Made by\n"
      "// the step_schema tool from src/console/host.h, which the asserts of\n"
      "// console-web.cc hold Host to; do not edit: `cmake --build build\n"
      "// --target step-schema` writes it anew.\n"
      "export const Field = Object.freeze({\n";
  // The comments in a column after the longest entry.
  std::size_t widest = 0;
  for (const Field& field : kFields) {
    widest =
        std::max(widest, field.key.size() + std::to_string(field.word).size());
  }
  for (const Field& field : kFields) {
    const std::string word = std::to_string(field.word);
    js.append("  ").append(field.key).append(": ").append(word).append(",");
    js.append(widest - field.key.size() - word.size() + 2, ' ');
    js.append("// ").append(field.meaning).append("\n");
  }
  js.append("});\nexport const kFields = ");
  js.append(std::to_string(std::size_t{kWords}));
  js.append(
      ";\n// The input ring's offset in bytes: it follows the fields.\n"
      "export const kRing = ");
  js.append(std::to_string(kRing)).append(";\n");
  return js;
}

}  // namespace wb::host_words
