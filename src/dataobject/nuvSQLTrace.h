#pragma once

#include <string>
#include <string_view>

namespace nuv
{

/// The process-wide SQL trace settings of data objects. The application service provider fills them at
/// start-up (trace file name in the temporary folder; the switch stays off unless a program sets it);
/// until then the file name is empty and nothing is traced except by objects whose connection traces, which
/// then write nowhere.
class TnuvDOTraceSettings
{
  public:
    /// The full name of the trace file; empty: no trace file.
    static std::string GetTraceFileName();
    static void SetTraceFileName(std::string AFileName);
    /// The process-wide trace switch (FDOTraceEnabled); a data object also traces when its connection
    /// has "SQLTrace" set.
    static bool GetTraceEnabled() noexcept;
    static void SetTraceEnabled(bool AEnabled) noexcept;
};

/// Appends one entry to the trace file AFileName, created (readable by the user alone) when missing, as
/// UTF-16 little-endian text without a byte order mark: CR LF, "-- ", the local time "yyyy-mm-dd
/// hh:nn:ss.zzz", a blank, AClassName, "(0x", the low 32 bits of AObject's address as eight upper-case
/// hexadecimal digits (this tells apart several objects of one class), ")", CR LF; then "-- " and AComment
/// when it is not empty; then AText, without a line break after it. Other writers are shut out while the
/// entry is written. False when the file cannot be opened, taken or written; the entry is then given up.
bool AppendSQLTraceEntry(const std::string& AFileName, std::string_view AClassName, const void* AObject,
                         std::string_view AComment, std::string_view AText);

} // namespace nuv
