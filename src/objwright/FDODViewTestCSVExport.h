#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QRadioButton;

namespace nuv
{

/// How the rows of a view test are written as CSV: the character between fields, the decimal separator
/// of numbers, and whether values are written as the grid shows them ("998,69", "Ja", "20.06.2014") or in
/// their neutral text forms ("998.69", "true", "2014-06-20"). The defaults are the neutral forms that
/// "dodtool run" writes.
struct TViewTestCSVFormat
{
    char Separator = ',';
    char DecimalSeparator = '.';
    bool AsShown = false;
};

/// The export dialog of the view test ("CSV Export"): separator, decimal separator, values as shown or
/// raw, and the file name, proposed from the view's name.
class TfrmDODViewTestCSVExport : public QDialog
{
    Q_OBJECT

  public:
    /// Proposes AProposedFileName and the form German spreadsheets read: ";", decimal comma, as shown.
    TfrmDODViewTestCSVExport(QWidget* AOwner, const QString& AProposedFileName);

    TViewTestCSVFormat Format() const;
    QString FileName() const;

    QComboBox* cboSeparator = nullptr;
    QRadioButton* optDecimalComma = nullptr;
    QRadioButton* optDecimalPoint = nullptr;
    QRadioButton* optAsShown = nullptr;
    QRadioButton* optRaw = nullptr;
    QLineEdit* txtFileName = nullptr;

  protected:
    /// OK only with a file name.
    void accept() override;

  private:
    void ChooseFile();
};

} // namespace nuv
