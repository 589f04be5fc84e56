#pragma once

#include "codebench/FDTBGenerateCodeAssignFieldsValues.h"
#include "forms/libFCommonList.h"

#include <string>
#include <vector>

class QMenu;
class QToolButton;

namespace nuv
{

class TnuvDODefView;
class TnuvDODefViewField;

/// The fields of one view: name, data type, the table field's data type, SQL expression and caption.
/// Rows can be marked (several at once, or all of one table alias); the marked names (all names when no
/// row is marked) go to the clipboard or into the code generator. The navigator sets the view (SetDODView) and
/// refreshes the list; the list has no edit form.
class TfrmDTBDODViewFieldList : public TlibFrmCommonList
{
    Q_OBJECT

  public:
    explicit TfrmDTBDODViewFieldList(QWidget* AOwner = nullptr);

    /// The view whose fields are shown, or nullptr; not owned. Another view than the shown one empties
    /// the list at once (its rows point into the old view); the new rows come with the next refresh.
    void SetDODView(TnuvDODefView* AView);
    TnuvDODefView* DODView() const noexcept { return FDODView; }
    /// Names in the title what the list shows: the definition, the view and the file (its whole path in
    /// the title's tooltip); an empty definition name leaves the plain caption.
    void SetShownTitle(const std::string& ADefinitionName, const std::string& AViewName, const std::string& AFileName);

    /// The definition file and views the generator's templates need, set with the view.
    void SetCodeContext(const TDTBCodeContext& AContext) { FCodeContext = AContext; }

    /// The focused row's field name; empty when no row is focused.
    TVariant GetPKValue() override;
    /// Does nothing: a refresh focuses the first row.
    void SetPKValue(const TVariant& AValue) override;

    /// Appends the field name of every marked row, in display order.
    void RetrieveMarkedFieldNames(std::vector<std::string>& AList) const;
    /// What copying and the generator work on: the marked rows' field names, or every row's when none is
    /// marked (a view's whole field list is what one most often wants). Reports a list without fields and
    /// returns nothing then.
    std::vector<std::string> RetrieveFieldNamesToUse() const;
    /// As RetrieveFieldNamesToUse, the view fields themselves.
    std::vector<const TnuvDODefViewField*> RetrieveFieldsToUse() const;
    /// The view field of a row, or nullptr.
    TnuvDODefViewField* RetrieveViewField(TnuvVirtualNode* ANode) const;

    TnuvAction* actCopyFieldNames = nullptr;
    TnuvAction* actSelectAll = nullptr;
    TnuvAction* actSelectAllTblAlias = nullptr;
    TnuvAction* actSelectInvert = nullptr;
    TnuvAction* actSelectClear = nullptr;
    TnuvAction* actCodeGenerateFielsAssignment = nullptr;
    QToolButton* tbSimpleCopy = nullptr;
    QMenu* mnuPopSimpleCopy = nullptr;

    void actCopyFieldNamesExecute();
    void actSelectAllExecute();
    void actSelectAllTblAliasExecute();
    void actSelectInvertExecute();
    void actSelectClearExecute();
    void actCodeGenerateFielsAssignmentExecute();
    void tbSimpleCopyClick();

  protected:
    void InternalInit() override;
    void InternalActionInitGridMain() override;
    void InternalActionDisplay() override;
    const TnuvFormClass* RetrieveEditHostClass() override;
    const TnuvFormClass* RetrieveEditClass() override;

  private:
    void CreateFieldListActions();
    void grdMainGetText(TnuvVirtualNode* ANode, int AColumn, std::string& ACellText) const;

    TnuvDODefView* FDODView = nullptr;
    TDTBCodeContext FCodeContext;
};

} // namespace nuv
