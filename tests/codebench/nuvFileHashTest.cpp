/*
 * Checks the hashing helpers: CalcDCPHash over a stream, CreateDCPHash for a single algorithm, and
 * CalcFileDCPHash for a file's size and hash. Hex digests are uppercase. The stream tests pin
 * exact digests for empty, short and block-boundary inputs, and show that hashing starts at the
 * stream's current position. Algorithms the system's OpenSSL does not offer must raise
 * EnuvFileHash with their name, and a missing file must raise EOSError.
 */
#include "codebench/nuvFileHash.h"
#include "testsupport/ExpectRaises.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace nuv;

namespace
{
struct THashCase
{
    TDCPHashes Algorithm;
    std::string Input;
    const char* Expected;
};

// Wraps the input in a stream, so every case takes the same stream path that file hashing uses.
std::string HashOf(const std::string& AInput, TDCPHashes AAlgorithm)
{
    std::istringstream LStream(AInput);
    return CalcDCPHash(LStream, AAlgorithm);
}
} // namespace

TEST(FileHash, KnownDigestsInUpperCaseHex)
{
    // Inputs around the 65535-byte block size show that every block, the short last one too, is fed.
    const THashCase Cases[] = {
        {TDCPHashes::dcpSHA256, "", "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855"},
        {TDCPHashes::dcpSHA256, "abc", "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"},
        {TDCPHashes::dcpSHA256, std::string(65535, 'a'),
         "6E1BEBCA6A8229364A162A72EF064826C4CD7457BF54F190EF782BD9DEFF3E42"},
        {TDCPHashes::dcpSHA256, std::string(65536, 'a'),
         "BF718B6F653BEBC184E1479F1935B8DA974D701B893AFCF49E701F3E2F9F9C5A"},
        {TDCPHashes::dcpSHA256, std::string(131070, 'a'),
         "850CE0B784459262E21D9B4E303DC927076F5345B3A5172276078D97C43D8A1D"},
        {TDCPHashes::dcpMD5, "abc", "900150983CD24FB0D6963F7D28E17F72"},
        {TDCPHashes::scpSHA1, "abc", "A9993E364706816ABA3E25717850C26C9CD0D89D"},
        {TDCPHashes::dcpSHA384, "abc",
         "CB00753F45A35E8BB5A03D699AC65007272C32AB0EDED1631A8B605A43FF5BED8086072BA1E7CC2358BAECA134C825A7"},
        {TDCPHashes::dcpSHA512, "",
         "CF83E1357EEFB8BDF1542850D66D8007D620E4050B5715DC83F4A921D36CE9CE47D0D13C5D85F2B0FF8318D2877EEC2F63B931BD47"
         "417A81A538327AF927DA3E"},
    };
    for (const THashCase& C : Cases)
    {
        SCOPED_TRACE(std::string(DCPHashName(C.Algorithm)) + " of " + std::to_string(C.Input.size()) + " bytes");
        EXPECT_EQ(HashOf(C.Input, C.Algorithm), C.Expected);
    }
}

TEST(FileHash, ReadsFromTheStreamsCurrentPosition)
{
    std::istringstream LStream("xyzabc");
    // Skipping "xyz" leaves "abc", so the digest must equal SHA-256 of "abc" from the table above.
    LStream.seekg(3);
    EXPECT_EQ(CalcDCPHash(LStream, TDCPHashes::dcpSHA256),
              "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
}

TEST(FileHash, AlgorithmsWithoutImplementationRaiseNamingThem)
{
    for (const TDCPHashes LAlgorithm : {TDCPHashes::dcpHaval, TDCPHashes::dcpRipeMD128, TDCPHashes::dcpTiger})
    {
        SCOPED_TRACE(DCPHashName(LAlgorithm));
        nuvtest::ExpectRaises<EnuvFileHash>([&] { CreateDCPHash(LAlgorithm); }, "EnuvFileHash",
                                            std::string("CreateDCPHash: der Hash-Algorithmus \"") +
                                                DCPHashName(LAlgorithm) +
                                                "\" wird von der OpenSSL-Bibliothek dieses Systems nicht angeboten");
    }
    // HashSize is given in bits: 256 for SHA-256.
    EXPECT_EQ(CreateDCPHash(TDCPHashes::dcpSHA256)->HashSize(), 256);
}

TEST(FileHash, FileGivesSizeAndHashAndAMissingFileRaises)
{
    // The process id in the file name keeps parallel test runs apart.
    const auto LPath = std::filesystem::temp_directory_path() / ("nuv-hash-" + std::to_string(getpid()) + ".bin");
    std::ofstream(LPath, std::ios::binary) << "abc";
    const auto [LSize, LHash] = CalcFileDCPHash(LPath.string(), TDCPHashes::dcpSHA256);
    std::filesystem::remove(LPath);
    EXPECT_EQ(LSize, 3);
    EXPECT_EQ(LHash, "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
    EXPECT_THROW(CalcFileDCPHash(LPath.string(), TDCPHashes::dcpSHA256), EOSError);
}
