/*
 * Registers TDODEditGenericDataObject under its name, with TnuvCustomDataObject as parent and a
 * construct function, and reruns InitQuery on the query whenever the definition is loaded or the
 * active view changes.
 */
#include "objwright/DODEditGenericDataObject.h"

namespace nuv
{

const TnuvDataObjectClass& TDODEditGenericDataObject::ClassInfo()
{
    static const TnuvDataObjectClass Info("TDODEditGenericDataObject", &TnuvCustomDataObject::ClassInfo(),
                                          &Construct<TDODEditGenericDataObject>);
    return Info;
}

const TnuvDataObjectClass& TDODEditGenericDataObject::ClassType() const noexcept
{
    return ClassInfo();
}

void TDODEditGenericDataObject::LoadFromStream(std::istream& AStream)
{
    GetDODef().InitDefinition(ClassName(), AStream);
    // The query is set up only after InitDefinition has read the stream.
    InitQuery(GetQuery());
}

void TDODEditGenericDataObject::SelectActiveView(std::string_view AName)
{
    TnuvCustomDataObject::SelectActiveView(AName);
    InitQuery(GetQuery());
}

std::string TDODEditGenericDataObject::GetSQLText() const
{
    return GetDODef().GetSQLSelect();
}

} // namespace nuv
