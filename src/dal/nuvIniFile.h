#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nuv
{

/// An INI file read whole: sections in square brackets, one key=value (or key:value) per line, lines of
/// any length, ";" or "#" at the start of a line and ";" after a blank begin a comment, sections and keys
/// kept in file order, names matched without regard to the case of A-Z. A section or key that
/// appears twice is one entry and its first value counts. A missing or unreadable file reads as empty.
/// The reader only reads; it never writes the file.
class TnuvIniFile
{
  public:
    /// One section with its keys and values in file order.
    struct TSection
    {
        std::string Name;
        std::vector<std::pair<std::string, std::string>> Keys;
    };

    /// Reads AFileName at once.
    explicit TnuvIniFile(std::string AFileName);

    const std::string& FileName() const noexcept { return FFileName; }
    /// Reads the file again, so that changes made since are seen.
    void Reload();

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
    /// Takes one line that is neither empty nor a comment: a section header makes ASection the current
    /// section; returns true for a key line.
    bool ReadLine(std::string_view ALine, std::string& ASection);
    TSection* Find(std::string_view AName);

    std::string FFileName;
    std::vector<TSection> FSections;
};

} // namespace nuv
