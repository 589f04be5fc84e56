// One of the processes of the concurrent-insert test: opens the database named on the command line with
// the embedded engine and, with a data object in key mode SERIL, inserts ACount rows into table K whose
// text is "<tag>-<n>". After each Post the data object must hold the row it just wrote; an Edit + Post of
// that row then copies the text into TXT2. Prints "OK" or "ERR <message>".

#include "dataobject/TextDataObject.h"
#include "testsupport/FbPeer.h"

#include <stdexcept>
#include <string>

using namespace nuv;

namespace
{

class TPeerObject : public nuvtest::TTextDataObject<TPeerObject>
{
    friend class TnuvCustomDataObject;

  public:
    static constexpr const char* ObjectClassName = "TPeer";

    TVariant AfterPostKey;

  protected:
    using TTextDataObject::TTextDataObject;
    bool DoAfterPost(const TVariant& APKValue) override
    {
        AfterPostKey = APKValue;
        return true;
    }
};

const char* const PeerDod = R"(<?xml version="1.0" encoding="UTF-8"?>
<DataObject MainTableAlias="K" MainTablePKName="K_Id" MainTablePKValueMode="SERIL" MainTablePKSequenceName="GEN_K" MainViewName="Main">
  <Tables><Table Name="K" Alias="K" FieldPrefix="K"/></Tables>
  <Fields>
    <Field FieldAlias="K_Id" TblAlias="K" Name="ID" DataType="Int"/>
    <Field FieldAlias="K_Txt" TblAlias="K" Name="TXT" DataType="String" Width="40"/>
    <Field FieldAlias="K_Txt2" TblAlias="K" Name="TXT2" DataType="String" Width="40"/>
  </Fields>
  <Views>
    <View Name="Main" ViewPKName="K_Id">
      <Fields><Field TblFieldAlias="K_Id"/><Field TblFieldAlias="K_Txt"/><Field TblFieldAlias="K_Txt2"/></Fields>
    </View>
  </Views>
</DataObject>
)";

void Check(bool ACondition, const std::string& AWhat)
{
    if (!ACondition)
        throw std::runtime_error(AWhat);
}

/// Inserts ACount rows tagged ATag, each checked after its Post and after an Edit + Post.
std::string InsertRows(TnuvDALConnection& AConnection, const std::string& ATag, int ACount)
{
    auto Object = TnuvCustomDataObject::Create<TPeerObject>(AConnection);
    Object->Load(PeerDod);
    for (int I = 1; I <= ACount; ++I)
    {
        const std::string Text = ATag + "-" + std::to_string(I);
        Object->Insert();
        Object->GetField("K_Txt").SetValue(TVariant(Text));
        Object->Post();
        Check(Object->GetField("K_Txt").GetValue().AsString() == Text,
              "nach Post von " + Text + " geladen: " + Object->GetField("K_Txt").GetValue().AsString());
        Check(Object->GetPKValue() == Object->AfterPostKey, "Schlüssel von " + Text + " weicht ab");
        Object->Edit();
        Object->GetField("K_Txt2").SetValue(TVariant(Text));
        Object->Post();
        Check(Object->GetField("K_Txt2").GetValue().AsString() == Text, "Edit von " + Text + " nicht geladen");
    }
    return "OK";
}

} // namespace

int main(int AArgc, char** AArgv)
{
    return nuvtest::RunFbPeer(
        AArgc, AArgv, 3, "test_dataobject_insertpeer <database> <tag> <count>",
        [AArgv](TnuvDALConnection& AConnection) { return InsertRows(AConnection, AArgv[2], std::stoi(AArgv[3])); });
}
