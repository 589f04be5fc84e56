#include "dal/nuvIniFile.h"
#include "foundation/nuvString.h"

#include <ini.h>

#include <algorithm>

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

} // namespace

TnuvIniFile::TnuvIniFile(std::string AFileName) : FFileName(std::move(AFileName))
{
    Reload();
}

void TnuvIniFile::Reload()
{
    FSections.clear();
    // A missing or unreadable file reads as empty, as the platform's INI reader does.
    ini_parse(FFileName.c_str(), &TnuvIniFile::Handler, this);
}

int TnuvIniFile::Handler(void* AUser, const char* ASection, const char* AName, const char* AValue)
{
    auto& Self = *static_cast<TnuvIniFile*>(AUser);
    TSection* Section = Self.Find(ASection);
    if (!Section)
        Section = &Self.FSections.emplace_back(TSection{ASection, {}});
    if (AName && AValue && !FindKey(*Section, AName))
        Section->Keys.emplace_back(AName, AValue);
    return 1;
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
