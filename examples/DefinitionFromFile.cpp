// Loads a definition from a file path into a data object without a class of its own, lists its views
// and the fields of one view, and prints that view's rows.
//
//   DefinitionFromFile CONFIG DODFILE [VIEW]
//       CONFIG   an AppConfig.ini, e.g. build/Config/AppConfig.ini
//       DODFILE  any .dod file, e.g. build/Config/DOD/Artikel.dod
//       VIEW     the view to run; the definition's main view when left out

#include "app/modMain.h"
#include "app/nuvAppServiceProviderDB.h"
#include "dataobject/nuvDataObject.h"
#include "dataobject/nuvDataObjectFields.h"
#include "dataobject/nuvDataObjectManager.h"
#include "dod/nuvDataObjectDefinition.h"
#include "dod/nuvDataObjectTypes.h"
#include "foundation/nuvVariant.h"

#include <exception>
#include <iostream>
#include <memory>

using namespace nuv;

namespace
{

void PrintViews(const TnuvDataObjectDefinition& ADefinition)
{
    std::cout << "Views:\n";
    for (int I = 0; I < ADefinition.GetViewCount(); ++I)
    {
        const TnuvDODefView& View = ADefinition.GetView(I);
        std::cout << "  " << View.GetName() << ": " << View.GetDescription() << '\n';
    }
}

// The fields of the active view: the name to use with GetField, the caption and the data type.
void PrintFields(const TnuvCustomDataObject& AObject)
{
    const TnuvDODefView& View = *AObject.GetDODef().GetActiveView();
    std::cout << "Felder der View " << View.GetName() << ":\n";
    for (int I = 0; I < View.GetFieldCount(); ++I)
    {
        const TnuvDODefViewField& Field = View.GetField(I);
        std::cout << "  " << Field.GetFieldName() << " (" << AObject.GetField(Field.GetFieldName()).GetCaption() << ", "
                  << DODefDataTypeID(Field.GetDataType()) << ")\n";
    }
}

// One line per row, the values separated by " | "; returns the number of rows.
int PrintRows(TnuvCustomDataObject& AObject)
{
    int Rows = 0;
    for (bool OnRow = !AObject.Eof(); OnRow; OnRow = AObject.Next())
    {
        for (int I = 0; I < AObject.GetFieldCount(); ++I)
            std::cout << (I ? " | " : "") << AObject.GetFieldByIndex(I).GetValue().AsString();
        std::cout << '\n';
        ++Rows;
    }
    return Rows;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 3 || argc > 4)
    {
        std::cerr << "Aufruf: DefinitionFromFile CONFIG DODFILE [VIEW]\n";
        return 2;
    }
    try
    {
        TdmMain Main;
        Main.SetAppConfigFile(argv[1]);
        Main.ActionStartup();
        TnuvAppServiceProviderDB& App = *Main.ServiceProvider();

        // No class declared: the manager reads the definition from the path, wherever it lies.
        std::unique_ptr<TnuvCustomDataObject> Object =
            App.DataObjectManager().CreateInstanceFromFile(*App.Connection(), argv[2]);
        if (argc == 4)
            Object->SelectActiveView(argv[3]); // an unknown name raises EnuvDataObjectDefinition
        PrintViews(Object->GetDODef());
        Object->Refresh(); // runs the select; the field bindings follow the active view
        PrintFields(*Object);
        const int Rows = PrintRows(*Object);
        std::cout << Rows << " Zeilen\n";

        // The check of this example: every view of the demo has rows.
        return Rows > 0 ? 0 : 1;
    }
    catch (const std::exception& Error)
    {
        std::cerr << Error.what() << '\n';
        return 1;
    }
}
