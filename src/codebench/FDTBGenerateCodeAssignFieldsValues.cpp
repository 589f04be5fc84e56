/*
 * Turns a list of view fields into source text in Pascal or C++, for one of four templates: field
 * assignment, read loop, filter, or data-object class skeleton. Helpers in the unnamed namespace
 * build quoted literals, identifiers, unique local names and each field's value kind.
 * GenerateTemplateLines picks the template and returns the text as lines. The dialog receives its
 * fields (AddField) and context before it is shown. showEvent, and every later change of names,
 * language or template, rebuilds the whole text through GenerateCode. FormCreate restores the
 * names, language and template from settings, the change handlers save them, and the copy action
 * puts the text on the clipboard.
 */
#include "codebench/FDTBGenerateCodeAssignFieldsValues.h"

#include "codebench/DTBConsts.h"
#include "codebench/DTBLayout.h"

#include "foundation/nuvString.h"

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

#include <filesystem>
#include <set>

namespace nuv
{

namespace
{
// Escapes only backslash and double quote, e.g. a"b\c becomes "a\"b\\c"; every other byte is
// copied unchanged.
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

// Keys shared by FormCreate, which reads them, and the change handlers, which write them.
const QString SDestNameKey = QStringLiteral("Generator/DestName");
const QString SSourceNameKey = QStringLiteral("Generator/SourceName");
const QString SLanguageKey = QStringLiteral("Generator/Language");
const QString STemplateKey = QStringLiteral("Generator/Template");

// Doubles each single quote, e.g. it's becomes 'it''s'.
std::string PascalStringLiteral(const std::string& AText)
{
    std::string LLiteral = "'";
    for (const char LChar : AText)
        LLiteral += LChar == '\'' ? std::string("''") : std::string(1, LChar);
    return LLiteral + "'";
}

// ASCII letters, digits and underscore only; every other byte fails, including each byte of a
// multi-byte UTF-8 character.
bool IsIdentifierChar(char AChar)
{
    return (AChar >= 'A' && AChar <= 'Z') || (AChar >= 'a' && AChar <= 'z') || (AChar >= '0' && AChar <= '9') ||
           AChar == '_';
}

/// AText with every character an identifier cannot hold replaced by '_'.
std::string IdentifierOf(const std::string& AText)
{
    // Works byte by byte on a copy, e.g. "Order Date" becomes "Order_Date".
    std::string LName = AText;
    for (char& LChar : LName)
        if (!IsIdentifierChar(LChar))
            LChar = '_';
    return LName;
}

/// One local variable per field, "L" + the field's name; names that come out equal get a number.
std::vector<std::string> LocalNames(const std::vector<std::string>& AFieldNames)
{
    std::vector<std::string> LNames;
    std::set<std::string> LTaken;
    for (const std::string& LFieldName : AFieldNames)
    {
        std::string LName = "L" + IdentifierOf(LFieldName);
        // The suffix counts up from 2 until the name is free. Example: fields "A-B", "A_B" and "A
        // B" all map to "LA_B", so they become LA_B, LA_B2 and LA_B3.
        for (int I = 2; LTaken.count(LName) > 0; ++I)
            LName = "L" + IdentifierOf(LFieldName) + std::to_string(I);
        // Numbered names are recorded too, so a later field named "A_B2" also cannot collide.
        LTaken.insert(LName);
        LNames.push_back(LName);
    }
    return LNames;
}

/// The kinds of value a field's program value has.
enum class TValueKind
{
    // The enumerator order indexes the Types arrays in PascalType and CppReadType; a reorder here
    // must reorder both arrays.
    vkText,
    vkInteger,
    vkDateTime,
    vkBoolean,
    vkFloat,
    vkMoney
};

TValueKind ValueKind(TnuvDODefDataType ADataType, TnuvDODefDataType ATblDataType)
{
    using enum TnuvDODefDataType;
    // A date or time stored as an integer reaches the program as a date-time.
    if (ATblDataType == dodtIntDate || ATblDataType == dodtIntTime)
        return TValueKind::vkDateTime;
    // Otherwise the view's data type decides; any type not listed here becomes text.
    switch (ADataType)
    {
    case dodtInteger:
        return TValueKind::vkInteger;
    case dodtIntDate:
    case dodtIntTime:
    case dodtDate:
    case dodtTime:
    case dodtDateTime:
        return TValueKind::vkDateTime;
    case dodtBoolean:
        return TValueKind::vkBoolean;
    case dodFloat:
        return TValueKind::vkFloat;
    case dodtMoney:
        return TValueKind::vkMoney;
    default:
        return TValueKind::vkText;
    }
}

std::string PascalType(TValueKind AKind)
{
    static const char* const Types[] = {"string", "Integer", "TDateTime", "Boolean", "Double", "Currency"};
    // The enum value is used directly as the index into six entries, one per enumerator.
    return Types[static_cast<int>(AKind)];
}

/// The type a C++ read loop reads the field as (a type Get<T> takes).
std::string CppReadType(TValueKind AKind)
{
    static const char* const Types[] = {"std::string", "int",    "nuv::TLocalDateTime",
                                        "bool",        "double", "nuv::TCurrency"};
    return Types[static_cast<int>(AKind)];
}

/// The declaration of a C++ filter value with a neutral start value, and the variant made of it.
std::pair<std::string, std::string> CppFilterValue(TValueKind AKind, const std::string& AName)
{
    // Each kind gets a constant of its own type with a literal start value, plus the TVariant
    // expression that wraps it. Money is passed as its Scaled value.
    switch (AKind)
    {
    case TValueKind::vkInteger:
        return {"const int " + AName + " = 0;", "nuv::TVariant(" + AName + ")"};
    case TValueKind::vkDateTime:
        return {"const nuv::TDateTime " + AName + " = nuv::EncodeDate(2000, 1, 1);",
                "nuv::TVariant::FromDateTime(" + AName + ")"};
    case TValueKind::vkBoolean:
        return {"const bool " + AName + " = true;", "nuv::TVariant(" + AName + ")"};
    case TValueKind::vkFloat:
        return {"const double " + AName + " = 0.0;", "nuv::TVariant(" + AName + ")"};
    case TValueKind::vkMoney:
        return {"const nuv::TCurrency " + AName + "{0};", "nuv::TVariant::FromCurrencyScaled(" + AName + ".Scaled)"};
    default:
        return {"const std::string " + AName + " = \"\";", "nuv::TVariant(" + AName + ")"};
    }
}

/// "AVariable->" (C++) or "AVariable." (Pascal); nothing for the object the code runs in.
std::string Member(const std::string& AVariableName, TDTBCodeLanguage ALanguage)
{
    if (AVariableName.empty())
        return {};
    // C++ uses pointer member access, Pascal uses dot access.
    return AVariableName + (ALanguage == TDTBCodeLanguage::clCpp ? "->" : ".");
}

/// The call that makes the fields' view active, when it is not the main view (which a new object has).
std::vector<std::string> SelectViewLines(const TDTBCodeContext& AContext, const std::string& AObject,
                                         TDTBCodeLanguage ALanguage)
{
    // No line when the view name is empty or SameText matches it with the main view name.
    if (AContext.ViewName.empty() || SameText(AContext.ViewName, AContext.MainViewName))
        return {};
    if (ALanguage == TDTBCodeLanguage::clCpp)
        return {"  " + AObject + "SelectActiveView(" + CppStringLiteral(AContext.ViewName) + ");"};
    return {"  " + AObject + "SelectActiveView(" + PascalStringLiteral(AContext.ViewName) + ");"};
}

std::vector<std::string> FieldNamesOf(const std::vector<TDTBCodeField>& AFields)
{
    std::vector<std::string> LNames;
    for (const TDTBCodeField& LField : AFields)
        LNames.push_back(LField.Name);
    return LNames;
}

void Append(std::vector<std::string>& ALines, const std::vector<std::string>& AMore)
{
    ALines.insert(ALines.end(), AMore.begin(), AMore.end());
}

std::vector<std::string> ReadLoopLines(TDTBCodeLanguage ALanguage, const std::string& ASourceName,
                                       const std::vector<TDTBCodeField>& AFields, const TDTBCodeContext& AContext)
{
    // An empty source name gives an empty prefix, so the generated calls are unqualified.
    const std::string LObject = Member(ASourceName, ALanguage);
    // LLocals[I] pairs with AFields[I]; both keep the field order.
    const std::vector<std::string> LLocals = LocalNames(FieldNamesOf(AFields));
    std::vector<std::string> LLines;
    if (ALanguage == TDTBCodeLanguage::clCpp)
    {
        // C++ order: select the view, Refresh, then a range-for over Rows().
        Append(LLines, SelectViewLines(AContext, LObject, ALanguage));
        LLines.push_back("  " + LObject + "Refresh();");
        LLines.push_back("  for (const auto& LRow : " + LObject + "Rows())");
        LLines.push_back("  {");
        for (std::size_t I = 0; I < AFields.size(); ++I)
        {
            // Any field may hold Null (a left join, an empty column): the value comes as an optional.
            const std::string LType = CppReadType(ValueKind(AFields[I].DataType, AFields[I].TblDataType));
            // Example for an integer field "ID": const std::optional<int> LID =
            // LRow.GetOptional<int>("ID");
            LLines.push_back("      const std::optional<" + LType + "> " + LLocals[I] + " = LRow.GetOptional<" + LType +
                             ">(" + CppStringLiteral(AFields[I].Name) + ");");
        }
        LLines.push_back("  }");
        return LLines;
    }
    // Pascal puts the locals in a var block before begin, then loops with EOF and Next.
    LLines.push_back("var");
    for (std::size_t I = 0; I < AFields.size(); ++I)
        LLines.push_back("  " + LLocals[I] + ": " + PascalType(ValueKind(AFields[I].DataType, AFields[I].TblDataType)) +
                         ";");
    LLines.push_back("begin");
    Append(LLines, SelectViewLines(AContext, LObject, ALanguage));
    LLines.push_back("  " + LObject + "Refresh;");
    LLines.push_back("  while not " + LObject + "EOF do");
    LLines.push_back("  begin");
    for (std::size_t I = 0; I < AFields.size(); ++I)
        LLines.push_back("    " + LLocals[I] + " := " + LObject + "Field[" + PascalStringLiteral(AFields[I].Name) +
                         "].Value;");
    LLines.push_back("    " + LObject + "Next;");
    LLines.push_back("  end;");
    LLines.push_back("end;");
    return LLines;
}

std::vector<std::string> FilterLines(TDTBCodeLanguage ALanguage, const std::string& ASourceName,
                                     const std::vector<TDTBCodeField>& AFields)
{
    // A filter names table fields: a field without one (a count over nothing) cannot be filtered by.
    std::vector<const TDTBCodeField*> LFields;
    std::vector<std::string> LAliases;
    for (const TDTBCodeField& LField : AFields)
        if (!LField.TblFieldAlias.empty())
        {
            LFields.push_back(&LField);
            LAliases.push_back(LField.TblFieldAlias);
        }
    // Filter locals are named after the table field alias, not the view field name.
    const std::vector<std::string> LLocals = LocalNames(LAliases);
    const std::string LObject = Member(ASourceName, ALanguage);
    const bool LCpp = ALanguage == TDTBCodeLanguage::clCpp;
    std::vector<std::string> LLines;
    // Only Pascal gets a var block; C++ declares its values inline below.
    if (!LCpp)
    {
        LLines.push_back("var");
        for (std::size_t I = 0; I < LFields.size(); ++I)
            LLines.push_back("  " + LLocals[I] + ": " +
                             PascalType(ValueKind(LFields[I]->TblDataType, LFields[I]->TblDataType)) + ";");
        LLines.push_back("begin");
    }
    std::vector<std::string> LConditions;
    for (std::size_t I = 0; I < LFields.size(); ++I)
    {
        // The table data type is passed as both arguments, so it alone decides the kind.
        const TValueKind LKind = ValueKind(LFields[I]->TblDataType, LFields[I]->TblDataType);
        if (!LCpp)
        {
            LConditions.push_back("  " + LObject + "FilterAdd(" + PascalStringLiteral(LAliases[I]) + ", " + LLocals[I] +
                                  ");");
            continue;
        }
        // C++ declarations go straight into LLines, while the FilterAdd calls wait in LConditions,
        // so every declaration comes before FilterClear.
        const auto [LDeclaration, LVariant] = CppFilterValue(LKind, LLocals[I]);
        LLines.push_back("  " + LDeclaration);
        LConditions.push_back("  " + LObject + "FilterAdd(" + CppStringLiteral(LAliases[I]) + ", " + LVariant +
                              ", \"=\");");
    }
    // Emitted order: FilterClear, one FilterAdd per field, then Refresh.
    LLines.push_back("  " + LObject + (LCpp ? "FilterClear();" : "FilterClear;"));
    Append(LLines, LConditions);
    LLines.push_back("  " + LObject + (LCpp ? "Refresh();" : "Refresh;"));
    if (!LCpp)
        LLines.push_back("end;");
    return LLines;
}

std::vector<std::string> ClassSkeletonLines(TDTBCodeLanguage ALanguage, const TDTBCodeContext& AContext)
{
    // The library finds a class's definition by its name: the file's name with a "T" before it.
    const std::string LFile = std::filesystem::path(AContext.FileName).filename().string();
    const std::string LJustName = std::filesystem::path(AContext.FileName).stem().string();
    const std::string LClass = "T" + IdentifierOf(LJustName);
    // Example: "my-orders.dod" has stem "my-orders" and class "Tmy_orders". That differs from
    // "Tmy-orders", so the note names the file as found and suggests "my_orders.dod" instead.
    const std::string LNote = LClass == "T" + LJustName
                                  ? nuvFormat(SDTBSkeletonFileNote, {LFile})
                                  : nuvFormat(SDTBSkeletonNameNote, {LFile, LClass.substr(1) + ".dod"});
    // Pascal gets a uses clause and an empty class declaration after the note.
    if (ALanguage == TDTBCodeLanguage::clPascal)
        return {"uses",  "  nuvDataObject;", "", "type", "  // " + LNote, "  " + LClass + " = class(TnuvDataObject)",
                "  end;"};
    // C++ gets a class whose ClassInfo registers its name, its base class info and
    // Construct<class> as the factory.
    return {"#include \"dataobject/nuvDataObject.h\"",
            "",
            "// " + LNote,
            "class " + LClass + " : public nuv::TnuvDataObject",
            "{",
            "    friend class nuv::TnuvCustomDataObject; // Construct<" + LClass + "> creates it",
            "",
            "  public:",
            "    static const nuv::TnuvDataObjectClass& ClassInfo()",
            "    {",
            "        static const nuv::TnuvDataObjectClass Info(" + CppStringLiteral(LClass) +
                ", &nuv::TnuvDataObject::ClassInfo(), &Construct<" + LClass + ">);",
            "        return Info;",
            "    }",
            "    const nuv::TnuvDataObjectClass& ClassType() const noexcept override { return ClassInfo(); }",
            "",
            "  protected:",
            "    using nuv::TnuvDataObject::TnuvDataObject;",
            "};"};
}
} // namespace

// Example: variable "LDest" and field "ID" give LDest->GetField("ID") in C++ and
// LDest.Field['ID'].Value in Pascal; an empty variable drops the prefix.
std::string BuildFieldCode(const std::string& AVariableName, const std::string& AFieldName, TDTBCodeLanguage ALanguage)
{
    if (ALanguage == TDTBCodeLanguage::clCpp)
        return (AVariableName.empty() ? std::string() : AVariableName + "->") + "GetField(" +
               CppStringLiteral(AFieldName) + ")";
    // The Pascal field name goes between single quotes as it stands, not through
    // PascalStringLiteral.
    return (AVariableName.empty() ? std::string() : AVariableName + ".") + "Field['" + AFieldName + "'].Value";
}

// One statement per field name, e.g. in Pascal: LDest.Field['ID'].Value := LSrc.Field['ID'].Value;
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

std::vector<std::string> GenerateTemplateLines(TDTBCodeTemplate ATemplate, TDTBCodeLanguage ALanguage,
                                               const std::string& ADestName, const std::string& ASourceName,
                                               const std::vector<TDTBCodeField>& AFields,
                                               const TDTBCodeContext& AContext)
{
    switch (ATemplate)
    {
    case TDTBCodeTemplate::ctReadLoop:
        return ReadLoopLines(ALanguage, ASourceName, AFields, AContext);
    case TDTBCodeTemplate::ctFilter:
        return FilterLines(ALanguage, ASourceName, AFields);
    case TDTBCodeTemplate::ctClassSkeleton:
        return ClassSkeletonLines(ALanguage, AContext);
    default:
        // Assignment and any value not listed use the field names alone.
        return GenerateCodeLines(ADestName, ASourceName, FieldNamesOf(AFields), ALanguage);
    }
}

TfrmDTBGenerateCodeAssignFieldsValues::TfrmDTBGenerateCodeAssignFieldsValues(QWidget* AOwner)
    : TfrmCommon(AOwner, Qt::Dialog)
{
    setWindowTitle(ToQt(SDTBGeneratorCaption));
    resize(700, 360);
    // The layout hangs on pnlFormMain: the top panel, then the code memo, which takes all spare
    // height.
    auto* LLayout = new QVBoxLayout(pnlFormMain);
    LLayout->setContentsMargins(0, 0, 0, 0);

    pnlTop = new QWidget(pnlFormMain);
    pnlTop->setFixedHeight(57);
    auto* LTop = new QGridLayout(pnlTop);
    LTop->setContentsMargins(6, 2, 6, 2);
    txtDODestName = new QLineEdit(pnlTop);
    txtDOSourceName = new QLineEdit(pnlTop);
    cboLanguage = new QComboBox(pnlTop);
    // Item order matters: Pascal at index 0, C++ at index 1, as Language() reads it.
    cboLanguage->addItem(ToQt(SDTBLanguagePascal));
    cboLanguage->addItem(ToQt(SDTBLanguageCpp));
    cboTemplate = new QComboBox(pnlTop);
    // This order must match TDTBCodeTemplate's, since Template() casts the index straight to the
    // enum.
    for (const char* LCaption : {SDTBTemplateAssignment, SDTBTemplateReadLoop, SDTBTemplateFilter, SDTBTemplateClass})
        cboTemplate->addItem(ToQt(LCaption));
    cmdCopyCode = new QPushButton(pnlTop);
    // Row 0 holds the column labels for columns 1 to 4; row 1 holds a caption in column 0, then
    // the boxes and the copy button.
    LTop->addWidget(new QLabel(ToQt(SDTBDestLabel), pnlTop), 0, 1);
    LTop->addWidget(new QLabel(ToQt(SDTBSourceLabel), pnlTop), 0, 2);
    LTop->addWidget(new QLabel(ToQt(SDTBLanguageLabel), pnlTop), 0, 3);
    LTop->addWidget(new QLabel(ToQt(SDTBTemplateLabel), pnlTop), 0, 4);
    LTop->addWidget(new QLabel(ToQt(SDTBVariableNameLabel), pnlTop), 1, 0);
    LTop->addWidget(txtDODestName, 1, 1);
    LTop->addWidget(txtDOSourceName, 1, 2);
    LTop->addWidget(cboLanguage, 1, 3);
    LTop->addWidget(cboTemplate, 1, 4);
    LTop->addWidget(cmdCopyCode, 1, 5);
    LLayout->addWidget(pnlTop);

    txtCode = new QPlainTextEdit(pnlFormMain);
    QFont LFont(QStringLiteral("Courier New"), 8);
    LFont.setStyleHint(QFont::Monospace);
    txtCode->setFont(LFont);
    // NoWrap keeps each generated statement on one visible line.
    txtCode->setLineWrapMode(QPlainTextEdit::NoWrap);
    LLayout->addWidget(txtCode, 1);

    // Ctrl+A copies the code; eventFilter keeps the three text boxes from taking that key.
    actCopyCode = alMain->Add(ToQt(SDTBCopyCodeCaption), ToQt(SDTBCopyCodeHint), QKeySequence(Qt::CTRL | Qt::Key_A),
                              [this] { actCopyCodeExecute(); });
    // Escape closes the dialog.
    actCloseForm =
        alMain->Add(ToQt(SDTBCloseFormCaption), QString(), QKeySequence(Qt::Key_Escape), [this] { close(); });
    nuvBindButtonToAction(cmdCopyCode, actCopyCode);
    for (QWidget* LTextBox : std::initializer_list<QWidget*>{txtDODestName, txtDOSourceName, txtCode})
        LTextBox->installEventFilter(this);
}

void TfrmDTBGenerateCodeAssignFieldsValues::FormCreate()
{
    TfrmCommon::FormCreate();
    // The names and choices of the last use, else the defaults.
    txtDODestName->setText(DTBReadSetting(SDestNameKey, ToQt(SDTBDefaultDestName)).toString());
    txtDOSourceName->setText(DTBReadSetting(SSourceNameKey, ToQt(SDTBDefaultSourceName)).toString());
    // The stored value is the language caption; anything but the C++ caption, a missing setting
    // included, selects Pascal.
    cboLanguage->setCurrentIndex(DTBReadSetting(SLanguageKey).toString() == ToQt(SDTBLanguageCpp) ? 1 : 0);
    // findText gives -1 for a missing or unknown caption, which is clamped to the first template.
    cboTemplate->setCurrentIndex(std::max(cboTemplate->findText(DTBReadSetting(STemplateKey).toString()), 0));
    // Brings the box enabling in line with the restored template before anything is shown.
    UpdateNameBoxes();
    // Bound after the start values are set, so that setting them does not generate.
    connect(txtDODestName, &QLineEdit::textChanged, this, [this] {
        DTBWriteSetting(SDestNameKey, txtDODestName->text());
        txtDONameChange();
    });
    connect(txtDOSourceName, &QLineEdit::textChanged, this, [this] {
        DTBWriteSetting(SSourceNameKey, txtDOSourceName->text());
        txtDONameChange();
    });
    connect(cboLanguage, &QComboBox::currentIndexChanged, this, [this] { cboLanguageChange(); });
    connect(cboTemplate, &QComboBox::currentIndexChanged, this, [this] {
        DTBWriteSetting(STemplateKey, cboTemplate->currentText());
        // The boxes are updated before the text is regenerated, so both follow the new template
        // together.
        UpdateNameBoxes();
        txtDONameChange();
    });
}

void TfrmDTBGenerateCodeAssignFieldsValues::UpdateNameBoxes()
{
    // Only the assignment template uses the destination name; every template but the class
    // skeleton uses the source name.
    txtDODestName->setEnabled(Template() == TDTBCodeTemplate::ctAssignment);
    txtDOSourceName->setEnabled(Template() != TDTBCodeTemplate::ctClassSkeleton);
}

void TfrmDTBGenerateCodeAssignFieldsValues::showEvent(QShowEvent* AEvent)
{
    TfrmCommon::showEvent(AEvent);
    // Generating here covers the fields and context added between construction and ShowModal.
    txtDONameChange();
}

void TfrmDTBGenerateCodeAssignFieldsValues::AddFieldName(const std::string& AName)
{
    // Only the name is given: it doubles as the table field alias, and the data types keep their
    // defaults.
    AddField(TDTBCodeField{AName, AName});
}

void TfrmDTBGenerateCodeAssignFieldsValues::AddField(const TDTBCodeField& AField)
{
    // FFieldNames and FFields are appended together, so they stay in step.
    FFieldNames.push_back(AField.Name);
    FFields.push_back(AField);
}

TDTBCodeLanguage TfrmDTBGenerateCodeAssignFieldsValues::Language() const
{
    // Only index 1 is C++; any other index, -1 included, means Pascal.
    return cboLanguage->currentIndex() == 1 ? TDTBCodeLanguage::clCpp : TDTBCodeLanguage::clPascal;
}

TDTBCodeTemplate TfrmDTBGenerateCodeAssignFieldsValues::Template() const
{
    // An index of -1 is clamped to 0 before the cast.
    return static_cast<TDTBCodeTemplate>(std::max(cboTemplate->currentIndex(), 0));
}

void TfrmDTBGenerateCodeAssignFieldsValues::GenerateCode(const QString& ADestName, const QString& ASourceName)
{
    QStringList LLines;
    for (const std::string& LLine :
         GenerateTemplateLines(Template(), Language(), FromQt(ADestName), FromQt(ASourceName), FFields, FContext))
        LLines << ToQt(LLine);
    // Lines are joined with LF; actCopyCodeExecute swaps in the platform break.
    txtCode->setPlainText(LLines.join(QLatin1Char('\n')));
}

void TfrmDTBGenerateCodeAssignFieldsValues::txtDONameChange()
{
    // Both names are passed even when their box is disabled; the template decides which one it
    // uses.
    GenerateCode(txtDODestName->text(), txtDOSourceName->text());
}

void TfrmDTBGenerateCodeAssignFieldsValues::cboLanguageChange()
{
    DTBWriteSetting(SLanguageKey, cboLanguage->currentText());
    txtDONameChange();
}

bool TfrmDTBGenerateCodeAssignFieldsValues::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // A text box claims Ctrl+A (select all) before shortcuts are looked at; declining that claim lets the
    // copy command have the key, wherever the focus is.
    if (AEvent->type() == QEvent::ShortcutOverride &&
        QKeySequence(static_cast<QKeyEvent*>(AEvent)->keyCombination()) == actCopyCode->shortcut())
        return true;
    // Every other event goes to the base filter unchanged.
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
