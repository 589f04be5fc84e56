#pragma once

#include "dod/nuvDataObjectTypes.h"
#include "forms/nuvFCommon.h"

#include <string>
#include <vector>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace nuv
{

/// The languages the generator writes.
enum class TDTBCodeLanguage
{
    clPascal,
    clCpp
};

/// What the generator writes: the assignment lines, a loop that reads the view, a filter over the fields,
/// or the data object class of the definition.
enum class TDTBCodeTemplate
{
    ctAssignment,
    ctReadLoop,
    ctFilter,
    ctClassSkeleton
};

/// What the generator knows of one field: its name in the view, the table field a filter names (empty:
/// none, a count over nothing) and the data types of both.
struct TDTBCodeField
{
    std::string Name;
    std::string TblFieldAlias;
    TnuvDODefDataType DataType = TnuvDODefDataType::dodtString;
    TnuvDODefDataType TblDataType = TnuvDODefDataType::dodtString;
};

/// What the generator knows of the definition: its file (a data object class is named after it) and the
/// view the fields come from (a loop over another view than the main one makes that view active first).
struct TDTBCodeContext
{
    std::string FileName;
    std::string ViewName;
    std::string MainViewName;
};

/// The expression that reaches field AFieldName of the data object variable AVariableName; an empty
/// variable name addresses the object the code runs in. Pascal: "LdoDest.Field['Kundennr'].Value";
/// C++: "LdoDest->GetField("Kundennr")". Names go in as they are (in C++ only '\' and '"' are escaped,
/// so that the string literal stays one).
std::string BuildFieldCode(const std::string& AVariableName, const std::string& AFieldName,
                           TDTBCodeLanguage ALanguage = TDTBCodeLanguage::clPascal);
/// One assignment line per field name, in order: the destination field takes the source field's value.
/// Pascal: "  <dest> := <src>;"; C++: "  <dest>.SetValue(<src>.GetValue());".
std::vector<std::string> GenerateCodeLines(const std::string& ADestName, const std::string& ASourceName,
                                           const std::vector<std::string>& AFieldNames,
                                           TDTBCodeLanguage ALanguage = TDTBCodeLanguage::clPascal);

/// The lines of a template: the assignment lines (GenerateCodeLines), a read loop over the view with one
/// typed value per field (ASourceName the data object), a filter with one condition per field's table field
/// and a value of its type, or the data object class named after the definition's file with what the
/// library needs of it. Names become string literals of the language; identifiers made of field names keep
/// letters, digits and '_' only.
std::vector<std::string> GenerateTemplateLines(TDTBCodeTemplate ATemplate, TDTBCodeLanguage ALanguage,
                                               const std::string& ADestName, const std::string& ASourceName,
                                               const std::vector<TDTBCodeField>& AFields,
                                               const TDTBCodeContext& AContext);

/// The modal dialog that writes the assignment lines for the marked fields: destination and source
/// variable names (defaults "LdoDest" and "LdoSrc"), the language (Pascal, or C++), the template, and the
/// code, generated when shown and again at every change of a name, the language or the template. Names,
/// language and template are kept in the toolbox's settings. Ctrl+A copies the code wherever the focus is, also in the
/// text boxes.
class TfrmDTBGenerateCodeAssignFieldsValues : public TfrmCommon
{
    Q_OBJECT

  public:
    explicit TfrmDTBGenerateCodeAssignFieldsValues(QWidget* AOwner = nullptr);

    void AddFieldName(const std::string& AName);
    /// As AddFieldName, with what the templates beyond the assignment need.
    void AddField(const TDTBCodeField& AField);
    void SetCodeContext(const TDTBCodeContext& AContext) { FContext = AContext; }
    /// Replaces the memo's lines by the generated ones.
    void GenerateCode(const QString& ADestName, const QString& ASourceName);

    QWidget* pnlTop = nullptr;
    QLineEdit* txtDODestName = nullptr;
    QLineEdit* txtDOSourceName = nullptr;
    QComboBox* cboLanguage = nullptr;
    QComboBox* cboTemplate = nullptr;
    QPushButton* cmdCopyCode = nullptr;
    QPlainTextEdit* txtCode = nullptr;
    TnuvAction* actCopyCode = nullptr;
    TnuvAction* actCloseForm = nullptr;

    const std::vector<std::string>& FieldNames() const noexcept { return FFieldNames; }
    TDTBCodeLanguage Language() const;
    TDTBCodeTemplate Template() const;

  protected:
    void FormCreate() override;
    void showEvent(QShowEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

  private:
    void txtDONameChange();
    void cboLanguageChange();
    /// Enables the name boxes the chosen template uses.
    void UpdateNameBoxes();
    void actCopyCodeExecute();

    std::vector<std::string> FFieldNames;
    std::vector<TDTBCodeField> FFields;
    TDTBCodeContext FContext;
};

} // namespace nuv
