#include "draft/recordpointermap.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

namespace {

// Inserts, erases, finds and clears against an ordered map, over keys
// spaced like record blocks and over keys that share their home slots, so
// that erasing from the middle of long probe runs is exercised.
TEST(RecordPointerMapTest, AgreesWithAReferenceMapUnderRandomEdits)
{
    for (const size_t stride : {size_t(8), size_t(88), size_t(8) << 20}) {
        std::vector<BYTE> arena(stride == (size_t(8) << 20) ? 8 : 4096 * stride + 8);
        auto key = [&](size_t i) {
            // The large stride makes keys whose low bits agree: only the
            // high bits tell them apart.
            return reinterpret_cast<const BYTE*>(reinterpret_cast<uintptr_t>(arena.data()) + 8 + i * stride);
        };
        CICRecordPointerMap<int> map;
        std::map<const BYTE*, int> reference;
        std::mt19937 rng {static_cast<unsigned>(stride)};
        for (int step = 0; step < 60000; ++step) {
            const BYTE* k = key(rng() % 3000);
            switch (rng() % 5) {
            case 0:
            case 1:
                map[k] = step;
                reference[k] = step;
                break;
            case 2:
                ASSERT_EQ(map.Erase(k), reference.erase(k) == 1) << step;
                break;
            case 3: {
                const int* found = map.Find(k);
                const auto it = reference.find(k);
                ASSERT_EQ(found != nullptr, it != reference.end()) << step;
                if (found != nullptr) {
                    ASSERT_EQ(*found, it->second) << step;
                }
                break;
            }
            default:
                if (step % 9000 == 4) {
                    map.Clear();
                    reference.clear();
                }
                break;
            }
            ASSERT_EQ(map.Size(), reference.size()) << step;
        }
        for (const auto& [k, v] : reference) {
            const int* found = map.Find(k);
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(*found, v);
        }
    }
}

TEST(RecordPointerMapTest, ReserveAndSwapKeepEntries)
{
    BYTE blocks[64] = {};
    CICRecordPointerMap<uint64_t> a, b;
    EXPECT_EQ(a.Find(blocks), nullptr);
    a[blocks + 8] = 7;
    a.Reserve(1000);
    EXPECT_EQ(*a.Find(blocks + 8), 7u);
    b[blocks + 16] = 9;
    a.Swap(b);
    EXPECT_EQ(a.Find(blocks + 8), nullptr);
    EXPECT_EQ(*a.Find(blocks + 16), 9u);
    EXPECT_EQ(*b.Find(blocks + 8), 7u);
    EXPECT_FALSE(a.Erase(blocks + 8));
    EXPECT_EQ(a[blocks + 24], 0u);   // a new key starts from the default
}

} // namespace
