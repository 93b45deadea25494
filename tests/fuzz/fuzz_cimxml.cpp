#include <cstddef>
#include <cstdint>
#include <string>

#include <boost/shared_ptr.hpp>

#include "host/TKSVException.h"
#include "host/TNamespacePopulator.h"
#include "host/TRootObject.h"
#include "host/memory/TMemoryNamespace.h"
#include "host/memory/TMemoryNamespaceProvider.h"
#include "tests/fuzz/SilentLogger.h"

// The CIM-XML loader over arbitrary bytes into a fresh memory namespace. Bad
// input must end in TKSVException; anything else escaping is a fault. Input
// that loads must load again over itself, as every union namespace reloads
// its repository.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace NQOVKSV20;
    static const boost::shared_ptr<ILogger> logger(new test::SilentLogger());
    static const boost::shared_ptr<TMemoryNamespaceProvider> provider(new TMemoryNamespaceProvider("repository"));
    TRootObject::SetCoreLogger(logger);
    const boost::shared_ptr<TMemoryNamespace> repository = TMemoryNamespace::Create(provider);
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        TNamespacePopulator::PopulateFromXMLText(repository, text, "fuzz.xml");
    } catch (const TKSVException&) {
        return 0;
    }
    TNamespacePopulator::PopulateFromXMLText(repository, text, "fuzz.xml");
    return 0;
}
