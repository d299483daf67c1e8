// The subsets of a set of at most 63 ids as masks, by size: the one
// enumeration that the keys, the normal forms, the key search and the BCNF
// split all walk. Internal to the core.
#ifndef PRESERVATION_CORE_INTERNAL_IDS_SUBSETS_H_
#define PRESERVATION_CORE_INTERNAL_IDS_SUBSETS_H_

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace pc::internal {

// What a visit of a subset found.
enum class visited { stop, superkey, other };

// Calls visit(S) for each subset S of the bits of `of`, by increasing
// size, and of one size in colexicographic order of the bits (ascending as
// numbers: {0, 1}, {0, 2}, {1, 2}, {0, 3}), until it returns
// visited::stop. Stops after a size at which every subset was a superkey,
// since every larger one is too. Returns whether it ran to its end.
template <typename Visit>
bool for_each_subset(std::uint64_t of, Visit visit) {
  std::vector<std::size_t> positions;
  for (std::size_t i = 0; i < 64; ++i)
    if (of & (std::uint64_t{1} << i)) positions.push_back(i);
  const std::size_t t = positions.size();
  const std::uint64_t limit = (std::uint64_t{1} << t);  // t ≤ 63
  // Spreads a combination's bits onto the positions, a byte at a time.
  std::vector<std::array<std::uint64_t, 256>> spread((t + 7) / 8);
  for (std::size_t chunk = 0; chunk < spread.size(); ++chunk)
    for (std::size_t byte = 0;
         byte < (std::size_t{1} << std::min<std::size_t>(8, t - chunk * 8));
         ++byte) {
      std::uint64_t m = 0;
      for (std::size_t j = 0; j < 8 && chunk * 8 + j < t; ++j)
        if (byte & (std::size_t{1} << j))
          m |= std::uint64_t{1} << positions[chunk * 8 + j];
      spread[chunk][byte] = m;
    }
  for (std::size_t k = 0; k <= t; ++k) {
    bool all_superkeys = true;
    std::uint64_t c = k == 0 ? 0 : (std::uint64_t{1} << k) - 1;
    while (c < limit) {
      std::uint64_t s = 0;
      for (std::size_t chunk = 0; chunk < spread.size(); ++chunk)
        s |= spread[chunk][(c >> (8 * chunk)) & 0xFF];
      const visited v = visit(s);
      if (v == visited::stop) return false;
      all_superkeys = all_superkeys && v == visited::superkey;
      if (k == 0) break;
      const std::uint64_t u = c & (~c + 1);
      const std::uint64_t v2 = u + c;
      c = v2 + (((v2 ^ c) / u) >> 2);
    }
    if (all_superkeys) break;
  }
  return true;
}

// The closure of the mask x under dependencies given as (left side, right
// side) masks over the same bits, by passes until none adds a bit.
inline std::uint64_t close_masks(
    std::uint64_t x,
    const std::vector<std::pair<std::uint64_t, std::uint64_t>>& dependencies) {
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& [lhs, rhs] : dependencies)
      if ((lhs & ~x) == 0 && (rhs & ~x) != 0) {
        x |= rhs;
        grew = true;
      }
  }
  return x;
}

}  // namespace pc::internal

#endif  // PRESERVATION_CORE_INTERNAL_IDS_SUBSETS_H_
