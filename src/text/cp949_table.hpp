// cp949_table: the two-byte characters of CP949, generated into
// cp949_table.cpp by tools/cp949/make_cp949_table.py.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tirrow::cp949 {

inline constexpr unsigned LEAD_FIRST = 0x81, LEAD_LAST = 0xFE;
inline constexpr unsigned TRAIL_FIRST = 0x41, TRAIL_LAST = 0xFE;
inline constexpr std::size_t TRAILS = TRAIL_LAST - TRAIL_FIRST + 1;
inline constexpr std::size_t PAIRS_COUNT = (LEAD_LAST - LEAD_FIRST + 1) * TRAILS;

// The character of lead byte L and trail byte T at
// (L - LEAD_FIRST) * TRAILS + (T - TRAIL_FIRST); 0 for a pair that is none.
extern const std::uint16_t PAIRS[PAIRS_COUNT];

}  // namespace tirrow::cp949
