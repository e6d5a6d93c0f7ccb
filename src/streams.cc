/*
 * Carries std::cin and std::cout over the program's own buffers while a StandardStreams lives.
 * Input passes from ReadStandardInput through InputBuffer to TextInput, which settles the encoding
 * on its first read and then hands out bytes as they are or UTF-16 turned into UTF-8. Output
 * gathers in OutputBuffer until it is full or flushed, and the first error stays there.
 * FlushOutput finds that error through installed_output, which the constructor sets and the
 * destructor clears.
 */
#include "streams.h"

#include <algorithm>
#include <cerrno>
#include <iostream>
#include <string_view>

#include "console/console.h"
#include "diagnostics.h"

namespace wb {
namespace {

// The buffer that StandardStreams put in place, to learn why a write failed.
const OutputBuffer* installed_output = nullptr;

constexpr char32_t kReplacement = 0xfffd;

}  // namespace

InputBuffer::int_type InputBuffer::underflow() {
  if (ended_) return traits_type::eof();
  const std::size_t got = ReadStandardInput(block_, sizeof block_);
  if (got == 0) {
    ended_ = true;
    return traits_type::eof();
  }
  setg(block_, block_, block_ + got);
  // Through to_int_type, since a plain char of 0xff could compare equal to eof.
  return traits_type::to_int_type(block_[0]);
}

void TextInput::ReadMark() {
  using Traits = traits_type;
  // Set before anything is read, so that the mark is looked for once and each early return leaves
  // plain bytes.
  encoding_ = Encoding::kBytes;
  const Traits::int_type first = raw_.sgetc();
  if (Traits::eq_int_type(first, Traits::eof())) return;
  // The marks differ in their first byte.
  std::string_view mark;
  Encoding encoding = Encoding::kBytes;
  switch (Traits::to_char_type(first)) {
    case '\xef':
      mark = "\xef\xbb\xbf";
      break;
    case '\xff':
      mark = "\xff\xfe";
      encoding = Encoding::kUtf16Le;
      break;
    case '\xfe':
      mark = "\xfe\xff";
      encoding = Encoding::kUtf16Be;
      break;
    default:
      return;
  }
  // Byte by byte, so that on a terminal a byte that cannot belong to a mark
  // is never waited for.
  std::size_t matched = 0;
  while (matched < mark.size()) {
    const Traits::int_type next = raw_.sgetc();
    if (Traits::eq_int_type(next, Traits::eof()) ||
        Traits::to_char_type(next) != mark[matched]) {
      break;
    }
    raw_.sbumpc();
    ++matched;
  }
  if (matched == mark.size()) {
    encoding_ = encoding;
    return;
  }
  // Only the start of a mark: those bytes are data.
  std::copy_n(mark.data(), matched, block_);
  // For ef bb followed by "a", the two bytes already taken from raw_ are handed out from here, and
  // the "a" comes with the next read.
  setg(block_, block_, block_ + matched);
}

// Appends without a bounds check: block_ is sized for the most one round of decoding can make.
// U+0105, for example, becomes c4 85.
void TextInput::Put(char32_t c, std::size_t& size) {
  char* out = block_ + size;
  if (c < 0x80) {
    *out++ = static_cast<char>(c);
  } else if (c < 0x800) {
    *out++ = static_cast<char>(0xc0 | (c >> 6));
    *out++ = static_cast<char>(0x80 | (c & 0x3f));
  } else if (c < 0x10000) {
    *out++ = static_cast<char>(0xe0 | (c >> 12));
    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3f));
    *out++ = static_cast<char>(0x80 | (c & 0x3f));
  } else {
    *out++ = static_cast<char>(0xf0 | (c >> 18));
    *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3f));
    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3f));
    *out++ = static_cast<char>(0x80 | (c & 0x3f));
  }
  size = static_cast<std::size_t>(out - block_);
}

std::size_t TextInput::DecodeUtf16() {
  std::size_t size = 0;
  // A read may bring half a code unit, or half a surrogate pair: read on
  // until something can be handed out.
  while (size == 0) {
    if (traits_type::eq_int_type(raw_.sgetc(), traits_type::eof())) {
      // The first call at the end turns what is still held into U+FFFD, in input order; later
      // calls return 0.
      if (ended_) return 0;
      ended_ = true;
      if (high_ != 0) Put(kReplacement, size);
      if (has_odd_) Put(kReplacement, size);
      high_ = 0;
      has_odd_ = false;
      return size;
    }
    std::size_t have = 0;
    if (has_odd_) raw_block_[have++] = odd_;
    // No more than raw_ already holds, so a terminal is not waited on, and one place less when a
    // held byte opens the block.
    const std::streamsize wanted = std::clamp<std::streamsize>(
        raw_.in_avail(), 1, static_cast<std::streamsize>(kRawSize - have));
    have += static_cast<std::size_t>(
        raw_.sgetn(reinterpret_cast<char*>(raw_block_ + have), wanted));
    has_odd_ = have % 2 != 0;
    if (has_odd_) odd_ = raw_block_[have - 1];
    const bool little = encoding_ == Encoding::kUtf16Le;
    for (std::size_t i = 0; i + 1 < have; i += 2) {
      const unsigned lo = raw_block_[little ? i : i + 1];
      const unsigned hi = raw_block_[little ? i + 1 : i];
      const auto unit = static_cast<char16_t>(hi << 8 | lo);
      const bool is_high = unit >= 0xd800 && unit < 0xdc00;
      const bool is_low = unit >= 0xdc00 && unit < 0xe000;
      // The pair d83d de00 gives 0x10000 + (0x3d << 10) + 0x200 = 0x1f600.
      if (high_ != 0 && is_low) {
        Put(0x10000 + ((char32_t{high_} - 0xd800) << 10) + (unit - 0xdc00u),
            size);
        high_ = 0;
        continue;
      }
      // The held surrogate had no partner; the current unit is still handled on its own below.
      if (high_ != 0) Put(kReplacement, size);
      high_ = 0;
      if (is_high) {
        high_ = unit;
      } else {
        Put(is_low ? kReplacement : unit, size);
      }
    }
  }
  return size;
}

TextInput::int_type TextInput::underflow() {
  if (encoding_ == Encoding::kUnknown) {
    ReadMark();
    // ReadMark may have left the start of a broken mark to hand out; reading on would overwrite
    // it.
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  }
  std::size_t size = 0;
  if (encoding_ == Encoding::kBytes) {
    if (traits_type::eq_int_type(raw_.sgetc(), traits_type::eof())) {
      return traits_type::eof();
    }
    const std::streamsize wanted = std::clamp<std::streamsize>(
        raw_.in_avail(), 1, static_cast<std::streamsize>(sizeof block_));
    size = static_cast<std::size_t>(raw_.sgetn(block_, wanted));
  } else {
    size = DecodeUtf16();
  }
  if (size == 0) return traits_type::eof();
  setg(block_, block_, block_ + size);
  return traits_type::to_int_type(block_[0]);
}

OutputBuffer::OutputBuffer() { setp(block_, block_ + sizeof block_); }

bool OutputBuffer::Drain() {
  if (error_ == 0 && pptr() > pbase()) {
    error_ = WriteStandardOutput(pbase(),
                                 static_cast<std::size_t>(pptr() - pbase()));
  }
  // Emptied even after an error, so bytes that could not be written are dropped and not tried
  // again.
  setp(block_, block_ + sizeof block_);
  return error_ == 0;
}

OutputBuffer::int_type OutputBuffer::overflow(int_type c) {
  if (!Drain()) return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    // There is room, as Drain has just emptied the block.
    pbump(1);
  }
  return traits_type::not_eof(c);
}

int OutputBuffer::sync() { return Drain() ? 0 : -1; }

// The buffers are declared before the old pointers, so they are built by the time the streams are
// pointed at them.
StandardStreams::StandardStreams()
    : old_in_(std::cin.rdbuf(&text_)), old_out_(std::cout.rdbuf(&out_)) {
  installed_output = &out_;
}

StandardStreams::~StandardStreams() {
  // Flushed while out_ is still in place; the old buffers must return before the members die,
  // since std::cin and std::cout outlive them.
  std::cout.flush();
  std::cin.rdbuf(old_in_);
  std::cout.rdbuf(old_out_);
  installed_output = nullptr;
}

bool FlushOutput() {
  if (std::cout.flush()) return true;
  const int error = installed_output ? installed_output->error() : 0;
  // EIO stands in when the stream failed but no errno value was kept.
  Report("blad zapisu: " + WriteErrorReason(error != 0 ? error : EIO));
  return false;
}

}  // namespace wb
