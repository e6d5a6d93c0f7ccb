// The entry and its token reader on arbitrary input, through the decoding
// of standard input, handed out whole and in small chunks, against the
// model.
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "diagnostics.h"
#include "model.h"
#include "streams.h"
#include "table.h"

namespace {

// Hands out its text `chunk` bytes at a time, as a pipe or a terminal does.
class ChunkBuf : public std::streambuf {
 public:
  ChunkBuf(std::string_view text, std::size_t chunk)
      : text_(text), chunk_(chunk) {
    // The get area starts empty, so even the first read goes through underflow and gets no more
    // than one chunk.
    setg(text_.data(), text_.data(), text_.data());
  }

 protected:
  int_type underflow() override {
    char* const end = text_.data() + text_.size();
    if (egptr() == end) return traits_type::eof();
    // Moves the readable end forward but keeps the start, so bytes already handed out stay there
    // for putback. Ten bytes with a chunk of 7 arrive as 7, then 3, then end of file.
    setg(eback(), egptr(),
         egptr() + std::min(chunk_, static_cast<std::size_t>(end - egptr())));
    return traits_type::to_int_type(*gptr());
  }

 private:
  std::string text_;
  std::size_t chunk_;
};

std::size_t Lines(const std::string& text) {
  std::size_t lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace wb;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const model::Entry expected = model::Enter(model::Decode(input), kCapacity);

  // size + 1 is more than the text holds, so one refill hands out all of it; 1 and 7 are odd, so
  // refills can end inside a UTF-16 unit.
  for (std::size_t chunk : {size + 1, std::size_t{1}, std::size_t{7}}) {
    for (std::int32_t i = 0; i <= Tab[0]; ++i) Tab[i] = 0;
    ResetProblems();
    ChunkBuf raw(input, chunk);
    TextInput in(raw);
    std::stringbuf out;
    char* said = nullptr;
    std::size_t said_size = 0;
    std::FILE* messages = open_memstream(&said, &said_size);
    SetMessageStream(messages);
    // Setting the buffer also clears the state flags of std::cin, so an end of input met with one
    // chunk size does not carry over to the next.
    std::streambuf* old_in = std::cin.rdbuf(&in);
    std::streambuf* old_out = std::cout.rdbuf(&out);

    wprowadzanie_liczb();

    std::cin.rdbuf(old_in);
    std::cout.rdbuf(old_out);
    SetMessageStream(nullptr);
    // Closing the memory stream settles the pointer and the size, so the text is copied only
    // afterwards, and then freed here.
    std::fclose(messages);
    const std::string message_text(said, said_size);
    std::free(said);

    model::Check(static_cast<std::size_t>(Tab[0]) == expected.values.size(),
                 "count in slot 0");
    for (std::size_t i = 0; i < expected.values.size(); ++i) {
      model::Check(Tab[i + 1] == expected.values[i], "stored value");
    }
    std::string rest;
    for (int c = in.sbumpc(); c != EOF; c = in.sbumpc()) {
      rest.push_back(static_cast<char>(c));
    }
    model::Check(rest == expected.rest, "input left after the 0");
    model::Check(out.str().empty(), "entry wrote to standard output");
    // One line for each junk token and one more when no 0 came: "5 x 7" should give two.
    const std::size_t messages_expected =
        expected.junk + (expected.ended_by_zero ? 0 : 1);
    model::Check(Lines(message_text) == messages_expected, "message count");
    model::Check(HadProblems() == (messages_expected > 0), "problem flag");
    for (char c : message_text) {
      model::Check(c == '\n' || (c >= 0x20 && c < 0x7f),
                   "a message holds a raw control or non-ASCII byte");
    }
  }
  return 0;
}
