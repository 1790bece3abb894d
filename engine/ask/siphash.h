// SipHash with the number of compression and finalisation rounds as
// parameters (SipHash-c-d), fed as one stream of bytes. Package fingerprints
// use SipHash-1-3 with both keys 0.
#pragma once

#include <cstdint>
#include <string_view>

namespace ov::ask {

class SipHasher {
 public:
  SipHasher(int compression_rounds, int final_rounds, std::uint64_t k0, std::uint64_t k1);

  void write(std::string_view bytes);
  // A text as its bytes followed by the byte 0xFF.
  void write_text(std::string_view text);
  // A count as 8 bytes, little-endian.
  void write_count(std::uint64_t count);
  // The 64-bit result of everything written so far.
  std::uint64_t finish() const;

 private:
  void absorb(std::uint64_t word);

  int c_rounds_;
  int d_rounds_;
  std::uint64_t v_[4];
  std::uint64_t tail_ = 0;      // bytes not yet forming a full word
  std::uint64_t length_ = 0;    // bytes written
};

}  // namespace ov::ask
