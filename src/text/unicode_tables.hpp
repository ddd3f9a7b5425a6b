// unicode_tables: the Unicode data that NFC needs beyond Hangul, and the
// combining marks and default-ignorable code points, generated into
// unicode_tables.cpp by tools/unicode/make_unicode_tables.py.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tirrow::unicode {

// Code points first..last share a canonical combining class other than 0.
struct CombiningRun {
    std::uint32_t first;
    std::uint32_t last;
    std::uint8_t combining_class;
};
// A code point's canonical decomposition: one code point, or two (second != 0).
struct Decomposition {
    std::uint32_t code_point;
    std::uint32_t first;
    std::uint32_t second;
};
// first + second compose into composite under NFC.
struct Composition {
    std::uint32_t first;
    std::uint32_t second;
    std::uint32_t composite;
};

// Code points first..last, all of one class.
struct CodePointRun {
    std::uint32_t first;
    std::uint32_t last;
};

// Each sorted by its first member (compositions by first, then second).
extern const CombiningRun COMBINING_CLASSES[];
extern const std::size_t COMBINING_CLASSES_COUNT;
extern const Decomposition DECOMPOSITIONS[];
extern const std::size_t DECOMPOSITIONS_COUNT;
extern const Composition COMPOSITIONS[];
extern const std::size_t COMPOSITIONS_COUNT;
// General categories Mn, Mc and Me.
extern const CodePointRun MARKS[];
extern const std::size_t MARKS_COUNT;
// Unicode's Default_Ignorable_Code_Point: drawn as nothing when not supported.
extern const CodePointRun DEFAULT_IGNORABLES[];
extern const std::size_t DEFAULT_IGNORABLES_COUNT;

}  // namespace tirrow::unicode
