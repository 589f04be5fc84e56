#pragma once

#include "dod/nuvDataObjectDefinition.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace nuv
{

/// The key of a child element named AName of the element with the key AParentKey, as TnuvDODefFileExtras
/// names places: the path of element names from the root, an item's element with the item's identity (alias
/// or name): "Tables/Table=K", "Views/View=Main/Fields".
std::string DODFileChildKey(std::string_view AParentKey, std::string_view AName,
                            std::optional<std::string_view> AIdentity);

/// Moves what AExtras keeps at or inside the elements of renamed items to their new places. ARenames maps the
/// key of an item's element as it was loaded to its key now; the items must not lie inside one another
/// (tables, table fields, views).
void RenameFileExtrasItems(TnuvDODefFileExtras& AExtras, const std::map<std::string, std::string>& ARenames);

} // namespace nuv
