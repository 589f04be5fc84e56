#pragma once

#include "forms/nuvFCommon.h"

class QSplitter;

namespace nuv
{

class TDODLibDataObjectDefinition;
class TfrmDODTableFieldList;
class TfrmDODTableList;

/// The workspace's first page "Datenpersistenz": the table list above, the table field list below.
class TfrmDODPersistanceEdit : public TfrmCommon
{
    Q_OBJECT

  public:
    explicit TfrmDODPersistanceEdit(QWidget* AOwner = nullptr);

    /// Hands the definition (borrowed) to both lists.
    void SetDODMain(TDODLibDataObjectDefinition* ADODMain);
    /// The table list's definition.
    TDODLibDataObjectDefinition* GetDODMain() const;
    /// Refreshes the table list, then the table field list.
    void ActionRefresh();

    QWidget* pnlTableList = nullptr;
    QSplitter* spTableHeight = nullptr;
    QWidget* pnlFieldList = nullptr;
    TfrmDODTableList* FFrmTables = nullptr;
    TfrmDODTableFieldList* FFrmTableFields = nullptr;

  protected:
    void FormCreate() override;
};

} // namespace nuv
