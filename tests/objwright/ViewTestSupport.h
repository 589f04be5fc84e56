/*
 * Builds a fresh Firebird database for each view page test, fills it with three KUNDE rows, stores
 * a service provider whose main connection is open on it, and loads CustomerDOD into the editing
 * model. SetUp does this in that order, so the rows exist before the connection opens and the
 * definition is read. TearDown undoes it in reverse.
 */
#pragma once

// A Firebird database with a small customer table, a definition over it loaded into the editing model, and
// the main connection of the service provider pointing at the database, for the view page tests.

#include "app/nuvAppServiceProviderDB.h"
#include "dodedit/DODLibDataObjectDefinition.h"
#include "forms/FormsTestSupport.h"
#include "testsupport/FbTestDatabase.h"

#include <memory>
#include <sstream>
#include <string>

namespace viewtest
{

// Two views: Main shows all three fields, sorted by name, with K_ORT hidden from the list. Orte
// groups by K_ORT and counts K_ID, so the three rows give two groups: Bern with 2 and Chur with 1.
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

/// A service provider whose main connection is the one given.
class TTestProvider : public TnuvAppServiceProviderDB
{
  public:
    // Replaces any main connection the provider held; the provider takes ownership of the one
    // given.
    void SetConnection(std::unique_ptr<TnuvDALConnection> AConnection)
    {
        FConnection = std::move(AConnection);
    }
};

class ViewFixture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        FDatabase = std::make_unique<nuvtest::TFbTestDatabase>();
        FDatabase->Execute("create table KUNDE (ID integer not null primary key, NAME varchar(40), ORT varchar(40))");
        FDatabase->Execute("insert into KUNDE (ID, NAME, ORT) values (1, 'Anna', 'Bern')");
        FDatabase->Execute("insert into KUNDE (ID, NAME, ORT) values (2, 'Bruno', 'Chur')");
        FDatabase->Execute("insert into KUNDE (ID, NAME, ORT) values (3, 'Carla', 'Bern')");
        auto LProvider = std::make_unique<TTestProvider>();
        auto LConnection = nuvtest::NewFbConnection(FDatabase->Path());
        // Opened before StoreASP, so the stored provider already has a live connection when the
        // test body starts.
        LConnection->Open();
        LProvider->SetConnection(std::move(LConnection));
        StoreASP(std::move(LProvider));
        // The definition is parsed from the text above, so no definition file on disk is needed.
        std::istringstream LStream(CustomerDOD);
        FDOD.LoadFromDODStream(LStream);
        // Cleared last, so entries left over from set-up or an earlier test do not reach this
        // test's checks.
        GShownErrors.clear();
    }
    void TearDown() override
    {
        // The provider goes first because its open connection is attached to the database that the
        // next line drops.
        StoreASP(nullptr);
        FDatabase.reset();
    }
    TDODLibEditView& View(int AIndex)
    {
        return FDOD.GetViews().GetItem(AIndex);
    }

    // Held by pointer so that SetUp creates it (it is named after the running test) and TearDown
    // can drop it once the provider is gone.
    std::unique_ptr<nuvtest::TFbTestDatabase> FDatabase;
    TDODLibDataObjectDefinition FDOD;
};

} // namespace viewtest
