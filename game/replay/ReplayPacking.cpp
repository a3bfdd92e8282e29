// The sections' packing (a small copy-or-literal coder that suits the frames' repeating
// patterns) and the file's checksum.
#include <algorithm>
#include <array>
#include <vector>

#include "game/replay/ReplayBytes.h"
#include "game/replay/ReplayFile.h"

namespace game::replay {

using bytes::Reader;
using bytes::Writer;

// A byte below 0x80 is a run of that many plus one bytes as they are; from 0x80 on, a copy of
// (byte - 0x80 + 3) bytes from a varint distance (+ 1) back in what is unpacked so far. An
// autopilot's fingers come down and lift in the same few patterns, which copy in three bytes.
std::string pack(const std::string& in) {
  // The longest copy is 130 bytes, because its tag byte holds length - 3 in seven bits: 3 gives
  // 0x80, 130 gives 0xFF.
  constexpr std::size_t kMinMatch = 3, kMaxMatch = 0x7F + kMinMatch, kWindow = 1u << 20;
  constexpr int kHashBits = 15, kTries = 48;
  Writer w;
  w.varint(in.size());
  const std::size_t n = in.size();
  // Chains of earlier positions with the same hash: head holds the newest, prev[i] the one before
  // i, and -1 ends a chain.
  std::vector<std::int32_t> head(std::size_t(1) << kHashBits, -1), prev(n, -1);
  auto hash = [&](std::size_t i) {
    // The casts to unsigned bytes matter: where char is signed, a byte from 0x80 up would
    // otherwise set the higher bits too.
    const std::uint32_t v = std::uint8_t(in[i]) | std::uint32_t(std::uint8_t(in[i + 1])) << 8 |
                            std::uint32_t(std::uint8_t(in[i + 2])) << 16;
    return (v * 2654435761u) >> (32 - kHashBits);
  };
  auto insert = [&](std::size_t i) {
    if (i + kMinMatch > n) return;
    const std::uint32_t h = hash(i);
    prev[i] = head[h];
    head[h] = std::int32_t(i);
  };
  std::size_t literal = 0;
  // Writes the bytes no copy has covered yet, in runs of at most 128: 300 waiting bytes become
  // runs of 128, 128 and 44, tagged 127, 127 and 43.
  auto literals = [&](std::size_t upTo) {
    while (literal < upTo) {
      const std::size_t k = std::min<std::size_t>(128, upTo - literal);
      w.u8(std::uint8_t(k - 1));
      w.out.append(in, literal, k);
      literal += k;
    }
  };
  std::size_t i = 0;
  while (i + kMinMatch <= n) {
    std::size_t best = 0, bestAt = 0;
    int tries = kTries;
    // The chain runs from near to far, so the first position outside the window ends the search.
    // The limit on tries bounds the time on data that repeats one pattern.
    for (std::int32_t c = head[hash(i)]; c >= 0 && tries-- > 0 && i - std::size_t(c) <= kWindow;
         c = prev[std::size_t(c)]) {
      std::size_t len = 0;
      const std::size_t most = std::min(kMaxMatch, n - i);
      while (len < most && in[std::size_t(c) + len] == in[i + len]) ++len;
      // Strictly longer, so among equal matches the nearest wins and its distance is the smallest
      // to code.
      if (len > best) {
        best = len;
        bestAt = std::size_t(c);
        if (len == most) break;
      }
    }
    if (best < kMinMatch) {
      insert(i++);
      continue;
    }
    literals(i);
    w.u8(std::uint8_t(0x80 + best - kMinMatch));
    w.varint(i - bestAt - 1);
    // Positions inside the copy are entered as well, so a later match can start in the middle of
    // it.
    for (std::size_t k = 0; k < best; ++k) insert(i + k);
    i += best;
    literal = i;
  }
  literals(n);
  return w.out;
}

bool unpack(const std::string& s, std::size_t begin, std::size_t end, std::size_t limit, std::string& out,
            std::string& error) {
  Reader r(s, begin, end);
  const std::uint64_t n = r.varint();
  // The claimed size is checked before the reserve, so a damaged length cannot ask for more than
  // the limit.
  if (!r.ok() || n > limit) {
    error = "unpack to more than the limit of " + std::to_string(limit) + " bytes";
    return false;
  }
  out.clear();
  out.reserve(std::size_t(n));
  while (out.size() < n) {
    const std::uint8_t t = r.u8();
    if (!r.ok()) break;
    if (t < 0x80) {
      const std::size_t k = std::size_t(t) + 1;
      if (k > r.left() || out.size() + k > n) {
        error = "overrun their length";
        return false;
      }
      for (std::size_t j = 0; j < k; ++j) out.push_back(char(r.u8()));
      continue;
    }
    const std::size_t len = std::size_t(t - 0x80) + 3;
    // The largest varint plus one wraps to 0, which the test for back == 0 catches.
    const std::uint64_t back = r.varint() + 1;
    if (!r.ok() || back == 0 || back > out.size() || out.size() + len > n) {
      error = "copy from before their start";
      return false;
    }
    const std::size_t from = out.size() - std::size_t(back);
    // Goes byte by byte because a copy may overlap its own output: "aaaaaa" packs as one literal
    // "a", then tag 0x82 with distance 0, which repeats that byte five times.
    for (std::size_t j = 0; j < len; ++j) out.push_back(out[from + j]);
  }
  if (out.size() != n) {
    error = "end early";
    return false;
  }
  if (!r.done()) {
    error = "have bytes after their end";
    return false;
  }
  return true;
}

// The common reflected CRC-32, one table lookup a byte. Each table entry is the remainder of its
// index after eight shifts; entry 128, for example, is the polynomial itself. Empty input gives 0.
std::uint32_t crc32(const void* data, std::size_t size) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xFFFFFFFFu;
  const auto* p = static_cast<const std::uint8_t*>(data);
  for (std::size_t i = 0; i < size; ++i) c = table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

}  // namespace game::replay
