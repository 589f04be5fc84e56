/*
 * Creates data objects through the constructor function of a class reference, and keeps a
 * process-wide list of classes, guarded by a mutex and looked up by name without regard to ASCII
 * case. Creating by name goes through RetrieveClass, which uses FindClass and raises when nothing
 * is found. CreateInstanceFromFile builds a plain TnuvCustomDataObject first and only then reads
 * its definition from the file.
 */
#include "dataobject/nuvDataObjectManager.h"
#include "foundation/nuvString.h"

#include "dataobject/nuvDataObjectMessages.h"
#include "dod/nuvDODMessages.h"
#include "dod/nuvDataObjectTypes.h"
#include "foundation/nuvFileUtil.h"

#include <mutex>
#include <vector>

namespace nuv
{

namespace
{

struct TRegistry
{
    std::mutex Mutex;
    std::vector<const TnuvDataObjectClass*> Classes{&TnuvCustomDataObject::ClassInfo(), &TnuvDataObject::ClassInfo()};
};

TRegistry& Registry()
{
    // A function-local static is built on its first call, so a RegisterClass that runs during
    // another file's static initialization still finds the list ready.
    static TRegistry Instance;
    return Instance;
}

} // namespace

std::unique_ptr<TnuvCustomDataObject> TnuvDataObjectManager::CreateInstance(TnuvDALConnection& AConnection,
                                                                            const TnuvDataObjectClass& ADOClass) const
{
    // Checking first turns a class without constructor function into an EnuvDataObject that names
    // the class.
    if (!ADOClass.Creator())
        throw EnuvDataObject(nuvFormat(SDOClassAbstract, {ADOClass.ClassName()}));
    return ADOClass.Creator()(AConnection);
}

std::unique_ptr<TnuvCustomDataObject> TnuvDataObjectManager::CreateInstance(TnuvDALConnection& AConnection,
                                                                            std::string_view AClassName) const
{
    return CreateInstance(AConnection, RetrieveClass(AClassName));
}

std::unique_ptr<TnuvCustomDataObject> TnuvDataObjectManager::CreateInstanceFromFile(TnuvDALConnection& AConnection,
                                                                                    const std::string& AFileName) const
{
    std::unique_ptr<TnuvCustomDataObject> Result = CreateInstance(AConnection, TnuvCustomDataObject::ClassInfo());
    // The file name without folder and extension becomes the class name in the definition:
    // "dod/Article.dod" gives "Article".
    Result->GetDODef().InitDefinition(ExtractFileJustName(AFileName), AFileName);
    return Result;
}

void TnuvDataObjectManager::RegisterClass(const TnuvDataObjectClass& ADOClass)
{
    TRegistry& Entries = Registry();
    std::lock_guard Lock(Entries.Mutex);
    // The loop binds a reference to each pointer, so a class of the same name is replaced in place
    // and keeps its position. Registering "tnuvdataobject" replaces the built-in entry.
    for (const TnuvDataObjectClass*& Class : Entries.Classes)
        if (SameText(Class->ClassName(), ADOClass.ClassName()))
        {
            Class = &ADOClass;
            return;
        }
    Entries.Classes.push_back(&ADOClass);
}

const TnuvDataObjectClass* TnuvDataObjectManager::FindClass(std::string_view AClassName)
{
    TRegistry& Entries = Registry();
    std::lock_guard Lock(Entries.Mutex);
    for (const TnuvDataObjectClass* Class : Entries.Classes)
        if (SameText(Class->ClassName(), AClassName))
            return Class;
    return nullptr;
}

const TnuvDataObjectClass& TnuvDataObjectManager::RetrieveClass(std::string_view AClassName)
{
    const TnuvDataObjectClass* Class = FindClass(AClassName);
    if (!Class)
        throw EnuvDataObject(nuvFormat(SDOClassNotRegistered, {AClassName}));
    return *Class;
}

} // namespace nuv
