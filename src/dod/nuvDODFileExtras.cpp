#include "dod/nuvDODFileExtras.h"

namespace nuv
{

std::string DODFileChildKey(std::string_view AParentKey, std::string_view AName,
                            std::optional<std::string_view> AIdentity)
{
    std::string Result(AParentKey);
    if (!Result.empty())
        Result += '/';
    Result += AName;
    if (AIdentity)
    {
        Result += '=';
        Result += *AIdentity;
    }
    return Result;
}

namespace
{
/// AKey with the renamed item it lies at or inside replaced by its new key.
void RenameKey(std::string& AKey, const std::map<std::string, std::string>& ARenames)
{
    // The item's key is AKey itself or AKey up to one of its '/': the greatest key not above AKey is the one
    // to try first, but an identity may hold a '/', so each cut is tried.
    for (std::size_t End = AKey.size(); End != std::string::npos && End > 0; End = AKey.rfind('/', End - 1))
    {
        const auto It = ARenames.find(AKey.substr(0, End));
        if (It != ARenames.end())
        {
            AKey.replace(0, End, It->second);
            return;
        }
    }
}
} // namespace

void RenameFileExtrasItems(TnuvDODefFileExtras& AExtras, const std::map<std::string, std::string>& ARenames)
{
    if (ARenames.empty())
        return;
    for (TnuvDODefKeptNode& Node : AExtras.Nodes)
        for (std::string* Key : {&Node.Anchor, &Node.Key, &Node.Parent})
            RenameKey(*Key, ARenames);
    for (TnuvDODefKeptAttribute& Attribute : AExtras.Attributes)
        RenameKey(Attribute.Element, ARenames);
}

} // namespace nuv
