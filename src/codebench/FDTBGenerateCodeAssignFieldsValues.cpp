#include "codebench/FDTBGenerateCodeAssignFieldsValues.h"

#include "codebench/DTBConsts.h"
#include "codebench/DTBLayout.h"

#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace nuv
{

namespace
{
std::string CppStringLiteral(const std::string& AText)
{
    std::string LLiteral = "\"";
    for (const char LChar : AText)
    {
        if (LChar == '\\' || LChar == '"')
            LLiteral += '\\';
        LLiteral += LChar;
    }
    return LLiteral + "\"";
}
} // namespace

std::string BuildFieldCode(const std::string& AVariableName, const std::string& AFieldName, TDTBCodeLanguage ALanguage)
{
    if (ALanguage == TDTBCodeLanguage::clCpp)
        return (AVariableName.empty() ? std::string() : AVariableName + "->") + "GetField(" +
               CppStringLiteral(AFieldName) + ")";
    return (AVariableName.empty() ? std::string() : AVariableName + ".") + "Field['" + AFieldName + "'].Value";
}

std::vector<std::string> GenerateCodeLines(const std::string& ADestName, const std::string& ASourceName,
                                           const std::vector<std::string>& AFieldNames, TDTBCodeLanguage ALanguage)
{
    std::vector<std::string> LLines;
    for (const std::string& LName : AFieldNames)
    {
        const std::string LDest = BuildFieldCode(ADestName, LName, ALanguage);
        const std::string LSource = BuildFieldCode(ASourceName, LName, ALanguage);
        if (ALanguage == TDTBCodeLanguage::clCpp)
            LLines.push_back("  " + LDest + ".SetValue(" + LSource + ".GetValue());");
        else
            LLines.push_back("  " + LDest + " := " + LSource + ";");
    }
    return LLines;
}

TfrmDTBGenerateCodeAssignFieldsValues::TfrmDTBGenerateCodeAssignFieldsValues(QWidget* AOwner)
    : TfrmCommon(AOwner, Qt::Dialog)
{
    setWindowTitle(ToQt(SDTBGeneratorCaption));
    resize(560, 320);
    auto* LLayout = new QVBoxLayout(pnlFormMain);
    LLayout->setContentsMargins(0, 0, 0, 0);

    pnlTop = new QWidget(pnlFormMain);
    pnlTop->setFixedHeight(57);
    auto* LTop = new QGridLayout(pnlTop);
    LTop->setContentsMargins(6, 2, 6, 2);
    txtDODestName = new QLineEdit(pnlTop);
    txtDOSourceName = new QLineEdit(pnlTop);
    cboLanguage = new QComboBox(pnlTop);
    cboLanguage->addItem(ToQt(SDTBLanguagePascal));
    cboLanguage->addItem(ToQt(SDTBLanguageCpp));
    cmdCopyCode = new QPushButton(pnlTop);
    LTop->addWidget(new QLabel(ToQt(SDTBDestLabel), pnlTop), 0, 1);
    LTop->addWidget(new QLabel(ToQt(SDTBSourceLabel), pnlTop), 0, 2);
    LTop->addWidget(new QLabel(ToQt(SDTBLanguageLabel), pnlTop), 0, 3);
    LTop->addWidget(new QLabel(ToQt(SDTBVariableNameLabel), pnlTop), 1, 0);
    LTop->addWidget(txtDODestName, 1, 1);
    LTop->addWidget(txtDOSourceName, 1, 2);
    LTop->addWidget(cboLanguage, 1, 3);
    LTop->addWidget(cmdCopyCode, 1, 4);
    LLayout->addWidget(pnlTop);

    txtCode = new QPlainTextEdit(pnlFormMain);
    QFont LFont(QStringLiteral("Courier New"), 8);
    LFont.setStyleHint(QFont::Monospace);
    txtCode->setFont(LFont);
    txtCode->setLineWrapMode(QPlainTextEdit::NoWrap);
    LLayout->addWidget(txtCode, 1);

    actCopyCode = alMain->Add(ToQt(SDTBCopyCodeCaption), ToQt(SDTBCopyCodeHint), QKeySequence(Qt::CTRL | Qt::Key_A),
                              [this] { actCopyCodeExecute(); });
    actCloseForm =
        alMain->Add(ToQt(SDTBCloseFormCaption), QString(), QKeySequence(Qt::Key_Escape), [this] { close(); });
    nuvBindButtonToAction(cmdCopyCode, actCopyCode);
    for (QWidget* LTextBox : std::initializer_list<QWidget*>{txtDODestName, txtDOSourceName, txtCode})
        LTextBox->installEventFilter(this);
}

void TfrmDTBGenerateCodeAssignFieldsValues::FormCreate()
{
    TfrmCommon::FormCreate();
    txtDODestName->setText(ToQt(SDTBDefaultDestName));
    txtDOSourceName->setText(ToQt(SDTBDefaultSourceName));
    cboLanguage->setCurrentIndex(
        DTBReadSetting(QStringLiteral("Generator/Language")).toString() == ToQt(SDTBLanguageCpp) ? 1 : 0);
    // Bound after the defaults are set, so that setting them does not generate.
    connect(txtDODestName, &QLineEdit::textChanged, this, [this] { txtDONameChange(); });
    connect(txtDOSourceName, &QLineEdit::textChanged, this, [this] { txtDONameChange(); });
    connect(cboLanguage, &QComboBox::currentIndexChanged, this, [this] { cboLanguageChange(); });
}

void TfrmDTBGenerateCodeAssignFieldsValues::showEvent(QShowEvent* AEvent)
{
    TfrmCommon::showEvent(AEvent);
    txtDONameChange();
}

void TfrmDTBGenerateCodeAssignFieldsValues::AddFieldName(const std::string& AName)
{
    FFieldNames.push_back(AName);
}

TDTBCodeLanguage TfrmDTBGenerateCodeAssignFieldsValues::Language() const
{
    return cboLanguage->currentIndex() == 1 ? TDTBCodeLanguage::clCpp : TDTBCodeLanguage::clPascal;
}

void TfrmDTBGenerateCodeAssignFieldsValues::GenerateCode(const QString& ADestName, const QString& ASourceName)
{
    QStringList LLines;
    for (const std::string& LLine : GenerateCodeLines(FromQt(ADestName), FromQt(ASourceName), FFieldNames, Language()))
        LLines << ToQt(LLine);
    txtCode->setPlainText(LLines.join(QLatin1Char('\n')));
}

void TfrmDTBGenerateCodeAssignFieldsValues::txtDONameChange()
{
    GenerateCode(txtDODestName->text(), txtDOSourceName->text());
}

void TfrmDTBGenerateCodeAssignFieldsValues::cboLanguageChange()
{
    DTBWriteSetting(QStringLiteral("Generator/Language"), cboLanguage->currentText());
    txtDONameChange();
}

bool TfrmDTBGenerateCodeAssignFieldsValues::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // A text box claims Ctrl+A (select all) before shortcuts are looked at; declining that claim lets the
    // copy command have the key, wherever the focus is.
    if (AEvent->type() == QEvent::ShortcutOverride &&
        QKeySequence(static_cast<QKeyEvent*>(AEvent)->keyCombination()) == actCopyCode->shortcut())
        return true;
    return TfrmCommon::eventFilter(AWatched, AEvent);
}

void TfrmDTBGenerateCodeAssignFieldsValues::actCopyCodeExecute()
{
    // The memo keeps its lines with LF; the clipboard gets them with the platform's line break. Without
    // code the clipboard keeps what it has.
    QString LText = txtCode->toPlainText();
    if (LText.isEmpty())
        return;
    LText.replace(QLatin1Char('\n'), QString::fromLatin1(SDTBLineBreak));
    QGuiApplication::clipboard()->setText(LText);
}

} // namespace nuv
