#pragma once

// A data object whose definition is read from a text, for the tests and their helper processes.

#include "dataobject/nuvDataObject.h"

#include <sstream>
#include <string>

using namespace nuv;

namespace nuvtest
{

/// TSelf derives from TTextDataObject<TSelf>, names its class in a member ObjectClassName, inherits the
/// constructor and is a friend of TnuvCustomDataObject (which constructs it); it adds the hooks a test
/// steers.
template <class TSelf> class TTextDataObject : public TnuvCustomDataObject
{
  public:
    static const TnuvDataObjectClass& ClassInfo()
    {
        static const TnuvDataObjectClass Info(TSelf::ObjectClassName, &TnuvCustomDataObject::ClassInfo(),
                                              &Construct<TSelf>);
        return Info;
    }
    const TnuvDataObjectClass& ClassType() const noexcept override { return ClassInfo(); }
    /// Reads the definition ADod (the text of a .dod file) and prepares the query for it.
    void Load(const std::string& ADod)
    {
        std::istringstream Stream(ADod);
        GetDODef().InitDefinition(ClassName(), Stream);
        InitQuery(GetQuery());
    }

  protected:
    using TnuvCustomDataObject::TnuvCustomDataObject;
};

} // namespace nuvtest
