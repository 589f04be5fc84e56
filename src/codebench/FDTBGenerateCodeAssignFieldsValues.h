#pragma once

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

/// The modal dialog that writes the assignment lines for the marked fields: destination and source
/// variable names (defaults "LdoDest" and "LdoSrc"), the language (Pascal, or C++; the last one chosen is
/// kept in the toolbox's settings), and the code, generated when shown and again at every change of a name
/// or the language. Ctrl+A copies the code wherever the focus is, also in the text boxes.
class TfrmDTBGenerateCodeAssignFieldsValues : public TfrmCommon
{
    Q_OBJECT

  public:
    explicit TfrmDTBGenerateCodeAssignFieldsValues(QWidget* AOwner = nullptr);

    void AddFieldName(const std::string& AName);
    /// Replaces the memo's lines by the generated ones.
    void GenerateCode(const QString& ADestName, const QString& ASourceName);

    QWidget* pnlTop = nullptr;
    QLineEdit* txtDODestName = nullptr;
    QLineEdit* txtDOSourceName = nullptr;
    QComboBox* cboLanguage = nullptr;
    QPushButton* cmdCopyCode = nullptr;
    QPlainTextEdit* txtCode = nullptr;
    TnuvAction* actCopyCode = nullptr;
    TnuvAction* actCloseForm = nullptr;

    const std::vector<std::string>& FieldNames() const noexcept { return FFieldNames; }
    TDTBCodeLanguage Language() const;

  protected:
    void FormCreate() override;
    void showEvent(QShowEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

  private:
    void txtDONameChange();
    void cboLanguageChange();
    void actCopyCodeExecute();

    std::vector<std::string> FFieldNames;
};

} // namespace nuv
