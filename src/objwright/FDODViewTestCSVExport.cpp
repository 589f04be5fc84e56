/*
 * Asks how the view test's rows are written as CSV and to which file. Format reads the widgets
 * back into a TViewTestCSVFormat and FileName returns the trimmed path. accept keeps the dialog
 * open until a file name is given, and the browse button opens a save dialog that starts from the
 * name already typed.
 */
#include "objwright/FDODViewTestCSVExport.h"

#include "forms/nuvFApplication.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>

namespace nuv
{

namespace
{
inline constexpr const char* SCSVExportCaption = "CSV Export";
inline constexpr const char* SCSVExportFilter = "CSV Datei (*.csv)|*.csv|Alle Dateien (*)|*.*";
inline constexpr const char* SCSVExportNoFile = "Bitte einen Dateinamen angeben.";

/// Two radio buttons side by side in one group, the first checked.
QWidget* RadioPair(QWidget* AParent, QRadioButton*& AFirst, const QString& AFirstCaption, QRadioButton*& ASecond,
                   const QString& ASecondCaption)
{
    auto* LBox = new QWidget(AParent);
    auto* LLayout = new QHBoxLayout(LBox);
    // No margins, so the pair lines up with the other fields of the form.
    LLayout->setContentsMargins(0, 0, 0, 0);
    AFirst = new QRadioButton(AFirstCaption, LBox);
    ASecond = new QRadioButton(ASecondCaption, LBox);
    // Each pair gets its own button group owned by its box, so checking one button clears only its
    // partner.
    auto* LGroup = new QButtonGroup(LBox);
    LGroup->addButton(AFirst);
    LGroup->addButton(ASecond);
    AFirst->setChecked(true);
    LLayout->addWidget(AFirst);
    LLayout->addWidget(ASecond);
    LLayout->addStretch();
    return LBox;
}
} // namespace

TfrmDODViewTestCSVExport::TfrmDODViewTestCSVExport(QWidget* AOwner, const QString& AProposedFileName) : QDialog(AOwner)
{
    setWindowTitle(QString::fromUtf8(SCSVExportCaption));
    auto* LLayout = new QFormLayout(this);
    cboSeparator = new QComboBox(this);
    // The item data holds the separator character that Format reads back.
    cboSeparator->addItem(QStringLiteral("Semikolon ( ; )"), QChar(';'));
    cboSeparator->addItem(QStringLiteral("Komma ( , )"), QChar(','));
    LLayout->addRow(QStringLiteral("&Trennzeichen:"), cboSeparator);
    LLayout->addRow(QStringLiteral("Dezimalzeichen:"), RadioPair(this, optDecimalComma, QStringLiteral("Ko&mma"),
                                                                 optDecimalPoint, QStringLiteral("&Punkt")));
    LLayout->addRow(QStringLiteral("Werte:"), RadioPair(this, optAsShown, QStringLiteral("wie &angezeigt"), optRaw,
                                                        QStringLiteral("&roh (neutrale Textform)")));
    auto* LFileBox = new QWidget(this);
    auto* LFileLayout = new QHBoxLayout(LFileBox);
    LFileLayout->setContentsMargins(0, 0, 0, 0);
    txtFileName = new QLineEdit(AProposedFileName, LFileBox);
    txtFileName->setMinimumWidth(360);
    auto* LChoose = new QPushButton(QStringLiteral("..."), LFileBox);
    // Not an auto-default button, so Enter in the file name triggers OK rather than the browse
    // button.
    LChoose->setAutoDefault(false);
    connect(LChoose, &QPushButton::clicked, this, [this] { ChooseFile(); });
    LFileLayout->addWidget(txtFileName, 1);
    LFileLayout->addWidget(LChoose);
    LLayout->addRow(QStringLiteral("&Datei:"), LFileBox);
    auto* LButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    LButtons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbruch"));
    connect(LButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(LButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    LLayout->addRow(LButtons);
}

TViewTestCSVFormat TfrmDODViewTestCSVExport::Format() const
{
    TViewTestCSVFormat LFormat;
    // Both offered separators are ASCII, so converting to Latin-1 loses nothing.
    LFormat.Separator = cboSeparator->currentData().toChar().toLatin1();
    // One radio of the pair is always checked, so a point is chosen whenever comma is not.
    LFormat.DecimalSeparator = optDecimalComma->isChecked() ? ',' : '.';
    LFormat.AsShown = optAsShown->isChecked();
    return LFormat;
}

QString TfrmDODViewTestCSVExport::FileName() const
{
    // Trimmed, so a name of only spaces counts as empty in accept.
    return txtFileName->text().trimmed();
}

void TfrmDODViewTestCSVExport::accept()
{
    // Returning without QDialog::accept keeps the dialog open with focus on the file name.
    if (FileName().isEmpty())
    {
        QMessageBox::information(this, windowTitle(), QString::fromUtf8(SCSVExportNoFile));
        txtFileName->setFocus();
        return;
    }
    QDialog::accept();
}

void TfrmDODViewTestCSVExport::ChooseFile()
{
    TnuvOpenFileRequest LRequest;
    LRequest.Parent = this;
    LRequest.Filter = QString::fromUtf8(SCSVExportFilter);
    LRequest.DefaultExt = QStringLiteral("csv");
    // The typed name seeds the save dialog; the field changes only when that dialog is confirmed.
    QString LFileName = FileName();
    if (nuvExecuteSaveFile(LRequest, LFileName))
        txtFileName->setText(LFileName);
}

} // namespace nuv
