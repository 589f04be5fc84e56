#pragma once

#include "dataobject/nuvDataObject.h"

#include <memory>
#include <string>
#include <string_view>

namespace nuv
{

class TnuvDALConnection;

/// Creates data objects from their class references, and keeps the process-wide registry of data object
/// classes by name, so that a class can be looked up by its name. The application service provider
/// owns one manager.
class TnuvDataObjectManager
{
  public:
    /// A new data object of ADOClass on AConnection, made through its virtual constructor (for a
    /// TnuvDataObject descendant this loads its definition file). The caller owns it. Raises
    /// EnuvDataObject for a class without constructor.
    std::unique_ptr<TnuvCustomDataObject> CreateInstance(TnuvDALConnection& AConnection,
                                                         const TnuvDataObjectClass& ADOClass) const;
    /// As above for the registered class named AClassName (ASCII case-insensitively); raises
    /// EnuvDataObject when no class of that name is registered.
    std::unique_ptr<TnuvCustomDataObject> CreateInstance(TnuvDALConnection& AConnection,
                                                         std::string_view AClassName) const;
    /// A new data object on AConnection whose definition is read from the .dod file AFileName, with no
    /// class of its own: a TnuvCustomDataObject, whose data object class name in the definition is the
    /// file's name without folder and extension. The caller owns it. Errors of the reader propagate
    /// (EnuvDataObjectDefinition for a missing file).
    std::unique_ptr<TnuvCustomDataObject> CreateInstanceFromFile(TnuvDALConnection& AConnection,
                                                                 const std::string& AFileName) const;

    /// Registers ADOClass (which lives as long as the process) under its class name; a class registered
    /// again under the same name replaces the earlier one. TnuvCustomDataObject and TnuvDataObject are
    /// always registered.
    static void RegisterClass(const TnuvDataObjectClass& ADOClass);
    /// The registered class named AClassName, or nullptr.
    static const TnuvDataObjectClass* FindClass(std::string_view AClassName);
    /// The registered class named AClassName; raises EnuvDataObject when there is none.
    static const TnuvDataObjectClass& RetrieveClass(std::string_view AClassName);
};

} // namespace nuv
