/*
 * Gives loader tests an empty in-memory namespace and helpers to load a file or a text into it and
 * fetch classes back. All loads within one test go into the same namespace, so a later load meets
 * what an earlier one declared.
 */
#pragma once

#include <string>

#include <boost/shared_ptr.hpp>
#include <gtest/gtest.h>

#include "host/ICIMClass.h"
#include "host/TNamespacePopulator.h"
#include "host/memory/TMemoryNamespace.h"
#include "host/memory/TMemoryNamespaceProvider.h"
#include "tests/support/RecordingLogger.h"

namespace NQOVKSV20 {
namespace test {

// A fresh repository namespace and a recording core logger for each test.
class LoaderFixture : public ::testing::Test {
protected:
    LoaderFixture()
        : fProvider(new TMemoryNamespaceProvider("repository")), fNamespace(TMemoryNamespace::Create(fProvider))
    {
    }

    // UNION_LOADER_FIXTURES is a macro that must be defined when the tests are compiled and names
    // the fixture directory.
    static std::string FixturePath(const std::string& name) { return std::string(UNION_LOADER_FIXTURES) + "/" + name; }

    TNamespacePopulator::TElementList LoadFixture(const std::string& name)
    {
        return TNamespacePopulator::PopulateFromXMLFile(fNamespace, FixturePath(name));
    }

    TNamespacePopulator::TElementList LoadText(const std::string& text, const std::string& name = "test.xml")
    {
        return TNamespacePopulator::PopulateFromXMLText(fNamespace, text, name);
    }

    boost::shared_ptr<ICIMClass> Class(const std::string& name) { return fNamespace->GetClass(name, TContextMap()); }

    ScopedRecordingLogger fLog;
    // Declared before fNamespace because members are initialized in declaration order and the
    // namespace is created from the provider.
    boost::shared_ptr<TMemoryNamespaceProvider> fProvider;
    boost::shared_ptr<TMemoryNamespace> fNamespace;
};

// Wraps class declarations in the elements of a declaration document.
inline std::string ClassDocument(const std::string& objects)
{
    return "<CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.4\"><DECLARATION><DECLGROUP>\n" + objects +
           "</DECLGROUP></DECLARATION></CIM>\n";
}

} // namespace test
} // namespace NQOVKSV20
