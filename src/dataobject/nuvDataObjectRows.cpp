#include "dataobject/nuvDataObjectRows.h"

#include "dal/nuvDALQuery.h"
#include "dataobject/nuvDataObject.h"
#include "dataset/nuvDataSet.h"

namespace nuv
{

TnuvDataObjectField TnuvDataObjectRow::operator[](std::string_view AFieldName) const
{
    return FObject->GetField(AFieldName);
}

TnuvDataObjectRows::TIterator& TnuvDataObjectRows::TIterator::operator++()
{
    FOnRow = FObject->Next();
    return *this;
}

TnuvDataObjectRows::TIterator TnuvDataObjectRows::begin() const
{
    // As Insert does: a data object whose select has not run yet runs it now.
    if (!FObject->GetQuery().DataSet().Active())
        FObject->Refresh();
    return TIterator(*FObject, FObject->First());
}

} // namespace nuv
