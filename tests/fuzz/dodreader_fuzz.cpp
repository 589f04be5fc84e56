// Fuzz target of the definition reader: any input must load or be refused with one of the library's
// exceptions, never crash, leak or hang. What loads must also save, and saving is then stable: the saved
// document loads again and saves to the same text.

#include "dod/nuvDataObjectDefinition.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

using namespace nuv;

namespace
{
std::string SaveText(const TnuvDataObjectDefinition& ADefinition)
{
    std::ostringstream Stream;
    ADefinition.SaveToStream(Stream);
    return Stream.str();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize)
{
    TnuvDataObjectDefinition Definition;
    try
    {
        std::istringstream Input(std::string(reinterpret_cast<const char*>(AData), ASize));
        Definition.InitDefinition("TFuzz", Input);
    }
    catch (const Exception&)
    {
        return 0; // refused with a message: what the reader must do with bad input
    }
    const std::string First = SaveText(Definition);
    TnuvDataObjectDefinition Reloaded;
    std::istringstream Saved(First);
    Reloaded.InitDefinition("TFuzz", Saved); // a saved definition that cannot be loaded again is a fault
    if (SaveText(Reloaded) != First)
        std::abort();
    return 0;
}
