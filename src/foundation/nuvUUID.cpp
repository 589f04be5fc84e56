/*
 * Makes random version 4 UUIDs and writes their 16 bytes as upper-case hexadecimal, either grouped
 * in braces or as one run of digits. NewUUID fills the bytes from a per-thread engine and then
 * sets the version and variant bits; both text forms are built with HexDigits.
 */
#include "foundation/nuvUUID.h"

#include <cstddef>
#include <cstdint>
#include <random>

namespace nuv
{

namespace
{
std::string HexDigits(const TUUIDBytes& ABytes, std::size_t AFrom, std::size_t ATo)
{
    static constexpr char LDigits[] = "0123456789ABCDEF";
    std::string LResult;
    for (std::size_t LIndex = AFrom; LIndex < ATo; ++LIndex)
    {
        // High nibble first: 0x4A gives "4A".
        LResult += LDigits[ABytes[LIndex] >> 4];
        LResult += LDigits[ABytes[LIndex] & 0x0F];
    }
    return LResult;
}
} // namespace

TUUIDBytes NewUUID()
{
    // One engine per thread, seeded once from the system's entropy: no lock, and no two threads share state.
    thread_local std::mt19937_64 LEngine{[] {
        std::random_device LDevice;
        std::seed_seq LSeed{LDevice(), LDevice(), LDevice(), LDevice(), LDevice(), LDevice(), LDevice(), LDevice()};
        return std::mt19937_64(LSeed);
    }()};
    TUUIDBytes LBytes{};
    // Two 64-bit draws fill the 16 bytes, each one written lowest byte first.
    for (std::size_t LIndex = 0; LIndex < LBytes.size(); LIndex += 8)
    {
        const std::uint64_t LRandom = LEngine();
        for (std::size_t LByte = 0; LByte < 8; ++LByte)
            LBytes[LIndex + LByte] = static_cast<unsigned char>(LRandom >> (8 * LByte));
    }
    // Byte 6's high nibble is the first digit of the third group, so that digit is always 4.
    LBytes[6] = static_cast<unsigned char>((LBytes[6] & 0x0F) | 0x40); // version 4: random
    // The fourth group then begins with 8, 9, A or B.
    LBytes[8] = static_cast<unsigned char>((LBytes[8] & 0x3F) | 0x80); // variant 10
    return LBytes;
}

std::string UUIDToString(const TUUIDBytes& AUUID)
{
    // Byte groups of 4, 2, 2, 2 and 6 give the 8-4-4-4-12 digit groups.
    return "{" + HexDigits(AUUID, 0, 4) + "-" + HexDigits(AUUID, 4, 6) + "-" + HexDigits(AUUID, 6, 8) + "-" +
           HexDigits(AUUID, 8, 10) + "-" + HexDigits(AUUID, 10, 16) + "}";
}

std::string UUIDToHex(const TUUIDBytes& AUUID)
{
    return HexDigits(AUUID, 0, AUUID.size());
}

} // namespace nuv
