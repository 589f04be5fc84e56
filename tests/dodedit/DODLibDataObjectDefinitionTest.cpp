/*
 * Exercises TDODLibDataObjectDefinition, the editing model of a data object definition, through
 * New, loading from text or file, saving, choosing the main view, failing loads and saves, the
 * modified flag and its observer notifications. Most tests load the shared SmallDOD text with
 * LoadText from the support header and read results back through SaveText or the model's list
 * getters. Tests that touch files work in a TTempFolder of their own. Notifications are observed
 * by registering observers before the step under test, so that registration must come first. The
 * round-trip test uses TnuvDataObjectDefinition's own reader and writer on the sample files as the
 * reference output.
 */
#include "dodedit/DODLibDataObjectDefinition.h"

#include "DODLibEditTestSupport.h"
#include "dod/nuvDataObjectDefinition.h"
#include "foundation/nuvException.h"
#include "testsupport/ExpectRaises.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <vector>

using namespace nuv;

namespace
{
using enum TDODObserverSenderOfEvent;
using enum TDODObserverTypeOfEvent;
namespace fs = std::filesystem;

// The folder holding Artikel.dod and Kunde.dod for the round-trip test, taken from the build-time
// macro NUV_DOD_SAMPLE_DIR.
const std::string SampleDir = NUV_DOD_SAMPLE_DIR;

// A folder of its own per test, removed afterwards.
class TTempFolder
{
  public:
    TTempFolder()
    {
        const auto* Info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Process ID, suite name and test name in the folder name keep concurrent test processes
        // and different tests out of each other's files.
        FPath = fs::temp_directory_path() /
                ("nuv-dodedit-" + std::to_string(::getpid()) + "-" + Info->test_suite_name() + "-" + Info->name());
        // Clears anything left by an earlier run that happened to get the same process ID, so
        // every test starts from an empty folder.
        fs::remove_all(FPath);
        fs::create_directories(FPath);
    }
    ~TTempFolder()
    {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code Error;
        fs::remove_all(FPath, Error);
    }
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;
    // File("") appends an empty element and yields the folder itself with a trailing separator,
    // which tests use both as an unopenable file name and as the directory to list.
    std::string File(const std::string& AName) const { return (FPath / AName).string(); }

  private:
    fs::path FPath;
};

std::string ReadFile(const std::string& AFileName)
{
    // Read in binary mode so saved files are compared byte for byte, without any line-ending
    // translation.
    std::ifstream File(AFileName, std::ios::binary);
    std::ostringstream Text;
    Text << File.rdbuf();
    return Text.str();
}

void WriteFile(const std::string& AFileName, const std::string& AText)
{
    // The temporary stream opens in plain output mode, which truncates an existing file before
    // writing.
    std::ofstream(AFileName, std::ios::binary) << AText;
}

// Counts every notification of every sender kind and event.
int& CountAllNotifications(TDODLibDataObjectDefinition& ADOD, int& ACount)
{
    // Assumes dosViewField is the last sender and doeObjectDelete the last event of their enums.
    // Registers one observer per sender/event pair with object ID -1, each bumping the same
    // counter.
    for (int S = 0; S <= static_cast<int>(dosViewField); ++S)
        for (int E = 0; E <= static_cast<int>(doeObjectDelete); ++E)
            ADOD.RegisterObserver(static_cast<TDODObserverSenderOfEvent>(S), static_cast<TDODObserverTypeOfEvent>(E),
                                  -1, TDODObserverEvent(&ACount, nullptr, [&ACount](auto, auto, auto) { ++ACount; }));
    return ACount;
}

std::string ReplaceOnce(std::string AText, const std::string& AOld, const std::string& ANew)
{
    // Only the first occurrence is replaced; a pattern missing from the text fails the test
    // instead of silently testing the unchanged sample.
    const std::size_t Pos = AText.find(AOld);
    EXPECT_NE(Pos, std::string::npos) << AOld;
    if (Pos != std::string::npos)
        AText.replace(Pos, AOld.size(), ANew);
    return AText;
}
} // namespace

TEST(DODLibDataObjectDefinitionTest, NewGivesOneEmptyMainViewAndNothingElse)
{
    TDODLibDataObjectDefinition DOD;
    LoadText(DOD, SmallDOD);
    int Count = 0;
    // Observers are registered after the load, so Count covers New alone.
    CountAllNotifications(DOD, Count);
    DOD.New();
    ASSERT_EQ(DOD.GetViews().GetCount(), 1);
    const TDODLibEditView& Main = DOD.GetViews().GetItem(0);
    EXPECT_EQ(Main.GetName(), "Main");
    EXPECT_EQ(Main.GetDescription(), "Standardansicht");
    EXPECT_EQ(Main.GetFields().GetCount() + Main.GetOrderByFields().GetCount() + Main.GetGroupByFields().GetCount(), 0);
    EXPECT_EQ(DOD.GetMainViewID(), Main.GetID());
    EXPECT_EQ(DOD.GetMainViewName(), "Main");
    EXPECT_EQ(DOD.GetTables().GetCount(), 0);
    EXPECT_EQ(DOD.GetTableFields().GetCount(), 0);
    EXPECT_EQ(DOD.GetMainTableKKValueMode(), TnuvDOPKValueMode::pkmNone);
    EXPECT_EQ(DOD.GetMainTableAlias() + DOD.GetMainTablePKName() + DOD.GetMainTablePKSequenceName(), "");
    EXPECT_EQ(Count, 1); // the add of the view; emptying sends nothing
    // The observers registered above survive New; emptying the model leaves its observer list
    // alone.
    EXPECT_EQ(DOD.GetObservers().GetCount(), 25);
}

TEST(DODLibDataObjectDefinitionTest, LoadCopiesTheDefinitionIntoNewEditObjectsAndAnnouncesEachAdd)
{
    TDODLibDataObjectDefinition DOD;
    std::vector<std::int32_t> Added;
    int Updates = 0;
    // Two distinct static objects, so the two registrations get different second TDODObserverEvent
    // arguments.
    static const char KeyAdd = 0, KeyUpdate = 0;
    // Registered for dosViewField because adds from every edit list, whether tables, table fields
    // or views, arrive with that sender.
    DOD.RegisterObserver(dosViewField, doeObjectAdd, -1,
                         TDODObserverEvent(&DOD, &KeyAdd, [&](auto, auto, auto ID) { Added.push_back(ID); }));
    DOD.RegisterObserver(dosView, doeObjectUpdate, -1,
                         TDODObserverEvent(&DOD, &KeyUpdate, [&](auto, auto, auto) { ++Updates; }));
    // Taken before the load so the check below proves the loaded objects drew IDs newer than this
    // one.
    const std::int32_t Before = GenerateNextID();
    LoadText(DOD, SmallDOD);

    EXPECT_EQ(DOD.GetMainTableAlias(), "EMP");
    EXPECT_EQ(DOD.GetMainTablePKName(), "EMP_Nr");
    EXPECT_EQ(DOD.GetMainTableKKValueMode(), TnuvDOPKValueMode::pkmSerial);
    EXPECT_EQ(DOD.GetMainTablePKSequenceName(), "GEN_EMP");
    EXPECT_EQ(DOD.GetDODFileName(), "");
    ASSERT_EQ(Added.size(), 8u); // 2 tables, 4 table fields, 2 views, in this order
    // Indices follow the add order: 0 and 1 are the tables, 2 to 5 the table fields, 6 and 7 the
    // views.
    EXPECT_EQ(Added[0], DOD.GetTables().GetItem(0).GetID());
    EXPECT_EQ(Added[2], DOD.GetTableFields().GetItem(0).GetID());
    EXPECT_EQ(Added[7], DOD.GetViews().GetItem(1).GetID());
    EXPECT_GT(Added[0], Before);
    EXPECT_EQ(Updates, 0); // views are filled before they are added
    EXPECT_EQ(DOD.GetMainViewID(), DOD.GetViews().GetItem(0).GetID());
    EXPECT_EQ(DOD.GetMainViewName(), "Main");
    // The view fields are bound to the edit model's own table fields.
    EXPECT_EQ(DOD.GetViews().GetItem(0).GetFields().GetItem(1).GetData().GetTblField(),
              &DOD.GetTableFields().GetItem(1).GetData());
}

TEST(DODLibDataObjectDefinitionTest, AMainViewNameOfTwoViewsMakesTheLaterOneTheMainView)
{
    TDODLibDataObjectDefinition DOD;
    // With the second view renamed, both views match MainViewName "Main" ignoring case, and the
    // model settles on the later one.
    LoadText(DOD, ReplaceOnce(SmallDOD, R"(<View Name="Abteilungen">)", R"(<View Name="MAIN">)"));
    ASSERT_EQ(DOD.GetViews().GetCount(), 2);
    EXPECT_EQ(DOD.GetMainViewID(), DOD.GetViews().GetItem(1).GetID());
    EXPECT_EQ(DOD.GetMainViewName(), "MAIN");
}

TEST(DODLibDataObjectDefinitionTest, AFailedReadLeavesTheModelEmptyAndAnUnopenableFileLeavesItAsItWas)
{
    TTempFolder Folder;
    const std::string Good = Folder.File("good.dod");
    WriteFile(Good, SmallDOD);
    // Three ways to fail a load: a MainViewName naming no view, broken XML, and a view field
    // naming a table field alias that does not exist.
    const std::string BadTexts[] = {
        ReplaceOnce(SmallDOD, R"(MainViewName="Main")", R"(MainViewName="Fehlt")"),
        ReplaceOnce(SmallDOD, "<Views>", "<Views"),
        ReplaceOnce(SmallDOD, R"(TblFieldAlias="DEP_Name"/>)", R"(TblFieldAlias="Weg"/>)"),
    };
    for (const std::string& Bad : BadTexts)
    {
        TDODLibDataObjectDefinition DOD;
        DOD.LoadFromDODFile(Good);
        const std::int32_t MainViewID = DOD.GetMainViewID();
        WriteFile(Folder.File("bad.dod"), Bad);
        EXPECT_ANY_THROW(DOD.LoadFromDODFile(Folder.File("bad.dod")));
        // After a failed read, tables, table fields, views, file name and main table alias are all
        // empty, while the main view ID keeps its old value.
        EXPECT_EQ(DOD.GetTables().GetCount() + DOD.GetTableFields().GetCount() + DOD.GetViews().GetCount(), 0);
        EXPECT_EQ(DOD.GetDODFileName(), "");
        EXPECT_EQ(DOD.GetMainTableAlias(), "");
        EXPECT_EQ(DOD.GetMainViewID(), MainViewID);
    }

    TDODLibDataObjectDefinition DOD;
    DOD.LoadFromDODFile(Good);
    const std::string Saved = SaveText(DOD);
    // A missing file, and the folder path itself, cannot be opened at all; in that case the
    // previously loaded content and file name stay untouched.
    for (const std::string& Unopenable : {Folder.File("fehlt.dod"), Folder.File("")})
    {
        SCOPED_TRACE(Unopenable);
        EXPECT_THROW(DOD.LoadFromDODFile(Unopenable), EOSError);
        EXPECT_EQ(DOD.GetDODFileName(), Good);
        EXPECT_EQ(SaveText(DOD), Saved);
    }
}

TEST(DODLibDataObjectDefinitionTest, AModelWithoutMainViewSavesButItsOutputDoesNotLoad)
{
    TDODLibDataObjectDefinition DOD;
    LoadText(DOD, SmallDOD);
    TDODLibEditViewList& Views = DOD.GetViews();
    // Deletes the main view by its ID, leaving only the second view and no main view name.
    Views.Delete(Views.GetIndexByID(DOD.GetMainViewID()));
    EXPECT_EQ(DOD.GetMainViewName(), "");
    const std::string Text = SaveText(DOD);
    EXPECT_NE(Text.find(R"(MainViewName="")"), std::string::npos);

    TDODLibDataObjectDefinition Again;
    // The saved text names an empty main view, and a fresh model rejects it with this exact
    // message.
    nuvtest::ExpectRaises(
        [&] { LoadText(Again, Text); }, "EnuvDataObjectDefinition",
        "ActiveView kann nicht gesetzt werden, die View mit Namen \"\" existiert im Datenobjekt \"Generic-DOD\" nicht");
}

TEST(DODLibDataObjectDefinitionTest, SavingChangesNothingAndSendsNothing)
{
    TDODLibDataObjectDefinition DOD;
    LoadText(DOD, SmallDOD);
    int Count = 0;
    // Registered after the load so only what the two saves send is counted.
    CountAllNotifications(DOD, Count);
    const std::string First = SaveText(DOD);
    EXPECT_EQ(SaveText(DOD), First);
    EXPECT_EQ(Count, 0);
    // Saving keeps the view's three fields.
    EXPECT_EQ(DOD.GetViews().GetItem(0).GetFields().GetCount(), 3);
}

// The editing model reads and writes exactly what the model's own reader and writer do: a sample file taken
// through the editing model gives the same document as taken through a model definition.
TEST(DODLibDataObjectDefinitionTest, RoundTripOfTheSampleFilesEqualsTheModelsOwnRoundTrip)
{
    TTempFolder Folder;
    for (const char* Name : {"Artikel.dod", "Kunde.dod"})
    {
        SCOPED_TRACE(Name);
        TnuvDataObjectDefinition Model;
        // "TSample" is the class name handed to the model; SaveToStream gives the reference text
        // and SaveToFile the reference file.
        Model.InitDefinition("TSample", SampleDir + "/" + Name);
        std::ostringstream ModelText;
        Model.SaveToStream(ModelText);
        Model.SaveToFile(Folder.File("model.dod"));

        TDODLibDataObjectDefinition DOD;
        DOD.LoadFromDODFile(SampleDir + "/" + Name);
        EXPECT_EQ(SaveText(DOD), ModelText.str());
        DOD.SaveToDODFile(Folder.File("edit.dod"));
        // A save under a new name makes that name the model's file name.
        EXPECT_EQ(DOD.GetDODFileName(), Folder.File("edit.dod"));
        EXPECT_EQ(ReadFile(Folder.File("edit.dod")), ReadFile(Folder.File("model.dod")));

        // And the written file loads back into the same document.
        TDODLibDataObjectDefinition Again;
        Again.LoadFromDODFile(Folder.File("edit.dod"));
        EXPECT_EQ(SaveText(Again), ModelText.str());
    }
}

TEST(DODLibDataObjectDefinitionTest, ANewObjectIsWrittenLast)
{
    TDODLibDataObjectDefinition DOD;
    LoadText(DOD, SmallDOD);
    TDODLibEditTable Working;
    Working.GetData().SetName("Projekt");
    Working.GetData().SetAlias("P");
    // The new table copies the working object, ID included, which is why it can be found below by
    // Working's ID.
    auto Created = std::make_unique<TDODLibEditTable>();
    Created->Assign(Working);
    // Add returns the index of the appended table: after the two loaded tables, index 2.
    EXPECT_EQ(DOD.GetTables().Add(std::move(Created)), 2);
    EXPECT_EQ(DOD.GetTables().GetIndexByID(Working.GetID()), 2);
    const std::string Text = SaveText(DOD);
    // The appended table appears after the last loaded table Dept and inside the Tables element.
    EXPECT_LT(Text.find(R"(<Table Name="Dept")"), Text.find(R"(<Table Name="Projekt")"));
    EXPECT_LT(Text.find(R"(<Table Name="Projekt")"), Text.find("</Tables>"));
}

TEST(DODLibDataObjectDefinitionTest, AFailedSaveLeavesThePreviousFileAsItWas)
{
    TTempFolder Folder;
    const std::string Target = Folder.File("Ziel.dod");
    // The padding makes the old file longer than anything the model writes, so a save that failed
    // to truncate would leave a tail behind.
    const std::string Previous = std::string(5000, ' ') + SmallDOD;
    WriteFile(Target, Previous);
    TDODLibDataObjectDefinition DOD;
    LoadText(DOD, SmallDOD);
    DOD.GetTableFields().Delete(1); // EMP_Name, still named by a view field: serialising fails
    // Serialisation fails before the target is touched, so the old content and the empty file name
    // both survive.
    EXPECT_THROW(DOD.SaveToDODFile(Target), EnuvDataObjectDefinition);
    EXPECT_EQ(ReadFile(Target), Previous);
    EXPECT_EQ(DOD.GetDODFileName(), "");

    // A folder that does not exist: the file error of the save.
    TDODLibDataObjectDefinition Fresh;
    Fresh.New();
    EXPECT_THROW(Fresh.SaveToDODFile(Folder.File("fehlt/Ziel.dod")), EOSError);
    EXPECT_EQ(Fresh.GetDODFileName(), "");

    // A successful save replaces the longer previous file completely.
    Fresh.SaveToDODFile(Target);
    EXPECT_EQ(ReadFile(Target), SaveText(Fresh));
    // Without an argument the save uses the file name stored by the previous successful save.
    Fresh.SaveToDODFile(); // again, under the name it was saved to
    EXPECT_EQ(ReadFile(Target), SaveText(Fresh));
    int Files = 0;
    for ([[maybe_unused]] const auto& Entry : fs::directory_iterator(Folder.File("")))
        ++Files;
    EXPECT_EQ(Files, 1); // no temporary file left behind
}

TEST(DODLibDataObjectDefinitionTest, ChangeNotificationsMarkTheModelModifiedUntilNewLoadOrSave)
{
    TTempFolder Folder;
    TDODLibDataObjectDefinition DOD;
    int Changes = 0;
    // Counts each change of the modified flag reported through OnModifiedChanged.
    DOD.OnModifiedChanged = [&Changes] { ++Changes; };
    DOD.New();
    EXPECT_FALSE(DOD.GetModified());

    // A batch begin alone leaves the flag clear; each of the four events in the loop sets it, with
    // New clearing it between rounds.
    DOD.NotifyObservers(dosTableField, doeBeginBatchUpdate, -1); // nothing has changed yet
    EXPECT_FALSE(DOD.GetModified());
    for (const TDODObserverTypeOfEvent Event : {doeEndBatchUpdate, doeObjectAdd, doeObjectUpdate, doeObjectDelete})
    {
        DOD.New();
        DOD.NotifyObservers(dosView, Event, 7);
        EXPECT_TRUE(DOD.GetModified()) << static_cast<int>(Event);
    }
    DOD.GetViews().Delete(0); // the lists notify themselves
    EXPECT_TRUE(DOD.GetModified());

    // A save that fails leaves the mark; a save that succeeds and a load remove it.
    EXPECT_THROW(DOD.SaveToDODFile(Folder.File("fehlt/Ziel.dod")), EOSError);
    EXPECT_TRUE(DOD.GetModified());
    LoadText(DOD, SmallDOD);
    EXPECT_FALSE(DOD.GetModified());
    DOD.NotifyObservers(dosDOD, doeObjectUpdate, -1);
    DOD.SaveToDODFile(Folder.File("Ziel.dod"));
    EXPECT_FALSE(DOD.GetModified());
    DOD.NotifyObservers(dosDOD, doeObjectUpdate, -1);
    DOD.LoadFromDODFile(Folder.File("Ziel.dod"));
    EXPECT_FALSE(DOD.GetModified());
    EXPECT_EQ(Changes, 16); // each change of the value once
}

TEST(DODLibDataObjectDefinitionTest, ErrorsOfLoadingAFileNameTheFile)
{
    TTempFolder Folder;
    // Unterminated XML and an empty file both fail in the XML reader; well-formed XML lacking the
    // definition's parts fails with the general exception class. Each message must contain the
    // file path.
    const std::pair<const char*, const char*> Cases[] = {
        {"<DataObject><Tables>", "EnuvXMLDocument"},
        {"", "EnuvXMLDocument"},
        {"<DataObject><Tables/><Fields/></DataObject>", "EnuvException"}};
    for (const auto& [Text, ClassName] : Cases)
    {
        SCOPED_TRACE(Text);
        const std::string File = Folder.File("Kaputt.dod");
        WriteFile(File, Text);
        TDODLibDataObjectDefinition DOD;
        nuvtest::ExpectRaises([&] { DOD.LoadFromDODFile(File); }, ClassName, ::testing::HasSubstr(File));
    }
}
