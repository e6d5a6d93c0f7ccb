#include "streams.h"

#include <cerrno>
#include <iostream>

#include "console.h"
#include "diagnostics.h"

namespace wb {
namespace {

// The buffer that StandardStreams put in place, to learn why a write failed.
const OutputBuffer* installed_output = nullptr;

}  // namespace

InputBuffer::int_type InputBuffer::underflow() {
  if (ended_) return traits_type::eof();
  const std::size_t got = ReadStandardInput(block_, sizeof block_);
  if (got == 0) {
    ended_ = true;
    return traits_type::eof();
  }
  setg(block_, block_, block_ + got);
  return traits_type::to_int_type(block_[0]);
}

OutputBuffer::OutputBuffer() { setp(block_, block_ + sizeof block_); }

bool OutputBuffer::Drain() {
  if (error_ == 0 && pptr() > pbase()) {
    error_ = WriteStandardOutput(pbase(),
                                 static_cast<std::size_t>(pptr() - pbase()));
  }
  setp(block_, block_ + sizeof block_);
  return error_ == 0;
}

OutputBuffer::int_type OutputBuffer::overflow(int_type c) {
  if (!Drain()) return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

int OutputBuffer::sync() { return Drain() ? 0 : -1; }

StandardStreams::StandardStreams()
    : old_in_(std::cin.rdbuf(&in_)), old_out_(std::cout.rdbuf(&out_)) {
  installed_output = &out_;
}

StandardStreams::~StandardStreams() {
  std::cout.flush();
  std::cin.rdbuf(old_in_);
  std::cout.rdbuf(old_out_);
  installed_output = nullptr;
}

bool FlushOutput() {
  if (std::cout.flush()) return true;
  const int error = installed_output ? installed_output->error() : 0;
  Report("blad zapisu: " + WriteErrorReason(error != 0 ? error : EIO));
  return false;
}

}  // namespace wb
