#pragma once

#include "dataobject/nuvDataObject.h"

#include <iosfwd>
#include <string>
#include <string_view>

namespace nuv
{

/// A data object whose definition comes from a stream (the editor's serialised definition) instead of a
/// definition file. Create it with TnuvCustomDataObject::Create<TDODEditGenericDataObject>(connection).
class TDODEditGenericDataObject : public TnuvCustomDataObject
{
    friend class TnuvCustomDataObject;

  public:
    static const TnuvDataObjectClass& ClassInfo();
    const TnuvDataObjectClass& ClassType() const noexcept override;

    /// Loads the definition from the .dod document in AStream (the class name, with its T, as the
    /// definition's data object class name) and prepares the query. Errors of the reader propagate.
    void LoadFromStream(std::istream& AStream);
    /// Makes the view AName active and prepares the query again; an unknown name is the definition's error.
    void SelectActiveView(std::string_view AName);
    /// The current select statement of the definition, filters included.
    std::string GetSQLText() const;

  protected:
    using TnuvCustomDataObject::TnuvCustomDataObject;
};

} // namespace nuv
