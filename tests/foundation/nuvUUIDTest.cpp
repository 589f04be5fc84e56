/*
 * Checks the UUID helpers: the braced and bare hex forms print the sixteen bytes in array order
 * with upper-case digits, and NewUUID yields random version 4 UUIDs that do not repeat across two
 * threads.
 */
#include "foundation/nuvUUID.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

using namespace nuv;

TEST(nuvUUIDTest, TextAndHexFormsShowTheBytesInOrder)
{
    const TUUIDBytes LBytes{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                            0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    EXPECT_EQ(UUIDToString(LBytes), "{00112233-4455-6677-8899-AABBCCDDEEFF}");
    EXPECT_EQ(UUIDToHex(LBytes), "00112233445566778899AABBCCDDEEFF");
}

TEST(nuvUUIDTest, NewUUIDsAreRandomVersion4AndDistinctAcrossThreads)
{
    // Each thread draws from its own engine: a shared seed would repeat the other thread's UUIDs.
    constexpr int LCount = 2000;
    std::vector<TUUIDBytes> LFirst(LCount), LSecond(LCount);
    std::thread LOther([&] {
        for (auto& LUUID : LSecond)
            LUUID = NewUUID();
    });
    for (auto& LUUID : LFirst)
        LUUID = NewUUID();
    LOther.join();

    std::set<TUUIDBytes> LDistinct;
    for (const auto* LList : {&LFirst, &LSecond})
        for (const TUUIDBytes& LUUID : *LList)
        {
            // The high nibble of byte 6 holds the version, which is 4 for a random UUID.
            EXPECT_EQ(LUUID[6] >> 4, 4) << UUIDToString(LUUID);
            // The top two bits of byte 8 must be 10, the RFC 4122 variant, so masking with 0xC0
            // leaves 0x80.
            EXPECT_EQ(LUUID[8] & 0xC0, 0x80) << UUIDToString(LUUID);
            LDistinct.insert(LUUID);
        }
    // The set holds all 4000 draws only if none of them repeats.
    EXPECT_EQ(LDistinct.size(), 2u * LCount);
}
