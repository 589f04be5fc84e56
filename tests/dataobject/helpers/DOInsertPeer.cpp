// One of the processes of the concurrent-insert test: opens the database named on the command line with
// the embedded engine and, with a data object in key mode SERIL, inserts ACount rows into table K whose
// text is "<tag>-<n>". After each Post the data object must hold the row it just wrote; an Edit + Post of
// that row then copies the text into TXT2. Prints "OK" or "ERR <message>".

#include "dal/nuvDALConnection.h"
#include "dal/nuvDALStandardConnections.h"
#include "dataobject/nuvDataObject.h"

#include <iostream>
#include <sstream>
#include <string>

namespace
{

class TPeerObject : public TnuvCustomDataObject
{
    friend class TnuvCustomDataObject;

  public:
    static const TnuvDataObjectClass& ClassInfo()
    {
        static const TnuvDataObjectClass Info("TPeer", &TnuvCustomDataObject::ClassInfo(), &Construct<TPeerObject>);
        return Info;
    }
    const TnuvDataObjectClass& ClassType() const noexcept override
    {
        return ClassInfo();
    }
    void Load(const std::string& ADod)
    {
        std::istringstream Stream(ADod);
        GetDODef().InitDefinition(ClassName(), Stream);
        InitQuery(GetQuery());
    }
    TVariant AfterPostKey;

  protected:
    using TnuvCustomDataObject::TnuvCustomDataObject;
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

} // namespace

int main(int AArgc, char** AArgv)
{
    if (AArgc != 4)
    {
        std::cerr << "Aufruf: test_dataobject_insertpeer <database> <tag> <count>\n";
        return 2;
    }
    try
    {
        RegisterStandardConnections();
        auto Connection = TnuvDALConnectionFactory::CreateInstance(nullptr, "Firebird-IB");
        Connection->Parameters().SetValue("User_Name", "SYSDBA");
        Connection->Parameters().SetValue("Database", AArgv[1]);
        Connection->Parameters().SetValue("SQLDialect", "3");
        Connection->Setup();
        Connection->Open();
        auto Object = TnuvCustomDataObject::Create<TPeerObject>(*Connection);
        Object->Load(PeerDod);
        const int Count = std::stoi(AArgv[3]);
        for (int I = 1; I <= Count; ++I)
        {
            const std::string Text = std::string(AArgv[2]) + "-" + std::to_string(I);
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
        Object.reset();
        Connection->Close();
        std::cout << "OK" << std::endl;
        return 0;
    }
    catch (const std::exception& Error)
    {
        std::cout << "ERR " << Error.what() << std::endl;
        return 1;
    }
}
