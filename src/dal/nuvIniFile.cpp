#include "dal/nuvIniFile.h"
#include "foundation/nuvString.h"

#include <fstream>

namespace nuv
{

namespace
{

const std::string* FindKey(const TnuvIniFile::TSection& ASection, std::string_view AName)
{
    for (const auto& [Name, Value] : ASection.Keys)
        if (SameText(Name, AName))
            return &Value;
    return nullptr;
}

/// The section of that name in ASections (const or not), or nullptr.
template <class TSections> auto FindIn(TSections& ASections, std::string_view AName) -> decltype(&ASections[0])
{
    for (auto& Section : ASections)
        if (SameText(Section.Name, AName))
            return &Section;
    return nullptr;
}

/// The line up to a comment: a ";" at the start or after a blank or tab begins one.
std::string_view WithoutComment(std::string_view ALine)
{
    for (std::size_t Pos = 0; Pos < ALine.size(); ++Pos)
        if (ALine[Pos] == ';' && (Pos == 0 || ALine[Pos - 1] == ' ' || ALine[Pos - 1] == '\t'))
            return ALine.substr(0, Pos);
    return ALine;
}

} // namespace

TnuvIniFile::TnuvIniFile(std::string AFileName) : FFileName(std::move(AFileName))
{
    Reload();
}

void TnuvIniFile::Reload()
{
    FSections.clear();
    // A missing or unreadable file reads as empty: every look-up falls back to its default.
    std::ifstream File(FFileName, std::ios::binary);
    std::string Line;
    std::string Section;
    bool AfterKey = false;
    for (bool First = true; std::getline(File, Line); First = false)
    {
        std::string_view Text(Line);
        if (First && Text.starts_with("\xEF\xBB\xBF")) // a UTF-8 byte order mark
            Text.remove_prefix(3);
        // An indented line right after a key continues that key's value, which keeps its first line.
        const bool Continuation = AfterKey && !Text.empty() && (Text[0] == ' ' || Text[0] == '\t');
        const std::string Trimmed = Trim(Text);
        if (Continuation || Trimmed.empty() || Trimmed[0] == ';' || Trimmed[0] == '#')
            continue;
        AfterKey = ReadLine(Trimmed, Section);
    }
}

bool TnuvIniFile::ReadLine(std::string_view ALine, std::string& ASection)
{
    if (ALine[0] == '[')
    {
        const std::size_t Close = WithoutComment(ALine).find(']');
        if (Close != std::string_view::npos) // the section itself appears with its first key
            ASection = std::string(ALine.substr(1, Close - 1));
        return false;
    }
    ALine = WithoutComment(ALine);
    const std::size_t Separator = ALine.find_first_of("=:");
    if (Separator == std::string_view::npos) // a line without a value is no entry
        return false;
    TSection* Section = Find(ASection);
    if (!Section)
        Section = &FSections.emplace_back(TSection{ASection, {}});
    const std::string Name = Trim(ALine.substr(0, Separator));
    if (!FindKey(*Section, Name))
        Section->Keys.emplace_back(Name, Trim(ALine.substr(Separator + 1)));
    return true;
}

TnuvIniFile::TSection* TnuvIniFile::Find(std::string_view AName)
{
    return FindIn(FSections, AName);
}

const TnuvIniFile::TSection* TnuvIniFile::FindSection(std::string_view AName) const
{
    return FindIn(FSections, AName);
}

bool TnuvIniFile::SectionExists(std::string_view AName) const
{
    const TSection* Section = FindSection(AName);
    return Section && !Section->Keys.empty();
}

std::string TnuvIniFile::ReadString(std::string_view ASection, std::string_view AKey, std::string_view ADefault) const
{
    const TSection* Section = FindSection(ASection);
    return Section ? ReadString(*Section, AKey, ADefault) : std::string(ADefault);
}

std::string TnuvIniFile::ReadString(const TSection& ASection, std::string_view AKey, std::string_view ADefault)
{
    const std::string* Value = FindKey(ASection, AKey);
    return Value ? *Value : std::string(ADefault);
}

} // namespace nuv
