#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace nuv
{

/// One traced statement as a program's trace callback receives it; every text is UTF-8 and valid only
/// during the call.
struct TnuvSQLTraceEntry
{
    /// The class name of the data object that ran the statement ("TArtikel").
    std::string_view ClassName;
    /// A remark of the data object on the statement; mostly empty.
    std::string_view Comment;
    /// The statement as sent, placeholders included, and after it one line per bound value as the
    /// server's literal ("-- :ART_Preis = 12.5"), lines separated by CR LF.
    std::string_view Text;
};

/// A program's receiver of traced statements (for its own logging).
using TnuvSQLTraceCallback = std::function<void(const TnuvSQLTraceEntry& AEntry)>;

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
    /// Registers ACallback to receive every traced statement besides the trace file (an empty callback
    /// ends that). It receives what the trace file receives: the statements of data objects while the
    /// switch is on or their connection has "SQLTrace" set, also when no trace file is named. It is
    /// called on the thread that ran the statement; an exception it raises is dropped, so that tracing
    /// never disturbs the data object.
    static void SetTraceCallback(TnuvSQLTraceCallback ACallback);
};

/// Hands one traced statement to the trace: appended to the trace file when one is named
/// (AppendSQLTraceEntry) and passed to the trace callback when one is registered. Never raises.
void TraceSQLStatement(std::string_view AClassName, const void* AObject, std::string_view AComment,
                       std::string_view AText) noexcept;

/// Appends one entry to the trace file AFileName, created (readable by the user alone) when missing, as
/// UTF-16 little-endian text. A file that is empty when the entry is written (a new one) first gets the
/// byte order mark FF FE, so that editors and tools recognise the encoding; an existing file is only
/// appended to. The entry: CR LF, "-- ", the local time "yyyy-mm-dd
/// hh:nn:ss.zzz", a blank, AClassName, "(0x", the low 32 bits of AObject's address as eight upper-case
/// hexadecimal digits (this tells apart several objects of one class), ")", CR LF; then "-- " and AComment
/// when it is not empty; then AText, without a line break after it. Other writers are shut out while the
/// entry is written. False when the file cannot be opened, taken or written; the entry is then given up.
bool AppendSQLTraceEntry(const std::string& AFileName, std::string_view AClassName, const void* AObject,
                         std::string_view AComment, std::string_view AText);

} // namespace nuv
