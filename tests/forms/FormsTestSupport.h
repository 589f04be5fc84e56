/*
 * Test forms over a record vector that the test owns. TTestEdit edits one record and logs each
 * hook in call order. Switches make it fail validation, skip the base validation or throw while
 * loading. TTestList shows each record as a root node holding its key, with child nodes for the
 * record's children. On refresh it copies the names into a map that the grid text comes from.
 * Before each edit form opens, the list hands it the record vector, which the edit form needs
 * before it can find or save anything.
 */
#pragma once

// Small forms over an in-memory record list.

#include "forms/libFCommonEditHost.h"
#include "forms/nuvFCommonList.h"
#include "testsupport/QtTestSupport.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace nuv;

struct TTestRecord
{
    int Key = 0;
    std::string Name;
    std::vector<std::string> Children;
};

/// An edit form for one TTestRecord; logs its steps.
class TTestEdit : public TnuvFrmCommonEdit
{
  public:
    explicit TTestEdit(QWidget* AOwner = nullptr) : TnuvFrmCommonEdit(AOwner)
    {
        setWindowTitle(QStringLiteral("Testsatz"));
        resize(300, 120);
        // The single name field is placed in pnlFormMain, which comes from the base edit form.
        auto* LLayout = new QVBoxLayout(pnlFormMain);
        txtName = new QLineEdit(pnlFormMain);
        LLayout->addWidget(txtName);
    }

    QLineEdit* txtName;
    // Not owned. TTestList::DoBeforeEdit sets it, and Find and DataSave dereference it without a
    // check.
    std::vector<TTestRecord>* FRecords = nullptr;
    std::vector<std::string> FLog;
    // When false, DataValidate adds an error to the protocol and returns false.
    bool FValid = true;
    bool FCallInherited = true;
    bool FFailLoad = false;

  protected:
    TTestRecord* Find()
    {
        auto It = std::find_if(FRecords->begin(), FRecords->end(), [this](const TTestRecord& R) {
            // An empty FPKValue matches no record, so Find returns null.
            return !FPKValue.IsEmpty() && R.Key == FPKValue.AsInteger();
        });
        // The pointer goes into the vector, and a later push_back into the same vector can move
        // that record.
        return It == FRecords->end() ? nullptr : &*It;
    }
    void DataLoad() override
    {
        // The log entry is written before the throw, so a failed load still shows up in FLog.
        FLog.push_back("DataLoad");
        if (FFailLoad)
            throw EnuvException("Laden fehlgeschlagen");
    }
    void DataDisplay() override
    {
        FLog.push_back("DataDisplay");
        // In new mode no record is looked up, and the field is cleared.
        const TTestRecord* R = FEditMode == emNew ? nullptr : Find();
        txtName->setText(R ? ToQt(R->Name) : QString());
    }
    void DataStore() override
    {
        FLog.push_back("DataStore");
        // The widget text is kept here. DataSave writes only this copy, so DataStore must have run
        // before DataSave.
        FStoredName = FromQt(txtName->text());
    }
    bool DataValidate(std::string& AMessage, TnuvProtocolList& AProtocol) override
    {
        FLog.push_back("DataValidate");
        // The base validation changes AMessage and AProtocol, but its return value is dropped, so
        // the result depends on FValid alone.
        if (FCallInherited)
            TnuvFrmCommonEdit::DataValidate(AMessage, AProtocol);
        if (!FValid)
            AProtocol.Add(TnuvProtocolEntryType::petError, "Name fehlt");
        return FValid;
    }
    void DataSave() override
    {
        FLog.push_back("DataSave");
        if (FEditMode == emNew)
        {
            // The new key is the largest existing key plus one: keys 1 and 3 give 4, and an empty
            // vector gives 1. FPKValue is then set, so later Find calls find the new record.
            int LKey = 0;
            for (const auto& R : *FRecords)
                LKey = std::max(LKey, R.Key);
            FRecords->push_back({LKey + 1, FStoredName, {}});
            FPKValue = TVariant(LKey + 1);
        }
        else if (TTestRecord* R = Find())
            R->Name = FStoredName;
    }
    // Transaction hooks only log, so tests can see where they fall among the data hooks.
    void TransactionStart() override { FLog.push_back("Start"); }
    void TransactionCommit() override { FLog.push_back("Commit"); }
    void TransactionRollback() override { FLog.push_back("Rollback"); }

  private:
    std::string FStoredName;
};

/// A list of TTestRecord: one root node per record holding its key, children as child nodes.
class TTestList : public TnuvFrmCommonList
{
  public:
    explicit TTestList(QWidget* AOwner = nullptr) : TnuvFrmCommonList(AOwner)
    {
        setWindowTitle(QStringLiteral("Testliste"));
    }

    std::vector<TTestRecord>* FRecords = nullptr;
    // Returned from RetrieveEditClass. DoBeforeEdit expects the forms it makes to be TTestEdit.
    const TnuvFormClass* FEditClass = nullptr;
    int FRefreshCount = 0;
    int FEditCount = 0;
    // When set, InternalBeforeScroll refuses every scroll.
    bool FVeto = false;
    bool FFailRefresh = false;
    // Optional setup run on each edit form after it has been given the records.
    std::function<void(TTestEdit&)> FPrepareEdit;

    TVariant GetPKValue() override
    {
        // An empty variant is returned when GetNodeData gives no key for the focused node.
        const int* LKey = grdMain()->GetNodeData<int>(grdMain()->FocusedNode());
        return LKey ? TVariant(*LKey) : TVariant();
    }
    void SetPKValue(const TVariant& AValue) override
    {
        // The walk goes through all nodes in GetNext order and selects the first node whose key
        // equals AValue. An empty or null value, or an unknown key, leaves the focus unchanged.
        for (TnuvVirtualNode* N = grdMain()->GetFirst(); N; N = grdMain()->GetNext(N))
        {
            const int* LKey = grdMain()->GetNodeData<int>(N);
            if (LKey && !AValue.IsEmpty() && !AValue.IsNull() && *LKey == AValue.AsInteger())
            {
                SelectNode(N);
                return;
            }
        }
    }
    // Returns -1 when no key is focused. It calls GetPKValue twice.
    int FocusedKey() { return GetPKValue().IsEmpty() ? -1 : GetPKValue().AsInteger(); }

  protected:
    void InternalInit() override
    {
        grdMain()->OnGetText = [this](TnuvVirtualNode* ANode, int AColumn, std::string& AText) {
            if (const int* LKey = grdMain()->GetNodeData<int>(ANode))
                AText = AColumn == 0 ? std::to_string(*LKey) : FLoaded[*LKey];
            else if (const std::string* LChild = grdMain()->GetNodeData<std::string>(ANode))
                AText = *LChild;
        };
    }
    void InternalActionInitGridMain() override
    {
        AddGridMainColumn(QStringLiteral("Schlüssel"), 80);
        AddGridMainColumn(QStringLiteral("Name"), 200);
    }
    void InternalActionRefresh() override
    {
        // The counter is raised before the failure switch, so failed refreshes are counted too.
        ++FRefreshCount;
        if (FFailRefresh)
            throw EnuvException("Aktualisieren fehlgeschlagen");
        FLoaded.clear();
        if (!FRecords)
            return;
        for (const auto& R : *FRecords)
            FLoaded[R.Key] = R.Name;
    }
    void InternalActionDisplay() override
    {
        if (!FRecords)
            return;
        for (const auto& R : *FRecords)
        {
            // Each record gets a root node holding its key as an int. Its children become nodes
            // holding strings.
            TnuvVirtualNode* LNode = grdMain()->AddChild(nullptr);
            grdMain()->SetNodeData<int>(LNode, R.Key);
            for (const auto& C : R.Children)
                grdMain()->SetNodeData<std::string>(grdMain()->AddChild(LNode), C);
        }
    }
    void InternalBeforeScroll(bool& AAllowed) override
    {
        if (FVeto)
            AAllowed = false;
    }
    void DoBeforeEdit(TnuvFrmCommonEdit* AEditForm, TnuvEditMode) override
    {
        ++FEditCount;
        // The cast assumes that FEditClass makes TTestEdit forms.
        auto* LEdit = dynamic_cast<TTestEdit*>(AEditForm);
        LEdit->FRecords = FRecords;
        if (FPrepareEdit)
            FPrepareEdit(*LEdit);
    }
    const TnuvFormClass* RetrieveEditHostClass() override { return &nuvFormClass<TlibFrmCommonEditHost>(); }
    const TnuvFormClass* RetrieveEditClass() override { return FEditClass; }

  private:
    std::map<int, std::string> FLoaded;
};
