#pragma once

namespace nuv
{

// The application services' message texts, exactly as users and callers see them. "%s" marks an
// inserted value; nuvFormat fills them in order.

inline constexpr const char* SAppConfigFileMissing = "Konfigurationsdatei '%s' existiert nicht";

} // namespace nuv
