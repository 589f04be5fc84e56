#pragma once

#include <array>
#include <string>

namespace nuv
{

/// The 16 bytes of a UUID, in the order its text form shows them.
using TUUIDBytes = std::array<unsigned char, 16>;

/// A new random UUID (version 4, variant bits 10). Safe to call from several threads at once.
TUUIDBytes NewUUID();
/// The text form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}": 38 characters, upper-case hexadecimal digits.
std::string UUIDToString(const TUUIDBytes& AUUID);
/// The 16 bytes as 32 upper-case hexadecimal digits, without braces or hyphens.
std::string UUIDToHex(const TUUIDBytes& AUUID);

} // namespace nuv
