// Writes what the page's contracts with the program are made from, on
// standard output: from the step records' shape, the page's module
// (`step_schema js`) or a Markdown file with its table put between the
// lines "<!-- step records -->" and "<!-- /step records -->"
// (`step_schema doc FILE`); from the words the page shares with the
// program, web/site/host.js (`step_schema host`).
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "console/host.h"
#include "steps/schema.h"

namespace {

constexpr std::string_view kBegin = "<!-- step records -->\n";
constexpr std::string_view kEnd = "<!-- /step records -->\n";

int Fail(std::string_view why) {
  std::cerr << "step_schema: " << why << "\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view what = argc > 1 ? argv[1] : "";
  if (what == "js" && argc == 2) {
    std::cout << wb::schema::PageModule();
    return std::cout.flush() ? 0 : 1;
  }
  if (what == "host" && argc == 2) {
    std::cout << wb::host_words::PageModule();
    return std::cout.flush() ? 0 : 1;
  }
  if (what != "doc" || argc != 3)
    return Fail("uzycie: step_schema js | host | doc PLIK");
  std::ifstream in(argv[2], std::ios::binary);
  std::ostringstream whole;
  whole << in.rdbuf();
  if (!in) return Fail("nie mozna czytac pliku");
  const std::string text = whole.str();
  const std::size_t begin = text.find(kBegin);
  const std::size_t end = text.find(kEnd);
  if (begin == std::string::npos || end == std::string::npos || end < begin) {
    return Fail("w pliku brak znacznikow tabeli");
  }
  std::cout << text.substr(0, begin + kBegin.size()) << wb::schema::DocTable()
            << text.substr(end);
  return std::cout.flush() ? 0 : 1;
}
