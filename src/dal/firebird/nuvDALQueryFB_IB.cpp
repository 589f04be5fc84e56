/*
 * Maps every query operation onto the TnuvFbQueryDataSet this query owns. CreateDataset makes that
 * dataset, Query() takes it back from the base class with its class checked, and the getters and
 * setters pass straight to it. Execute needs the dataset to have a database. A statement with
 * bound values goes through ExecSQL, which gives the affected-row count, and any other text goes
 * through RunScript.
 */
#include "dal/firebird/nuvDALQueryFB_IB.h"

#include "dal/firebird/nuvFbDatabase.h"
#include "dal/firebird/nuvFbScript.h"
#include "dal/nuvDALMessages.h"

namespace nuv
{

TnuvDALQueryFB_IB::~TnuvDALQueryFB_IB() = default;

const char* TnuvDALQueryFB_IB::ClassName() const noexcept
{
    return "TnuvDALQueryFB_IB";
}

TnuvFbQueryDataSet& TnuvDALQueryFB_IB::Query() const
{
    // Every other method reaches the dataset through here, so a dataset of the wrong class fails
    // at its first use.
    return DataSetAs<TnuvFbQueryDataSet>(nuvdal::SIBQueryDataset);
}

std::unique_ptr<TDataSet> TnuvDALQueryFB_IB::CreateDataset()
{
    return std::make_unique<TnuvFbQueryDataSet>();
}

int TnuvDALQueryFB_IB::GetRecordCount()
{
    TnuvFbQueryDataSet& Data = Query();
    // RecordCount fetches every row; the current row stays current.
    return static_cast<int>(Data.RecordCount());
}

bool TnuvDALQueryFB_IB::GetActive() const
{
    return Query().Active();
}

void TnuvDALQueryFB_IB::SetActive(bool AActive)
{
    Query().SetActive(AActive);
}

void TnuvDALQueryFB_IB::InternalExecute()
{
    TnuvFbQueryDataSet& Data = Query();
    // The database is checked before FRowsAffected is reset, so a missing database leaves the
    // previous count as it was.
    nuvfb::TFbDatabase* Database = Data.Database();
    if (!Database)
        throw EDatabaseError("Datenbank nicht zugewiesen");
    FRowsAffected = -1; // also after a failed command or a script, which tells no count
    // Only ExecSQL yields a count; a script run leaves FRowsAffected at -1.
    if (Data.HasParamValuesToBind())
        FRowsAffected = Data.ExecSQL();
    else
        nuvfb::RunScript(*Database, Data.SQL());
}

void TnuvDALQueryFB_IB::InternalPrepare()
{
    Query().Prepare();
}

void TnuvDALQueryFB_IB::InternalSetParameterValue(std::string_view AName, const TVariant& AValue)
{
    Query().SetParamValue(AName, AValue);
}

std::string TnuvDALQueryFB_IB::GetSQL() const
{
    return Query().SQL();
}

void TnuvDALQueryFB_IB::SetSQL(const std::string& AText)
{
    Query().SetSQL(AText);
}

} // namespace nuv
