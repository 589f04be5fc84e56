#pragma once

#include "dal/firebird/nuvDALQueryFB.h"
#include "dal/firebird/nuvFbQueryDataSet.h"

#include <memory>
#include <string>
#include <string_view>

namespace nuv
{

/// The query of the "Firebird-IB" connection: its dataset is a TnuvFbQueryDataSet. Execute runs one
/// statement with named placeholders and values set for them as a prepared statement with the values
/// bound; any other text runs as a script (statements separated by ";", SET TERM understood).
class TnuvDALQueryFB_IB : public TnuvDALQueryFB
{
  public:
    ~TnuvDALQueryFB_IB() override;
    const char* ClassName() const noexcept override;

    void SetActive(bool AActive) override;
    std::string GetSQL() const override;
    void SetSQL(const std::string& AText) override;

  protected:
    friend class TnuvDALQuery;
    TnuvDALQueryFB_IB() = default;

    int GetRecordCount() override;
    bool GetActive() const override;
    /// Binds the values set with SetParameterValue when the text is one statement with placeholders
    /// (HasParamValuesToBind), else runs the text as a script.
    void InternalExecute() override;
    void InternalSetParameterValue(std::string_view AName, const TVariant& AValue) override;
    std::unique_ptr<TDataSet> CreateDataset() override;
    void InternalPrepare() override;

  private:
    /// The dataset as a TnuvFbQueryDataSet; raises EnuvDALQuery for a dataset of another class.
    TnuvFbQueryDataSet& Query() const;
};

} // namespace nuv
