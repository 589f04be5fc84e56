#pragma once

#include "foundation/nuvException.h"

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <utility>

namespace nuv
{

/// The hash algorithms, in their fixed order. Which of them the installed OpenSSL provides varies:
/// CreateDCPHash raises for the others.
enum class TDCPHashes : std::uint8_t
{
    dcpHaval, // HAVAL, 256-bit digest, 5 passes
    dcpMD4,
    dcpMD5,
    dcpRipeMD128,
    dcpRipeMD160,
    scpSHA1, // SHA-1
    dcpSHA256,
    dcpSHA384,
    dcpSHA512,
    dcpTiger // Tiger, 192-bit digest
};

/// The algorithm's name as messages quote it ("SHA256", "Haval", ...).
const char* DCPHashName(TDCPHashes AAlgorithm) noexcept;

/// Raised when an algorithm is not available or hashing fails.
class EnuvFileHash : public EnuvException
{
  public:
    using EnuvException::EnuvException;
    const char* ClassName() const noexcept override { return "EnuvFileHash"; }
};

/// A running digest of one algorithm: Init, any number of Update calls, Final.
class TnuvHash
{
  public:
    virtual ~TnuvHash() = default;
    /// Starts a new digest (also after Final).
    virtual void Init() = 0;
    virtual void Update(const void* AData, std::size_t ASize) = 0;
    /// Finishes the digest and returns its bytes (digest size / 8 of them).
    virtual std::string Final() = 0;
    /// The digest size in bits.
    virtual int HashSize() const = 0;
};

/// A hash object for the algorithm, owned by the caller. Raises EnuvFileHash naming the algorithm when
/// the installed OpenSSL does not provide it.
std::unique_ptr<TnuvHash> CreateDCPHash(TDCPHashes AAlgorithm);

/// The digest of the stream's content from its current position to its end, read in blocks of 65535
/// bytes, as two upper-case hexadecimal digits per digest byte (64 characters for SHA-256). A stream that
/// fails other than at its end raises EnuvFileHash.
std::string CalcDCPHash(std::istream& AStream, TDCPHashes AAlgorithm);

/// The file's size in bytes and the digest of its content (CalcDCPHash). A file that cannot be opened
/// raises EOSError naming it; the file is closed in every case.
std::pair<std::int64_t, std::string> CalcFileDCPHash(const std::string& AFileName, TDCPHashes AAlgorithm);

} // namespace nuv
