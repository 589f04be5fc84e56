/*
 * Gives each editor test a new database and provider, its own scratch folder, and scripted open
 * and save dialogs. It also provides a sample article definition and small helpers that click
 * buttons of modal edit hosts and message boxes or read a grid column. SetUp installs the provider
 * and both dialog callbacks. TearDown clears the callbacks first, then the provider, database and
 * folder, so no callback that captured the fixture outlives it.
 */
#pragma once

// The definition editor's tests: a Firebird database with an article and a supplier table, the service
// provider's main connection on it, sample definition files, and helpers that drive modal dialogs.

#include "ViewTestSupport.h"

#include "forms/libFCommonEditHost.h"
#include "forms/nuvFApplication.h"
#include "objwright/FdodEditMain.h"

#include <QMessageBox>
#include <QPushButton>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace editortest
{

// A sample definition on ARTIKEL with a key field, a text field and a field computed by an
// expression with no column name. It has two views: Main keyed on A_ID and Namen keyed on A_NAME.
inline constexpr const char* ArtikelDOD = R"(<?xml version="1.0" encoding="UTF-8"?>
<DataObject MainTableAlias="A" MainTablePKName="A_ID" MainTablePKValueMode="CUSTM" MainTablePKSequenceName="" MainViewName="Main">
  <Tables>
    <Table Name="ARTIKEL" Alias="A" FieldPrefix="A" JoinType="" JoinCondition="" Description="Artikel"/>
  </Tables>
  <Fields>
    <Field FieldAlias="A_ID" TblAlias="A" Name="ID" Caption="Nummer" Expression="" DataType="Int" Width="0" DisplayOption=""/>
    <Field FieldAlias="A_NAME" TblAlias="A" Name="NAME" Caption="" Expression="" DataType="String" Width="40" DisplayOption=""/>
    <Field FieldAlias="A_BRUTTO" TblAlias="A" Name="" Caption="Brutto" Expression="A.PREIS * 1.2" DataType="Float" Width="0" DisplayOption=""/>
  </Fields>
  <Views>
    <View Name="Main" Description="Alle Artikel" ViewPKName="A_ID">
      <Fields>
        <Field TblFieldAlias="A_ID" Aggregat="" DataType="Int" ColumnWidth="60" VisibleInList="true" Caption=""/>
        <Field TblFieldAlias="A_NAME" Aggregat="" DataType="String" ColumnWidth="200" VisibleInList="true" Caption=""/>
      </Fields>
    </View>
    <View Name="Namen" Description="" ViewPKName="A_NAME">
      <Fields>
        <Field TblFieldAlias="A_NAME" Aggregat="" DataType="String" ColumnWidth="200" VisibleInList="true" Caption=""/>
      </Fields>
    </View>
  </Views>
</DataObject>
)";

/// The database, the provider's main connection on it and a scratch folder for definition files; the open
/// and save dialogs answer from FOpenAnswer / FSaveAnswer (empty: cancelled) and record what they were
/// asked.
class EditorFixture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        FDatabase = std::make_unique<nuvtest::TFbTestDatabase>();
        // Both tables are created on the new database before the connection is opened on it.
        FDatabase->Execute("create table ARTIKEL (ID integer not null primary key, NAME varchar(40), "
                           "AKTIV boolean, PREIS numeric(15,2), KURZ char(8), NOTIZ blob sub_type text)");
        FDatabase->Execute("create table LIEFERANT (ID integer not null primary key, FIRMA varchar(60))");
        auto LProvider = std::make_unique<viewtest::TTestProvider>();
        // The connection is opened before the provider takes ownership of it.
        auto LConnection = nuvtest::NewFbConnection(FDatabase->Path());
        LConnection->Open();
        LProvider->SetConnection(std::move(LConnection));
        StoreASP(std::move(LProvider));
        // The static counter gives each fixture a distinct folder, dod-1, dod-2 and so on, within
        // one run.
        FFolder = nuvtest::ScratchFolder() / ("dod-" + std::to_string(++FFolderCounter));
        std::filesystem::create_directories(FFolder);
        // Errors shown by earlier tests are cleared so each test counts only its own.
        GShownErrors.clear();
        // Records the requested filter, then answers with FOpenAnswer; returning false when it is
        // empty acts as a cancelled dialog.
        nuvSetOpenFileProc([this](const TnuvOpenFileRequest& ARequest, QString& AFileName) {
            FOpenRequests.push_back(ARequest.Filter);
            if (FOpenAnswer.empty())
                return false;
            AFileName = QString::fromStdString(FOpenAnswer);
            return true;
        });
        // Records the file name proposed to the dialog before replacing it with FSaveAnswer.
        DODSetSaveFileProc([this](const TnuvOpenFileRequest&, QString& AFileName) {
            FSaveProposals.push_back(AFileName.toStdString());
            if (FSaveAnswer.empty())
                return false;
            AFileName = QString::fromStdString(FSaveAnswer);
            return true;
        });
    }
    void TearDown() override
    {
        // The callbacks capture this, so they are cleared before the fixture is destroyed.
        nuvSetOpenFileProc({});
        DODSetSaveFileProc({});
        StoreASP(nullptr);
        FDatabase.reset();
        // With an error_code, remove_all does not throw, so a folder that cannot be removed does
        // not fail the test.
        std::error_code LError;
        std::filesystem::remove_all(FFolder, LError);
    }

    std::string WriteFile(const std::string& AName, const std::string& AText)
    {
        const std::string LPath = (FFolder / AName).string();
        // Binary mode writes the text byte for byte; the temporary stream is flushed and closed at
        // the end of the statement.
        std::ofstream(LPath, std::ios::binary) << AText;
        return LPath;
    }
    static std::string ReadFile(const std::string& APath)
    {
        std::ifstream LStream(APath, std::ios::binary);
        // Reads the whole file into one string in binary mode.
        return {std::istreambuf_iterator<char>(LStream), std::istreambuf_iterator<char>()};
    }

    std::unique_ptr<nuvtest::TFbTestDatabase> FDatabase;
    std::filesystem::path FFolder;
    static inline int FFolderCounter = 0;
    std::string FOpenAnswer;
    std::string FSaveAnswer;
    std::vector<QString> FOpenRequests;
    std::vector<std::string> FSaveProposals;
};

/// The edit form of class T inside a modal edit host.
template <class T> T* EditFormOf(QWidget* AModal)
{
    // Null when the modal is not an edit host or holds a form of another class.
    auto* LHost = dynamic_cast<TnuvFrmCommonEditHost*>(AModal);
    return LHost ? dynamic_cast<T*>(LHost->FrmEdit()) : nullptr;
}

/// Clicks "OK" of a modal edit host.
inline void ClickOK(QWidget* AModal)
{
    // The modal is cast without a check, so it must be an edit host.
    QTest::mouseClick(static_cast<TlibFrmCommonEditHost*>(AModal)->cmdOK, Qt::LeftButton);
}
inline void ClickCancel(QWidget* AModal)
{
    QTest::mouseClick(static_cast<TlibFrmCommonEditHost*>(AModal)->cmdCancel, Qt::LeftButton);
}

/// Clicks the given button of a modal message box.
inline void ClickMessageButton(QWidget* AModal, QMessageBox::StandardButton AButton)
{
    auto* LBox = qobject_cast<QMessageBox*>(AModal);
    // On failure ASSERT_NE returns from this void helper, so no click follows.
    ASSERT_NE(LBox, nullptr);
    QTest::mouseClick(LBox->button(AButton), Qt::LeftButton);
}

/// The texts of one column of a grid, row by row.
inline std::vector<std::string> ColumnTexts(TnuvVirtualTreeview* AGrid, int AColumn)
{
    std::vector<std::string> LTexts;
    // Visits nodes from GetFirst through GetNext and reads each cell's data for AColumn from the
    // grid's model.
    for (TnuvVirtualNode* LNode = AGrid->GetFirst(); LNode; LNode = AGrid->GetNext(LNode))
        LTexts.push_back(AGrid->model()->data(AGrid->IndexOf(LNode, AColumn)).toString().toStdString());
    return LTexts;
}

} // namespace editortest
