// Writing through data objects as programs meet it: two editors of one record, keys set by the program,
// messages of a failed delete, and an insert that reads no rows. Every write is read back over another
// attachment.

#include "dataobject/nuvDataObject.h"

#include "dataobject/TextDataObject.h"
#include "dataobject/nuvSQLTrace.h"
#include "foundation/nuvDateTime.h"
#include "testsupport/ExpectRaises.h"
#include "testsupport/FbTestDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <chrono>
#include <string>
#include <thread>

using namespace nuv;

namespace
{

class TWriter : public nuvtest::TTextDataObject<TWriter>
{
    friend class TnuvCustomDataObject;

  public:
    static constexpr const char* ObjectClassName = "TWriter";
    TVariant AfterPostKey;

  protected:
    using TTextDataObject::TTextDataObject;
    bool DoAfterPost(const TVariant& APKValue) override
    {
        AfterPostKey = APKValue;
        return TnuvCustomDataObject::DoAfterPost(APKValue);
    }
};

/// A counter row with a double, a text that may be Null, money, a timestamp and a memo: key R_Id in the
/// key mode AMode.
std::string ZaehlerDod(const char* AMode = "CUSTM", const char* ATable = "ZAEHLER")
{
    return std::string(R"(<?xml version="1.0" encoding="UTF-8"?>
<DataObject MainTableAlias="R" MainTablePKName="R_Id" MainTablePKValueMode=")") +
           AMode + R"(" MainTablePKSequenceName="GEN_R" MainViewName="Main">
  <Tables><Table Name=")" +
           ATable + R"(" Alias="R" FieldPrefix="R"/></Tables>
  <Fields>
    <Field FieldAlias="R_Id" TblAlias="R" Name="ID" DataType="Int"/>
    <Field FieldAlias="R_Zahl" TblAlias="R" Name="ZAHL" DataType="Int"/>
    <Field FieldAlias="R_Wert" TblAlias="R" Name="WERT" DataType="Float"/>
    <Field FieldAlias="R_Notiz" TblAlias="R" Name="NOTIZ" DataType="String" Width="40"/>
    <Field FieldAlias="R_Betrag" TblAlias="R" Name="BETRAG" DataType="Money"/>
    <Field FieldAlias="R_Zeit" TblAlias="R" Name="ZEIT" DataType="DateTime"/>
    <Field FieldAlias="R_Memo" TblAlias="R" Name="MEMO" DataType="Memo"/>
  </Fields>
  <Views>
    <View Name="Main" ViewPKName="R_Id">
      <Fields>
        <Field TblFieldAlias="R_Id"/><Field TblFieldAlias="R_Zahl"/><Field TblFieldAlias="R_Wert"/>
        <Field TblFieldAlias="R_Notiz"/><Field TblFieldAlias="R_Betrag"/><Field TblFieldAlias="R_Zeit"/>
        <Field TblFieldAlias="R_Memo"/>
      </Fields>
    </View>
  </Views>
</DataObject>
)";
}

const char* const ZaehlerTable = "(ID integer not null primary key, ZAHL integer, WERT double precision, "
                                 "NOTIZ varchar(40) character set UTF8, BETRAG numeric(18,4), ZEIT timestamp, "
                                 "MEMO blob sub_type text character set UTF8)";

/// Two attachments to one database (embedded or on the test server), each with a data object on the
/// counter table, whose row 1 holds 5, 0.1 and Nulls elsewhere.
class DataObjectTwoEditorsTest : public ::testing::TestWithParam<nuvtest::TFbTarget>
{
  protected:
    DataObjectTwoEditorsTest() : FDb(GetParam()), FSecond(nuvtest::NewFbConnection(FDb.Path()))
    {
        FDb.Execute(std::string("create table ZAEHLER ") + ZaehlerTable + ";" +
                    "insert into ZAEHLER (ID, ZAHL, WERT) values (1, 5, 0.1);");
        FSecond->Open();
        FFirstObject = NewObject(FDb.Connection());
        FSecondObject = NewObject(*FSecond);
    }

    static std::unique_ptr<TWriter> NewObject(TnuvDALConnection& AConnection)
    {
        auto Result = TnuvCustomDataObject::Create<TWriter>(AConnection);
        Result->Load(ZaehlerDod());
        return Result;
    }
    /// Fetch row 1, Edit, and set the counter to the value read + 1.
    static void Increment(TWriter& AObject)
    {
        ASSERT_TRUE(AObject.Fetch(TVariant(1)));
        AObject.Edit();
        AObject.GetField("R_Zahl").SetValue(TVariant(AObject.GetField("R_Zahl").GetValue().AsInteger() + 1));
    }
    TVariant Committed(const std::string& ASQL) { return nuvtest::CommittedValue(FDb.Path(), ASQL); }

    nuvtest::TFbTestDatabase FDb;
    std::unique_ptr<TnuvDALConnection> FSecond;
    std::unique_ptr<TWriter> FFirstObject;
    std::unique_ptr<TWriter> FSecondObject;
};

const char* const RecordChangedMessage =
    "Datenobjekt Writer: Der Datensatz wurde seit dem Lesen von einem anderen Benutzer geändert oder gelöscht "
    "(Tabelle ZAEHLER, R_Id = 1); bitte neu laden";

TEST_P(DataObjectTwoEditorsTest, TheLaterPostRaisesTheFirstValueStaysAndAReloadedEditWrites)
{
    Increment(*FFirstObject);
    Increment(*FSecondObject);
    EXPECT_TRUE(FFirstObject->Post());
    nuvtest::ExpectRaises<EnuvDORecordChanged>([&] { FSecondObject->Post(); }, "EnuvDORecordChanged",
                                               RecordChangedMessage);
    // The loser keeps its edit and its value; the row holds the winner's.
    EXPECT_EQ(FSecondObject->GetState(), TnuvDataObjectState::dosEdit);
    EXPECT_EQ(FSecondObject->GetField("R_Zahl").GetValue().AsInteger(), 6);
    EXPECT_FALSE(FSecond->TranActive());
    EXPECT_EQ(Committed("select ZAHL from ZAEHLER where ID = 1").AsInteger(), 6);

    // Reloading and editing again counts on from the winner's value.
    FSecondObject->Cancel();
    Increment(*FSecondObject);
    EXPECT_TRUE(FSecondObject->Post());
    EXPECT_EQ(Committed("select ZAHL from ZAEHLER where ID = 1").AsInteger(), 7);

    // A record deleted meanwhile is reported the same way.
    Increment(*FFirstObject);
    FSecondObject->Delete(TVariant(1));
    nuvtest::ExpectRaises<EnuvDORecordChanged>([&] { FFirstObject->Post(); }, "EnuvDORecordChanged",
                                               RecordChangedMessage);
    EXPECT_EQ(Committed("select count(*) from ZAEHLER").AsInteger(), 0);
}

TEST_P(DataObjectTwoEditorsTest, NoFalseAlarmWithNullAndDoubleValuesNorOnASecondEditOfOnesOwnWrite)
{
    // First edit: a double read as 0.1 and Nulls written over.
    const TDateTime Stamp = EncodeDate(2024, 1, 31) + EncodeTime(13, 5, 9, 123);
    ASSERT_TRUE(FFirstObject->Fetch(TVariant(1)));
    FFirstObject->Edit();
    FFirstObject->GetField("R_Wert").SetValue(TVariant(1.0 / 3.0));
    FFirstObject->GetField("R_Notiz").SetValue(TVariant("neu"));
    FFirstObject->GetField("R_Betrag").SetValue(TVariant::FromCurrencyScaled(1234567));
    FFirstObject->GetField("R_Zeit").SetValue(TVariant::FromDateTime(Stamp));
    FFirstObject->GetField("R_Memo").SetValue(TVariant("Zeile 1\r\nZeile 2"));
    EXPECT_TRUE(FFirstObject->Post());

    // Second and third edit of the own write, in the state Post left (the record read again).
    for (int Round = 0; Round < 2; ++Round)
    {
        SCOPED_TRACE(Round);
        FFirstObject->Edit();
        FFirstObject->GetField("R_Wert").SetValue(TVariant(Round == 0 ? 2.0 / 3.0 : 1e-300));
        FFirstObject->GetField("R_Notiz").SetValue(Round == 0 ? TVariant::Null() : TVariant("wieder"));
        FFirstObject->GetField("R_Betrag").SetValue(TVariant::FromCurrencyScaled(-1 - Round));
        FFirstObject->GetField("R_Zeit").SetValue(TVariant::FromDateTime(Stamp + Round + 1));
        FFirstObject->GetField("R_Memo").SetValue(TVariant(Round == 0 ? "kurz" : "lang und länger"));
        EXPECT_TRUE(FFirstObject->Post());
    }
    EXPECT_DOUBLE_EQ(Committed("select WERT from ZAEHLER where ID = 1").AsDouble(), 1e-300);
    EXPECT_EQ(Committed("select NOTIZ from ZAEHLER where ID = 1").AsString(), "wieder");
    EXPECT_EQ(Committed("select BETRAG from ZAEHLER where ID = 1").AsCurrencyScaled(), -2);
    EXPECT_EQ(Committed("select MEMO from ZAEHLER where ID = 1").AsString(), "lang und länger");

    // The other editor read the row before the last write: its edit of an untouched column still
    // compares only what it writes.
    ASSERT_TRUE(FSecondObject->Fetch(TVariant(1)));
    FSecondObject->Edit();
    FSecondObject->GetField("R_Zahl").SetValue(TVariant(50));
    EXPECT_TRUE(FSecondObject->Post());
    EXPECT_EQ(Committed("select ZAHL from ZAEHLER where ID = 1").AsInteger(), 50);
}

TEST_P(DataObjectTwoEditorsTest, WritesOfOneShapeAfterAFailedPostWriteTheirOwnValues)
{
    // Each write of a shape runs the statement its first write prepared; a failure in between leaves no
    // value of the failed write behind for the next one.
    const auto Zahl = [&](int AKey) {
        return Committed("select ZAHL from ZAEHLER where ID = " + std::to_string(AKey)).AsInteger();
    };
    EXPECT_EQ(FFirstObject->InsertRecord({{"R_Id", 2}, {"R_Zahl", 20}, {"R_Notiz", "zwei"}}).AsInteger(), 2);
    EXPECT_THROW(FFirstObject->InsertRecord({{"R_Id", 2}, {"R_Zahl", 99}, {"R_Notiz", "doppelt"}}),
                 EnuvDALConstraintViolation);
    EXPECT_EQ(FFirstObject->InsertRecord({{"R_Id", 3}, {"R_Zahl", 30}, {"R_Notiz", "drei"}}).AsInteger(), 3);
    EXPECT_EQ(Zahl(2), 20);
    EXPECT_EQ(Zahl(3), 30);
    EXPECT_EQ(Committed("select NOTIZ from ZAEHLER where ID = 3").AsString(), "drei");

    FFirstObject->UpdateRecord(TVariant(2), {{"R_Zahl", 21}});
    ASSERT_TRUE(FFirstObject->Fetch(TVariant(3)));
    FFirstObject->Edit();
    FFirstObject->GetField("R_Zahl").SetValue(TVariant(32));
    FSecondObject->UpdateRecord(TVariant(3), {{"R_Zahl", 31}});
    EXPECT_THROW(FFirstObject->Post(), EnuvDORecordChanged); // read 30, the row holds 31
    FFirstObject->Cancel();
    FFirstObject->UpdateRecord(TVariant(3), {{"R_Zahl", 32}});
    EXPECT_EQ(Zahl(2), 21);
    EXPECT_EQ(Zahl(3), 32);

    FFirstObject->Delete(TVariant(2));
    FFirstObject->Delete(TVariant(3));
    EXPECT_EQ(Committed("select count(*) from ZAEHLER").AsInteger(), 1);
}

INSTANTIATE_TEST_SUITE_P(Targets, DataObjectTwoEditorsTest,
                         ::testing::Values(nuvtest::TFbTarget::Embedded, nuvtest::TFbTarget::Server),
                         [](const auto& AInfo) {
                             return AInfo.param == nuvtest::TFbTarget::Embedded ? "Embedded" : "Server";
                         });

/// A data object whose connection lost its attachment at the server (an administrator's cut, a restart).
class DataObjectOnACutConnectionTest : public DataObjectTwoEditorsTest
{
};

INSTANTIATE_TEST_SUITE_P(Targets, DataObjectOnACutConnectionTest, ::testing::Values(nuvtest::TFbTarget::Server),
                         [](const auto&) { return "Server"; });

TEST_P(DataObjectOnACutConnectionTest, WorksAgainAfterCloseAndOpenAndKeepsNoHalfWrite)
{
    // A write before the cut prepares the update that the write after the reconnect runs again.
    Increment(*FFirstObject);
    ASSERT_TRUE(FFirstObject->Post());
    // The other attachment cuts this one, as "delete from mon$attachments" by an administrator does.
    auto Admin = nuvtest::NewFbConnection(FDb.Path());
    Admin->Open();
    auto Cut = Admin->DAOQueryCreate();
    Cut->SetSQL("delete from mon$attachments where mon$attachment_id <> current_connection");
    Cut->Execute();

    FFirstObject->Edit();
    FFirstObject->GetField("R_Zahl").SetValue(TVariant(99));
    EXPECT_THROW(FFirstObject->Post(), EnuvDALConnectionLost);
    EXPECT_EQ(FFirstObject->GetState(), TnuvDataObjectState::dosEdit); // the typed value is kept

    TnuvDALConnection& Connection = FDb.Connection();
    EXPECT_NO_THROW(Connection.Close());
    Connection.Open();
    FFirstObject->Cancel();
    Increment(*FFirstObject);
    EXPECT_TRUE(FFirstObject->Post());
    EXPECT_EQ(Committed("select ZAHL from ZAEHLER where ID = 1").AsInteger(), 7);
}

TEST(DataObjectConflicts, AWriterWaitingOnAnUncommittedChangeGetsTheServersConflictError)
{
    nuvtest::TFbTestDatabase Db;
    Db.Execute(std::string("create table ZAEHLER ") + ZaehlerTable + ";" +
               "insert into ZAEHLER (ID, ZAHL) values (1, 5);");
    auto Second = nuvtest::NewFbConnection(Db.Path());
    Second->Open();
    auto First = TnuvCustomDataObject::Create<TWriter>(Db.Connection());
    First->Load(ZaehlerDod());
    auto Other = TnuvCustomDataObject::Create<TWriter>(*Second);
    Other->Load(ZaehlerDod());
    for (TWriter* Object : {First.get(), Other.get()})
    {
        ASSERT_TRUE(Object->Fetch(TVariant(1)));
        Object->Edit();
        Object->GetField("R_Zahl").SetValue(TVariant(6));
    }
    // The first writer's change stays uncommitted in its outer transaction while the other posts.
    Db.Connection().TranStart();
    EXPECT_TRUE(First->Post());
    bool Raised = false;
    std::thread Waiting([&] {
        try
        {
            Other->Post();
        }
        catch (const EnuvDALDatabaseError&)
        {
            Raised = true;
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Db.Connection().TranCommit();
    Waiting.join();
    EXPECT_TRUE(Raised);
    EXPECT_EQ(Other->GetState(), TnuvDataObjectState::dosEdit);
}

// ---------------------------------------------------------------------------------------------------------
// Keys and messages

class DataObjectWriteTest : public ::testing::Test
{
  protected:
    DataObjectWriteTest()
    {
        FDb.Execute(std::string("create table ZAEHLER ") + ZaehlerTable + ";" +
                    "create generator GEN_R;"
                    "set term ^ ;"
                    "create trigger ZAEHLER_BI for ZAEHLER before insert as begin "
                    "if (new.ID is null) then new.ID = gen_id(GEN_R, 1); end^"
                    "set term ; ^");
    }
    std::unique_ptr<TWriter> NewObject(const char* AMode, const char* ATable = "ZAEHLER")
    {
        auto Result = TnuvCustomDataObject::Create<TWriter>(FDb.Connection());
        Result->Load(ZaehlerDod(AMode, ATable));
        return Result;
    }
    TVariant Value(const std::string& ASQL)
    {
        auto Query = FDb.Connection().DAOQueryCreate();
        Query->SetSQL(ASQL);
        Query->Open();
        return Query->DataSet().Fields()[0].AsVariant();
    }

    nuvtest::TFbTestDatabase FDb;
};

TEST_F(DataObjectWriteTest, DeleteOfAMissingKeyNamesTheKey)
{
    auto Object = NewObject("CUSTM");
    nuvtest::ExpectRaises<EnuvDOFetchCountMismatch>(
        [&] { Object->Delete(TVariant(42)); }, "EnuvDOFetchCountMismatch",
        "Datenobjekt Writer: Delete nicht möglich, der Datensatz mit R_Id = 42 wurde nicht gefunden");
    EXPECT_FALSE(FDb.Connection().TranActive());
}

TEST_F(DataObjectWriteTest, SerialKeySetByTheProgramIsWrittenAsGivenOrRefusedWhenReplaced)
{
    auto Object = NewObject("SERIL");
    Object->Insert();
    Object->GetField("R_Id").SetValue(TVariant(5000000));
    Object->GetField("R_Zahl").SetValue(TVariant(1));
    EXPECT_TRUE(Object->Post());
    EXPECT_EQ(Object->AfterPostKey.AsInteger(), 5000000);
    EXPECT_EQ(Value("select ZAHL from ZAEHLER where ID = 5000000").AsInteger(), 1);
    EXPECT_EQ(Value("select gen_id(GEN_R, 0) from RDB$DATABASE").AsInteger(), 0); // the generator was not asked

    // Without a key of the program the generator gives it.
    Object->Insert();
    Object->GetField("R_Zahl").SetValue(TVariant(2));
    EXPECT_TRUE(Object->Post());
    EXPECT_EQ(Object->AfterPostKey.AsInteger(), 1);

    // A table whose trigger always draws the key: the program's key would be dropped, so Post refuses.
    FDb.Execute(std::string("create table IMMER ") + ZaehlerTable + ";" +
                "set term ^ ;"
                "create trigger IMMER_BI for IMMER before insert as begin new.ID = gen_id(GEN_R, 1); end^"
                "set term ; ^");
    auto Always = NewObject("SERIL", "IMMER");
    Always->Insert();
    Always->GetField("R_Id").SetValue(TVariant(77));
    nuvtest::ExpectRaises<EnuvDataObject>(
        [&] { Always->Post(); }, "EnuvDataObject",
        "Datenobjekt Writer.Insert(): der angegebene Wert 77 für das PK-Feld R_Id wurde von der Datenbank durch 2 "
        "ersetzt; der Datensatz wurde nicht gespeichert");
    EXPECT_EQ(Always->GetState(), TnuvDataObjectState::dosInsert);
    EXPECT_EQ(Value("select count(*) from IMMER").AsInteger(), 0);
}

TEST_F(DataObjectWriteTest, InsertRecordAndUpdateRecordWriteInOneCallOrNothing)
{
    auto Object = NewObject("SERIL");
    const TVariant Key = Object->InsertRecord({{"R_Zahl", 7}, {"R_Notiz", "neu"}, {"R_Wert", 2.5}});
    EXPECT_EQ(Key.AsInteger(), 1);                         // the generator's
    EXPECT_EQ(Object->Get<std::string>("R_Notiz"), "neu"); // the record as read back
    Object->UpdateRecord(Key, {{"R_Zahl", 8}, {"R_Notiz", TVariant::Null()}});
    EXPECT_EQ(nuvtest::CommittedValue(FDb.Path(), "select ZAHL from ZAEHLER where ID = 1").AsInteger(), 8);
    EXPECT_TRUE(nuvtest::CommittedValue(FDb.Path(), "select NOTIZ from ZAEHLER where ID = 1").IsNull());

    // A step that raises gives the insert or edit up and writes nothing.
    nuvtest::ExpectRaises<EnuvDataObject>(
        [&] {
            Object->InsertRecord({{"R_Zahl", 9}, {"R_Unbekannt", 1}});
        },
        "EnuvDataObject", ::testing::HasSubstr("R_Unbekannt"));
    EXPECT_NE(Object->GetState(), TnuvDataObjectState::dosInsert);
    EXPECT_THROW(Object->UpdateRecord(Key, {{"R_Zahl", "keine Zahl"}}), std::exception);
    EXPECT_NE(Object->GetState(), TnuvDataObjectState::dosEdit);
    EXPECT_THROW(Object->UpdateRecord(TVariant(42), {{"R_Zahl", 1}}), EnuvDOFetchCountMismatch);
    EXPECT_EQ(Value("select count(*) from ZAEHLER").AsInteger(), 1);
    EXPECT_EQ(Value("select ZAHL from ZAEHLER where ID = 1").AsInteger(), 8);
    EXPECT_FALSE(FDb.Connection().TranActive());
}

std::string ReadUtf16AsAscii(const std::filesystem::path& AFile)
{
    std::ifstream Stream(AFile, std::ios::binary);
    const std::string Bytes{std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>()};
    std::string Result;
    for (std::size_t I = 0; I + 1 < Bytes.size(); I += 2)
        if (Bytes[I + 1] == 0)
            Result += Bytes[I];
    return Result;
}

TEST_F(DataObjectWriteTest, InsertWithoutAnOpenResultReadsNoRows)
{
    const auto File = nuvtest::ScratchFolder() / "InsertTrace.sql";
    std::filesystem::remove(File);
    TnuvDOTraceSettings::SetTraceFileName(File.string());
    TnuvDOTraceSettings::SetTraceEnabled(true);
    auto Object = NewObject("CUSTM");
    Object->FilterAdd("R_Zahl", TVariant(3), ">");
    std::filesystem::remove(File);

    Object->Insert();
    TnuvDOTraceSettings::SetTraceEnabled(false);
    TnuvDOTraceSettings::SetTraceFileName("");
    EXPECT_EQ(Object->GetDODef().GetSQLFilter(), "(R.ZAHL > :R_Zahl)"); // the program's filters stay
    // The one statement run is the select with its filters and "1 = 0".
    const std::string Trace = ReadUtf16AsAscii(File);
    EXPECT_EQ(Trace.find("select "), Trace.rfind("select "));
    EXPECT_NE(Trace.find("where (R.ZAHL > :R_Zahl)\r\n  and (1 = 0)"), std::string::npos) << Trace;

    Object->GetField("R_Id").SetValue(TVariant(9));
    Object->GetField("R_Zahl").SetValue(TVariant(4));
    EXPECT_TRUE(Object->Post());
    EXPECT_EQ(Value("select ZAHL from ZAEHLER where ID = 9").AsInteger(), 4);
}

} // namespace
