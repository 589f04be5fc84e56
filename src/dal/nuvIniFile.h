#pragma once

#include "foundation/nuvException.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace nuv
{

/// A configuration file that cannot be used: unreadable, no regular file, not UTF-8, or open to changes by
/// other users. The message names the file (and the line where one is at fault).
class EnuvIniFile : public EnuvException
{
  public:
    using EnuvException::EnuvException;
    const char* ClassName() const noexcept override { return "EnuvIniFile"; }
};

/// An INI file read whole, by the rules of the Windows profile functions: sections in square brackets, one
/// key=value per line (lines of any length); a line whose first non-blank character is ";" is a comment;
/// keys and values are trimmed and nothing after a value is cut ("ab ;cd" stays "ab ;cd"); every line stands
/// for itself (an indented line is an ordinary line); a line without "=" and keys before the first section
/// are no entries. Sections and keys are kept in file order, names matched without regard to the case of
/// A-Z; a section or key that appears twice is one entry and its first value counts. The file is UTF-8
/// (a byte order mark is skipped). A missing file reads as empty. Reading and look-ups take linear and
/// constant time, so files of any size are read at once. The reader only reads; it never writes the file.
class TnuvIniFile
{
  public:
    /// One section with its keys and values in file order.
    class TSection
    {
      public:
        explicit TSection(std::string AName) : Name(std::move(AName)) {}
        /// The value of key AKey (any case), or nullptr.
        const std::string* Find(std::string_view AKey) const;

        std::string Name;
        std::vector<std::pair<std::string, std::string>> Keys;

      private:
        friend class TnuvIniFile;
        std::unordered_map<std::string, std::size_t> FIndex; // folded key name -> position in Keys
    };

    /// Reads AFileName at once. Raises EnuvIniFile when the file exists but cannot be read, is no regular
    /// file, is not UTF-8, or belongs to another user than the reader and root or may be changed by every
    /// user: whoever can change the configuration decides which database, and which driver library, the
    /// program uses.
    explicit TnuvIniFile(std::string AFileName);

    const std::string& FileName() const noexcept { return FFileName; }
    /// Reads the file again, so that changes made since are seen. Raises as the constructor.
    void Reload();
    /// Reads the file again when it may have changed since it was last read (another file under the name,
    /// another size or time of change, or a change so close to the reading that the time cannot tell);
    /// returns true when it did.
    bool ReloadIfChanged();

    /// The sections in file order.
    const std::vector<TSection>& Sections() const noexcept { return FSections; }
    /// The section named AName, or nullptr.
    const TSection* FindSection(std::string_view AName) const;
    /// True when the section exists and holds at least one key (a section without keys does not count).
    bool SectionExists(std::string_view AName) const;
    /// The value of key AKey in section ASection, or ADefault when either is missing.
    std::string ReadString(std::string_view ASection, std::string_view AKey, std::string_view ADefault) const;
    /// The value of key AKey in ASection, or ADefault when the key is missing.
    static std::string ReadString(const TSection& ASection, std::string_view AKey, std::string_view ADefault);

  private:
    /// What tells one state of the file from another; all zero for a missing file.
    struct TFileStamp
    {
        std::uint64_t Device = 0, Inode = 0, Size = 0;
        std::int64_t ChangedNs = 0, ModifiedNs = 0;
        bool operator==(const TFileStamp&) const = default;
    };

    /// The section the lines being read belong to: none before the first header; its entry is made with
    /// its first key, so that a section without keys is no entry.
    struct TCurrentSection
    {
        std::string_view Name;
        bool Named = false;
        TSection* Section = nullptr;
    };

    void Parse(std::string_view AText);
    /// Takes one trimmed line that is neither empty nor a comment.
    void ReadLine(std::string_view ALine, TCurrentSection& ASection);
    TSection& SectionNamed(std::string_view AName);
    static TFileStamp StampOf(const std::string& AFileName);

    std::string FFileName;
    std::vector<TSection> FSections;
    std::unordered_map<std::string, std::size_t> FSectionIndex; // folded section name -> position
    TFileStamp FStamp;
    std::int64_t FReadAtNs = 0; // when the file was last read
};

} // namespace nuv
