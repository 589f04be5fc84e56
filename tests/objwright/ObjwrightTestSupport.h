#pragma once

// Objwright's tests: a Firebird database created for each test with the service provider's main connection
// on it, sample definitions, the fixtures of the view pages and of the editor's workspace, and helpers that
// drive modal dialogs.

#include "app/nuvAppServiceProviderDB.h"
#include "dodedit/DODLibDataObjectDefinition.h"
#include "forms/FormsTestSupport.h"
#include "forms/libFCommonEditHost.h"
#include "forms/nuvFApplication.h"
#include "objwright/FdodEditMain.h"
#include "testsupport/FbTestDatabase.h"

#include <QMessageBox>
#include <QPushButton>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace nuv;

namespace objwrighttest
{

inline constexpr const char* CustomerDOD = R"(<?xml version="1.0" encoding="UTF-8"?>
<DataObject MainTableAlias="K" MainTablePKName="K_ID" MainTablePKValueMode="CUSTM" MainTablePKSequenceName="" MainViewName="Main">
  <Tables>
    <Table Name="KUNDE" Alias="K" FieldPrefix="K" JoinType="" JoinCondition="" Description="Kunden"/>
  </Tables>
  <Fields>
    <Field FieldAlias="K_ID" TblAlias="K" Name="ID" Caption="Nummer" Expression="" DataType="Int" Width="0" DisplayOption=""/>
    <Field FieldAlias="K_NAME" TblAlias="K" Name="NAME" Caption="Kundenname" Expression="" DataType="String" Width="40" DisplayOption=""/>
    <Field FieldAlias="K_ORT" TblAlias="K" Name="ORT" Caption="" Expression="" DataType="String" Width="40" DisplayOption=""/>
  </Fields>
  <Views>
    <View Name="Main" Description="Alle Kunden" ViewPKName="K_ID">
      <Fields>
        <Field TblFieldAlias="K_ID" Aggregat="" DataType="Int" ColumnWidth="60" VisibleInList="true" Caption=""/>
        <Field TblFieldAlias="K_NAME" Aggregat="" DataType="String" ColumnWidth="200" VisibleInList="true" Caption="Name"/>
        <Field TblFieldAlias="K_ORT" Aggregat="" DataType="String" ColumnWidth="120" VisibleInList="false" Caption=""/>
      </Fields>
      <OrderBy>
        <Field TblFieldAlias="K_NAME" Direction="ASC"/>
      </OrderBy>
    </View>
    <View Name="Orte" Description="Nach Ort" ViewPKName="K_ORT">
      <Fields>
        <Field TblFieldAlias="K_ORT" Aggregat="" DataType="String" ColumnWidth="120" VisibleInList="true" Caption=""/>
        <Field TblFieldAlias="K_ID" Aggregat="count" DataType="Int" ColumnWidth="60" VisibleInList="true" Caption=""/>
      </Fields>
      <GroupBy>
        <Field TblFieldAlias="K_ORT"/>
      </GroupBy>
    </View>
  </Views>
</DataObject>
)";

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

/// A service provider whose main connection is the one given.
class TTestProvider : public TnuvAppServiceProviderDB
{
  public:
    void SetConnection(std::unique_ptr<TnuvDALConnection> AConnection) { FConnection = std::move(AConnection); }
};

/// A fresh database (ACreateScript run on it) and the stored service provider with its main connection on
/// it. The destructor first ends the provider, whose connection keeps the database attached, and then
/// drops the database: also when a test fails or its set-up raises.
class TProviderDatabase
{
  public:
    explicit TProviderDatabase(std::initializer_list<const char*> ACreateScript)
    {
        for (const char* LStatement : ACreateScript)
            FDatabase.Execute(LStatement);
        auto LProvider = std::make_unique<TTestProvider>();
        auto LConnection = nuvtest::NewFbConnection(FDatabase.Path());
        LConnection->Open();
        LProvider->SetConnection(std::move(LConnection));
        StoreASP(std::move(LProvider));
    }
    ~TProviderDatabase() { StoreASP(nullptr); }
    TProviderDatabase(const TProviderDatabase&) = delete;
    TProviderDatabase& operator=(const TProviderDatabase&) = delete;

    const nuvtest::TFbTestDatabase& Database() const noexcept { return FDatabase; }

  private:
    nuvtest::TFbTestDatabase FDatabase;
};

/// A customer table with three rows and CustomerDOD loaded into the editing model, for the view pages.
class ViewFixture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        FDatabase = std::make_unique<TProviderDatabase>(std::initializer_list<const char*>{
            "create table KUNDE (ID integer not null primary key, NAME varchar(40), ORT varchar(40))",
            "insert into KUNDE (ID, NAME, ORT) values (1, 'Anna', 'Bern')",
            "insert into KUNDE (ID, NAME, ORT) values (2, 'Bruno', 'Chur')",
            "insert into KUNDE (ID, NAME, ORT) values (3, 'Carla', 'Bern')"});
        std::istringstream LStream(CustomerDOD);
        FDOD.LoadFromDODStream(LStream);
        GShownErrors.clear();
    }
    void TearDown() override { FDatabase.reset(); }
    TDODLibEditView& View(int AIndex) { return FDOD.GetViews().GetItem(AIndex); }

    std::unique_ptr<TProviderDatabase> FDatabase;
    TDODLibDataObjectDefinition FDOD;
};

/// An article, a supplier and a price table for the editor's workspace, and a scratch folder for definition files;
/// the open and save dialogs answer from FOpenAnswer / FSaveAnswer (empty: cancelled) and record what they
/// were asked.
class EditorFixture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        FDatabase = std::make_unique<TProviderDatabase>(std::initializer_list<const char*>{
            "create table ARTIKEL (ID integer not null primary key, NAME varchar(40), AKTIV boolean, "
            "PREIS numeric(15,2), KURZ char(8), NOTIZ blob sub_type text)",
            "create table LIEFERANT (ID integer not null primary key, FIRMA varchar(60))",
            "create table PREISE (ID bigint not null primary key, BETRAG numeric(18,2), KURS numeric(18,6), "
            "GILT timestamp, BILD blob sub_type binary, WERTE integer[3])"});
        FFolder = nuvtest::ScratchFolder() / ("dod-" + std::to_string(++FFolderCounter));
        std::filesystem::create_directories(FFolder);
        GShownErrors.clear();
        nuvSetOpenFileProc([this](const TnuvOpenFileRequest& ARequest, QString& AFileName) {
            FOpenRequests.push_back(ARequest.Filter);
            if (FOpenAnswer.empty())
                return false;
            AFileName = QString::fromStdString(FOpenAnswer);
            return true;
        });
        nuvSetSaveFileProc([this](const TnuvOpenFileRequest&, QString& AFileName) {
            FSaveProposals.push_back(AFileName.toStdString());
            if (FSaveAnswer.empty())
                return false;
            AFileName = QString::fromStdString(FSaveAnswer);
            return true;
        });
    }
    void TearDown() override
    {
        nuvSetOpenFileProc({});
        nuvSetSaveFileProc({});
        FDatabase.reset();
        std::error_code LError;
        std::filesystem::remove_all(FFolder, LError);
    }

    std::string WriteFile(const std::string& AName, const std::string& AText)
    {
        const std::string LPath = (FFolder / AName).string();
        std::ofstream(LPath, std::ios::binary) << AText;
        return LPath;
    }
    static std::string ReadFile(const std::string& APath)
    {
        std::ifstream LStream(APath, std::ios::binary);
        return {std::istreambuf_iterator<char>(LStream), std::istreambuf_iterator<char>()};
    }

    std::unique_ptr<TProviderDatabase> FDatabase;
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
    auto* LHost = dynamic_cast<TnuvFrmCommonEditHost*>(AModal);
    return LHost ? dynamic_cast<T*>(LHost->FrmEdit()) : nullptr;
}

/// Clicks "OK" of a modal edit host.
inline void ClickOK(QWidget* AModal)
{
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
    ASSERT_NE(LBox, nullptr);
    QTest::mouseClick(LBox->button(AButton), Qt::LeftButton);
}

/// Answers the next message box with a key press, as a user does; its text goes to AText when given.
inline void AnswerWithKey(int AKey, std::string* AText = nullptr)
{
    WhenModal([AKey, AText](QWidget* AModal) {
        auto* LBox = qobject_cast<QMessageBox*>(AModal);
        ASSERT_NE(LBox, nullptr);
        if (AText)
            *AText = LBox->text().toStdString();
        PressKey(AKey);
    });
}

/// The texts of one column of a grid, row by row.
inline std::vector<std::string> ColumnTexts(TnuvVirtualTreeview* AGrid, int AColumn)
{
    std::vector<std::string> LTexts;
    for (TnuvVirtualNode* LNode = AGrid->GetFirst(); LNode; LNode = AGrid->GetNext(LNode))
        LTexts.push_back(AGrid->model()->data(AGrid->IndexOf(LNode, AColumn)).toString().toStdString());
    return LTexts;
}

} // namespace objwrighttest
