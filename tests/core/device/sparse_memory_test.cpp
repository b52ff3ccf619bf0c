/*
 * Checks Sparse_Memory, which keeps written bytes as separate address regions. Writes that overlap
 * or touch an existing region merge with it, with later bytes winning; erasing splits regions, and
 * addresses past 0xFFFFFFFF are dropped. Reads fill unheld bytes with 0xFF. The memory also
 * converts to and from a line-per-region text form that reports the failing line.
 */
#include <gtest/gtest.h>

#include "device/sparse_memory.h"

namespace {

using core::device::Memory_From_Text;
using core::device::Memory_To_Text;
using core::device::Sparse_Memory;
using Bytes = std::vector<std::uint8_t>;

// Reduces the memory to (start address, length) pairs so that a test compares shape, not content.
std::vector<std::pair<std::uint32_t, std::size_t>> Layout(const Sparse_Memory& m) {
    std::vector<std::pair<std::uint32_t, std::size_t>> out;
    for (const auto& [address, bytes] : m.Regions()) {
        out.emplace_back(address, bytes.size());
    }
    return out;
}

TEST(SparseMemory, WritesMergeOverlappingAndAdjacentRegions) {
    Sparse_Memory m;
    m.Write(100, Bytes{1, 2, 3, 4});
    m.Write(110, Bytes{9});
    m.Write(98, Bytes{7, 7, 7});  // overlaps the first region's start
    // 98..100 overlaps 100..103, giving one region 98..103 of 6 bytes; 110 stays apart because
    // 104..109 is still empty.
    EXPECT_EQ(Layout(m), (decltype(Layout(m)){{98, 6}, {110, 1}}));
    m.Write(104, Bytes{5, 5, 5, 5, 5, 5});  // adjacent to the first, bridges to the second
    EXPECT_EQ(Layout(m), (decltype(Layout(m)){{98, 13}}));
    // Byte 100 reads 7, so the later write replaced the earlier one; 97, 111 and 112 are unheld
    // and read as 0xFF.
    EXPECT_EQ(m.Read(97, 16), (Bytes{0xFF, 7, 7, 7, 2, 3, 4, 5, 5, 5, 5, 5, 5, 9, 0xFF, 0xFF}));
    EXPECT_TRUE(m.Holds(98, 13));
    EXPECT_FALSE(m.Holds(98, 14));
    EXPECT_FALSE(m.Holds(97, 2));
    // Touches is true when any byte of the range is held: 0 with length 99 ends at 98, which is
    // held, while length 98 ends at 97.
    EXPECT_TRUE(m.Touches(110, 100));
    EXPECT_TRUE(m.Touches(0, 99));
    EXPECT_FALSE(m.Touches(0, 98));
    EXPECT_FALSE(m.Touches(111, 5));
}

TEST(SparseMemory, EraseSplitsRegions) {
    Sparse_Memory m;
    m.Write(0, Bytes(10, 1));
    m.Write(20, Bytes(10, 2));
    // Removes 5..24, which leaves 0..4 of the first region and 25..29 of the second.
    m.Erase(5, 20);
    EXPECT_EQ(Layout(m), (decltype(Layout(m)){{0, 5}, {25, 5}}));
    m.Erase(0, 100);
    EXPECT_TRUE(m.Regions().empty());
}

TEST(SparseMemory, TopOfTheAddressSpace) {
    Sparse_Memory m;
    m.Write(0xFFFFFFFE, Bytes{1, 2, 3, 4});
    // Only 0xFFFFFFFE and 0xFFFFFFFF exist, so the last two of the four bytes are dropped rather
    // than wrapping to 0.
    EXPECT_EQ(Layout(m), (decltype(Layout(m)){{0xFFFFFFFE, 2}}));
    EXPECT_EQ(m.Read(0xFFFFFFFE, 2), (Bytes{1, 2}));
}

TEST(SparseMemory, TextRoundTripAndErrors) {
    Sparse_Memory m;
    m.Write(0x7000, Bytes{0x00, 0xAB, 0xFF});
    m.Write(0x80000, Bytes{0x10});
    const auto text = Memory_To_Text(m);
    // Each line is an eight-digit hex address, a decimal length and lowercase hex bytes.
    EXPECT_NE(text.find("0x00007000 3 00abff\n"), std::string::npos);
    EXPECT_EQ(Memory_From_Text(text), m);
    // Blank lines, # comments, surrounding spaces and mixed-case hex digits are all accepted.
    EXPECT_EQ(Memory_From_Text("\n# comment\n  0x10 2 0a0B  \n"), [] {
        Sparse_Memory e;
        e.Write(0x10, Bytes{0x0A, 0x0B});
        return e;
    }());
    // In turn: no 0x prefix, zero length, fewer bytes than the length, a non-hex digit, a trailing
    // token, a range past the top address, a non-numeric length and a bare 0x.
    for (const char* bad : {"10 1 00", "0x10 0 ", "0x10 2 00", "0x10 1 0g", "0x10 1 00 extra",
                            "0xFFFFFFFF 2 0000", "0x10 x 00", "0x 1 00"}) {
        std::string why;
        EXPECT_FALSE(Memory_From_Text(bad, &why).has_value()) << bad;
        // rfind at position 0 tests that the reason begins with the line number.
        EXPECT_EQ(why.rfind("line 1: ", 0), 0U) << bad;
    }
}

}  // namespace
