/*
 * Computes file and stream digests through OpenSSL's EVP interface for a fixed list of algorithm
 * names, some of which OpenSSL does not implement. CreateDCPHash looks an algorithm up in the
 * Algorithms table by its enum value, fetches the OpenSSL digest and wraps it in TnuvEVPHash,
 * which owns the digest and its context. CalcDCPHash drives that object in the order Init, Update
 * per block, Final, and turns the bytes into upper-case hex. CalcFileDCPHash adds opening the file
 * and measuring its size. Every OpenSSL failure becomes an EnuvFileHash that carries the
 * algorithm, the step and OpenSSL's error text.
 */
#include "codebench/nuvFileHash.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

namespace nuv
{

namespace
{
// A read shorter than this ends the loop in CalcDCPHash. A 131070-byte file is read as 65535 +
// 65535 + 0 bytes, so the last Update gets zero bytes.
constexpr std::size_t HashBlockSize = 65535;

// One row per TDCPHashes value, looked up by the enum's integer value. Name is only used in
// messages.
struct TAlgorithmInfo
{
    const char* Name;
    const char* OpenSSLName; // nullptr: OpenSSL has no implementation
};

// In the order of TDCPHashes.
constexpr std::array<TAlgorithmInfo, 10> Algorithms = {{
    {"Haval", nullptr},
    {"MD4", "MD4"},
    {"MD5", "MD5"},
    {"RipeMD128", nullptr},
    {"RipeMD160", "RIPEMD160"},
    {"SHA1", "SHA1"},
    {"SHA256", "SHA256"},
    {"SHA384", "SHA384"},
    {"SHA512", "SHA512"},
    {"Tiger", nullptr},
}};

// Deleters for unique_ptr. If the constructor throws, the already-built FMd member is destroyed
// and frees the fetched digest.
struct TMdFree
{
    void operator()(EVP_MD* AMd) const noexcept { EVP_MD_free(AMd); }
};
struct TMdCtxFree
{
    void operator()(EVP_MD_CTX* ACtx) const noexcept { EVP_MD_CTX_free(ACtx); }
};

// ERR_get_error takes the earliest queued code. Clearing the rest keeps stale entries out of the
// next message. An empty queue gives a fixed fallback text.
std::string LastOpenSSLError()
{
    const unsigned long LCode = ERR_get_error();
    ERR_clear_error();
    if (LCode == 0)
        return "unbekannter Fehler";
    std::array<char, 256> LText{};
    ERR_error_string_n(LCode, LText.data(), LText.size());
    return LText.data();
}

/// A digest over OpenSSL's EVP interface.
class TnuvEVPHash final : public TnuvHash
{
  public:
    // Takes ownership of AMd. A failed context allocation throws from the constructor.
    TnuvEVPHash(TDCPHashes AAlgorithm, EVP_MD* AMd) : FAlgorithm(AAlgorithm), FMd(AMd), FCtx(EVP_MD_CTX_new())
    {
        if (!FCtx)
            Fail("EVP_MD_CTX_new");
    }
    void Init() override
    {
        if (EVP_DigestInit_ex(FCtx.get(), FMd.get(), nullptr) != 1)
            Fail("Init");
    }
    void Update(const void* AData, std::size_t ASize) override
    {
        if (EVP_DigestUpdate(FCtx.get(), AData, ASize) != 1)
            Fail("Update");
    }
    std::string Final() override
    {
        // The buffer is sized for the largest digest. LSize trims the result to the real size,
        // e.g. 32 bytes for SHA-256.
        std::array<unsigned char, EVP_MAX_MD_SIZE> LDigest{};
        unsigned int LSize = 0;
        if (EVP_DigestFinal_ex(FCtx.get(), LDigest.data(), &LSize) != 1)
            Fail("Final");
        return std::string(reinterpret_cast<const char*>(LDigest.data()), LSize);
    }
    // EVP_MD_get_size counts bytes, so SHA-512 gives 64 * 8 = 512.
    int HashSize() const override { return EVP_MD_get_size(FMd.get()) * 8; }

  private:
    // Messages read like "Hash SHA256.Update: <OpenSSL text>".
    [[noreturn]] void Fail(const char* AStep) const
    {
        throw EnuvFileHash(std::string("Hash ") + DCPHashName(FAlgorithm) + "." + AStep + ": " + LastOpenSSLError());
    }

    TDCPHashes FAlgorithm;
    std::unique_ptr<EVP_MD, TMdFree> FMd;
    std::unique_ptr<EVP_MD_CTX, TMdCtxFree> FCtx;
};

// The high nibble comes first: byte 0xA7 becomes "A7". Empty input gives an empty string.
std::string ToUpperHex(const std::string& ABytes)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string LText;
    LText.reserve(ABytes.size() * 2);
    for (const char LByte : ABytes)
    {
        const auto LValue = static_cast<unsigned char>(LByte);
        LText += Digits[LValue >> 4];
        LText += Digits[LValue & 0x0F];
    }
    return LText;
}
} // namespace

// Out-of-range values give "?" rather than throwing, so any cast value can be put into a message.
const char* DCPHashName(TDCPHashes AAlgorithm) noexcept
{
    const auto LIndex = static_cast<std::size_t>(AAlgorithm);
    return LIndex < Algorithms.size() ? Algorithms[LIndex].Name : "?";
}

std::unique_ptr<TnuvHash> CreateDCPHash(TDCPHashes AAlgorithm)
{
    const auto LIndex = static_cast<std::size_t>(AAlgorithm);
    if (LIndex >= Algorithms.size())
        throw EnuvFileHash("CreateDCPHash: unbekannter Hash-Algorithmus " + std::to_string(LIndex));
    const TAlgorithmInfo& LInfo = Algorithms[LIndex];
    // Some digests (MD4, RIPEMD-160) live in OpenSSL's legacy provider, which may not be loaded.
    EVP_MD* LMd = LInfo.OpenSSLName ? EVP_MD_fetch(nullptr, LInfo.OpenSSLName, nullptr) : nullptr;
    // Reached both for table rows without an OpenSSL name and for failed fetches. The queue is
    // cleared so this failure does not show up in a later LastOpenSSLError.
    if (!LMd)
    {
        ERR_clear_error();
        throw EnuvFileHash(std::string("CreateDCPHash: der Hash-Algorithmus \"") + LInfo.Name +
                           "\" wird von der OpenSSL-Bibliothek dieses Systems nicht angeboten");
    }
    return std::make_unique<TnuvEVPHash>(AAlgorithm, LMd);
}

std::string CalcDCPHash(std::istream& AStream, TDCPHashes AAlgorithm)
{
    const std::unique_ptr<TnuvHash> LHash = CreateDCPHash(AAlgorithm);
    LHash->Init();
    std::vector<char> LBuffer(HashBlockSize);
    for (;;)
    {
        // At the end of the stream, read sets eofbit and failbit but not badbit. gcount then holds
        // the short count, which still gets hashed.
        AStream.read(LBuffer.data(), static_cast<std::streamsize>(LBuffer.size()));
        const auto LRead = static_cast<std::size_t>(AStream.gcount());
        if (AStream.bad())
            throw EnuvFileHash(std::string("CalcDCPHash: Lesefehler beim Berechnen des Hash ") +
                               DCPHashName(AAlgorithm));
        LHash->Update(LBuffer.data(), LRead);
        if (LRead < HashBlockSize)
            break;
    }
    return ToUpperHex(LHash->Final());
}

std::pair<std::int64_t, std::string> CalcFileDCPHash(const std::string& AFileName, TDCPHashes AAlgorithm)
{
    // ios::ate opens the file at its end, so tellg gives the size. The seekg(0) on the next line
    // is needed, or nothing would be read. An empty file yields size 0 and the digest of empty
    // input.
    std::ifstream LFile(AFileName, std::ios::binary | std::ios::ate);
    if (!LFile)
        throw EOSError("Datei '" + AFileName + "' kann nicht gelesen werden: " + std::strerror(errno));
    const std::int64_t LSize = static_cast<std::int64_t>(LFile.tellg());
    LFile.seekg(0);
    return {LSize, CalcDCPHash(LFile, AAlgorithm)};
}

} // namespace nuv
