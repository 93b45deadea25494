/*
 * Gives writer tests a freshly loaded namespace for each test, along with lookups that report what
 * is missing. Construction makes an empty namespace and then loads the schema text into it, with
 * logging already recorded. The static helpers can also be used separately, to make a second
 * namespace and load other text into it.
 */
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include <boost/shared_ptr.hpp>
#include <gtest/gtest.h>

#include "host/ICIMInstance.h"
#include "host/ICIMNamespace.h"
#include "host/TCIMReference.h"
#include "host/TNamespacePopulator.h"
#include "host/memory/TMemoryNamespaceProvider.h"
#include "tests/support/RecordingLogger.h"

namespace NQOVKSV20 {
namespace test {

// A namespace in memory filled from fixtures/writer-schema.xml, which has
// every kind of element the writers write.
class WriterFixture : public ::testing::Test {
protected:
    WriterFixture() : fNamespace(MakeNamespace()) { Load(fNamespace, ReadFixture("writer-schema.xml"), "fixture"); }

    static std::string ReadFixture(const std::string& name)
    {
        std::ifstream file(std::string(UNIONHOST_FIXTURES) + "/" + name, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }

    static boost::shared_ptr<ICIMNamespace> MakeNamespace()
    {
        const boost::shared_ptr<INamespaceProvider> provider(new TMemoryNamespaceProvider("plugin"));
        return provider->AllocateNamespace(TContextMap(), true, "test");
    }

    static void Load(const boost::shared_ptr<ICIMNamespace>& target, const std::string& text, const std::string& name)
    {
        TNamespacePopulator::PopulateFromXMLText(target, text, name);
    }

    boost::shared_ptr<ICIMClass> Class(const std::string& name) const
    {
        // EXPECT is used because gtest's ASSERT macros return without a value and so do not
        // compile in a function that returns one. The name is reported, and the caller still gets
        // the null pointer.
        const boost::shared_ptr<ICIMClass> cimClass = fNamespace->GetClass(name, TContextMap());
        EXPECT_TRUE(cimClass) << name;
        return cimClass;
    }

    boost::shared_ptr<ICIMInstance> Instance(const std::string& path) const
    {
        const boost::shared_ptr<ICIMInstance> instance =
            fNamespace->GetInstance(TCIMReference::Parse(path), TContextMap());
        EXPECT_TRUE(instance) << path;
        return instance;
    }

    // Declared before fNamespace so that it exists first and records what is logged while the
    // schema loads.
    ScopedRecordingLogger fLog;
    boost::shared_ptr<ICIMNamespace> fNamespace;
};

} // namespace test
} // namespace NQOVKSV20
