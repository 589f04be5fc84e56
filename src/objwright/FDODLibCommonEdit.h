#pragma once

#include "dodedit/DODLibObserver.h"
#include "forms/nuvFCommonEdit.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class QComboBox;
class QGridLayout;
class QLabel;

namespace nuv
{

class TDODLibDataObjectDefinition;
class TnuvAppServiceProviderDB;

/// The base of every edit dialog of the definition editor: the edited definition (not owned, set before
/// the dialog is opened) and the service provider with the main connection.
class TfrmDODLibCommonEdit : public TnuvFrmCommonEdit
{
    Q_OBJECT

  public:
    explicit TfrmDODLibCommonEdit(QWidget* AOwner = nullptr);

    /// The process-wide service provider of the database programs; nullptr when none is stored.
    static TnuvAppServiceProviderDB* GetASP() noexcept;

    /// The workspace's definition; borrowed.
    TDODLibDataObjectDefinition* FDODMain = nullptr;

  protected:
    /// Ends the edit step in progress, so that the confirmation is a step of its own, named after the
    /// dialog's object ("Tabellenfeld hinzufügen", "Tabellenfeld ändern").
    void DoBeforeDataSave() override;
    /// Ends the confirmation's edit step: one undo step per confirmation. A dialog confirmed without a real
    /// change of a value adds no step and leaves the definition unmodified, although saving announced an
    /// update.
    void DoAfterDataSave() override;

    /// Adds a label with mnemonic ACaption in column 0 of ARow, AControl in column 1 and, when given, a hint
    /// label in column 2; the label's buddy is the control. Returns the label.
    static QLabel* AddRow(QGridLayout* ALayout, int ARow, const char* ACaption, QWidget* AControl,
                          const char* AHint = nullptr);

    /// The kind of object the dialog edits, for the name of its undo step.
    const char* FEditStepObject;
};

/// True for a name usable unquoted in SQL: an ASCII letter, then ASCII letters, digits, "_" and "$".
bool DODIsSQLIdentifier(std::string_view AName) noexcept;
/// Appends to AErrors what is wrong with the name AName of AWhat ("Der Feld-Alias"): empty, equal to one of
/// AOthers ignoring ASCII case (as look-ups are), and, when ASQLIdentifier, no SQL identifier.
void DODCheckName(std::vector<std::string>& AErrors, const char* AWhat, const std::string& AName,
                  const std::vector<std::string>& AOthers, bool ASQLIdentifier);
/// False with the errors in AMessage (one a line) and in AProtocol when there are any; true otherwise.
bool DODReportErrors(const std::vector<std::string>& AErrors, std::string& AMessage, TnuvProtocolList& AProtocol);
/// The integer ID in a key variant; false for an empty or Null key.
bool DODKeyToID(const TVariant& AKey, std::int32_t& AID);
/// The index of the first entry of ACombo whose text equals AText ignoring ASCII case; -1 when none does.
int DODFindComboText(const QComboBox* ACombo, std::string_view AText);
/// Announces a change that no list of the definition announces itself (a working copy written back, an entry
/// of a view's own lists added or deleted), so that the definition is marked modified. Nothing without a
/// definition.
void DODNotifyChange(TDODLibDataObjectDefinition* ADODMain, TDODObserverSenderOfEvent ASender,
                     TDODObserverTypeOfEvent AEvent, std::int32_t AObjectID);
/// ACurrent when it equals ANew ignoring case, otherwise ANew. The database reports unquoted names in
/// upper case; a field named KD_Name must not become KD_NAME (and change every view that shows it) merely
/// because a dialog was confirmed.
std::string DODKeepLetterCase(const std::string& ACurrent, const std::string& ANew);
/// The quoted names of the views that show a table field with one of the aliases AAliases (ignoring case),
/// comma-separated in view order: "Main", "Namen"; empty when no view does.
std::string DODViewNamesUsing(const TDODLibDataObjectDefinition& ADODMain, const std::vector<std::string>& AAliases);
/// Asks "<AQuestionStart><AName>\" wirklich löschen?" followed by AAddition, with "Ja" as the default answer;
/// true for "Ja".
bool DODConfirmDelete(const char* AQuestionStart, const std::string& AName, const std::string& AAddition = {});

} // namespace nuv
