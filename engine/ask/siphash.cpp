/*
 * Hashes a byte stream eight bytes at a time: bytes gather in a tail word, a full word is mixed
 * into the state, and finishing mixes in the remainder with the length. How the stream is split
 * between writes does not change the result.
 */
#include "engine/ask/siphash.h"

namespace ov::ask {
namespace {

// Valid for b from 1 to 63; a shift by 64 would be undefined.
constexpr std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

void sip_round(std::uint64_t v[4]) {
  v[0] += v[1];
  v[1] = rotl(v[1], 13);
  v[1] ^= v[0];
  v[0] = rotl(v[0], 32);
  v[2] += v[3];
  v[3] = rotl(v[3], 16);
  v[3] ^= v[2];
  v[0] += v[3];
  v[3] = rotl(v[3], 21);
  v[3] ^= v[0];
  v[2] += v[1];
  v[1] = rotl(v[1], 17);
  v[1] ^= v[2];
  v[2] = rotl(v[2], 32);
}

void rounds(std::uint64_t v[4], int n) {
  for (int i = 0; i < n; ++i) sip_round(v);
}

}  // namespace

SipHasher::SipHasher(int compression_rounds, int final_rounds, std::uint64_t k0, std::uint64_t k1)
    : c_rounds_(compression_rounds),
      d_rounds_(final_rounds),
      v_{k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f6dULL, k0 ^ 0x6c7967656e657261ULL,
         k1 ^ 0x7465646279746573ULL} {}

void SipHasher::absorb(std::uint64_t word) {
  v_[3] ^= word;
  rounds(v_, c_rounds_);
  v_[0] ^= word;
}

void SipHasher::write(std::string_view bytes) {
  for (char ch : bytes) {
    const unsigned shift = 8u * static_cast<unsigned>(length_ % 8);
    // Going through unsigned char keeps a byte above 0x7F from sign-extending over the higher
    // bytes of the tail.
    tail_ |= static_cast<std::uint64_t>(static_cast<unsigned char>(ch)) << shift;
    ++length_;
    if (length_ % 8 == 0) {
      absorb(tail_);
      tail_ = 0;
    }
  }
}

void SipHasher::write_text(std::string_view text) {
  write(text);
  // The end byte keeps "ab", "c" apart from "a", "bc".
  write(std::string_view("\xFF", 1));
}

void SipHasher::write_count(std::uint64_t count) {
  char bytes[8];
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<char>((count >> (8 * i)) & 0xFF);
  write(std::string_view(bytes, 8));
}

std::uint64_t SipHasher::finish() const {
  // Finishing works on a copy, so more bytes can be written afterwards.
  SipHasher s = *this;
  // The tail holds at most seven bytes, which leaves the top byte free for the length modulo 256.
  // After 10 bytes it holds two bytes, and the top byte is 10.
  s.absorb(s.tail_ | (s.length_ << 56));
  s.v_[2] ^= 0xFF;
  rounds(s.v_, s.d_rounds_);
  return s.v_[0] ^ s.v_[1] ^ s.v_[2] ^ s.v_[3];
}

}  // namespace ov::ask
