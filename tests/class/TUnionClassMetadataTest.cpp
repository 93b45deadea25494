// Metadata of a union class is its first class's: each question goes there
// alone, with the caller's context (qualifier enumeration with an empty one),
// and the first class's own objects and callback answers pass unchanged.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "class/TUnionClass.h"
#include "tests/class/MockCIMMethodDecl.h"
#include "tests/class/MockCIMProperty.h"
#include "tests/class/MockCIMPropertyDecl.h"
#include "tests/class/MockCIMQualifier.h"
#include "tests/support/ContextMatchers.h"
#include "tests/support/MockCIMClass.h"

namespace NQOVKSV20 {
namespace test {
namespace {

using testing::_;
using testing::Matcher;
using testing::NiceMock;
using testing::Return;
using testing::StrictMock;
using testing::WithArg;

// What the first class hands out, and what the caller's callback and the
// first class's enumeration saw.
struct TMetadata {
    // The mocks are nice and held by interface pointer: the tests look only at which object comes
    // back, so calls on them need no expectation.
    boost::shared_ptr<ICIMQualifier> qualifier{new NiceMock<MockCIMQualifier>()};
    boost::shared_ptr<ICIMPropertyDecl> property{new NiceMock<MockCIMPropertyDecl>()};
    boost::shared_ptr<ICIMProperty> staticProperty{new NiceMock<MockCIMProperty>()};
    boost::shared_ptr<ICIMMethodDecl> method{new NiceMock<MockCIMMethodDecl>()};
    // Enumerated by pointer, so the address of this member is what gets compared, and the struct
    // must stay in place while a row runs.
    std::string keyName{"InstanceID"};
    // Plain addresses, so that one vector serves elements of every type, shared pointers and raw
    // ones alike.
    std::vector<const void*> received;
    // What the first class got back from the callback it was handed, one entry per reported
    // element.
    std::vector<bool> answers;
};

// Reports one element to the callback handed to the first class and keeps its answer.
template <class TElement> auto ReportOne(TMetadata& metadata, TElement element)
{
    // Holds metadata by reference and element by value, so metadata must outlive the expectation's
    // use. The element's type also fixes the callback's type and must match the parameter of the
    // mocked enumeration.
    return WithArg<0>([&metadata, element](const boost::function<bool(TElement)>& callback) {
        metadata.answers.push_back(callback(element));
    });
}

// The caller's callback: keeps what it receives and asks to stop.
template <class TElement> boost::function<bool(TElement)> StopAtFirst(TMetadata& metadata)
{
    return [&metadata](TElement element) {
        // Dereferencing and taking the address gives the object's address for a shared pointer as
        // well as for a raw one. The element must not be empty.
        metadata.received.push_back(&*element);
        return false;
    };
}

// One question put to the union class. Each run first sets the expectation on the first class,
// then makes the call and compares the result. It takes the context matcher as a parameter,
// because callersContext decides which context the first class has to see.
struct TDelegation {
    const char* description;
    bool callersContext;
    void (*run)(MockCIMClass& first, TUnionClass& unionClass, const Matcher<TContextMap>& reaches,
                const TContextMap& context, TMetadata& metadata);
};

const TDelegation kDelegations[] = {
    {"GetQualifier", true,
     [](MockCIMClass& first, TUnionClass& unionClass, const Matcher<TContextMap>& reaches, const TContextMap& context,
        TMetadata& metadata) {
         // The expectation must be set before the call, since the strict mock rejects a call that
         // it does not yet expect.
         EXPECT_CALL(first, GetQualifier("Description", reaches)).WillOnce(Return(metadata.qualifier));
         // Compares pointers, so the first class's own object has to come back, not an equal copy
         // or a wrapper.
         EXPECT_EQ(metadata.qualifier, unionClass.GetQualifier("Description", context));
     }},
    {"EnumerateQualifiers", false,
     [](MockCIMClass& first, TUnionClass& unionClass, const Matcher<TContextMap>& reaches, const TContextMap& context,
        TMetadata& metadata) {
         // The one row with callersContext false: the caller passes its marked context, but the
         // first class must receive an empty one.
         EXPECT_CALL(first, EnumerateQualifiers(_, reaches)).WillOnce(ReportOne(metadata, metadata.qualifier));
         unionClass.EnumerateQualifiers(StopAtFirst<boost::shared_ptr<ICIMQualifier>>(metadata), context);
         EXPECT_EQ(std::vector<const void*>{metadata.qualifier.get()}, metadata.received);
     }},
    {"EnumerateKeyNames", true,
     [](MockCIMClass& first, TUnionClass& unionClass, const Matcher<TContextMap>& reaches, const TContextMap& context,
        TMetadata& metadata) {
         // The cast makes the element type const std::string*, as the key name callback takes it.
         // Without it a pointer to a non-const string would be deduced.
         EXPECT_CALL(first, EnumerateKeyNames(_, reaches))
             .WillOnce(ReportOne(metadata, static_cast<const std::string*>(&metadata.keyName)));
         unionClass.EnumerateKeyNames(StopAtFirst<const std::string*>(metadata), context);
         // The very address of keyName must arrive, which shows that the name is not copied on its
         // way to the caller.
         EXPECT_EQ(std::vector<const void*>{&metadata.keyName}, metadata.received);
     }},
    {"GetPropertyDecl", true,
     [](MockCIMClass& first, TUnionClass& unionClass, const Matcher<TContextMap>& reaches, const TContextMap& context,
        TMetadata& metadata) {
         EXPECT_CALL(first, GetPropertyDecl("Name", reaches)).WillOnce(Return(metadata.property));
         EXPECT_EQ(metadata.property, unionClass.GetPropertyDecl("Name", context));
     }},
    {"GetPropertyDecl of a name the first class lacks", true,
     [](MockCIMClass& first, TUnionClass& unionClass, const Matcher<TContextMap>& reaches, const TContextMap& context,
        TMetadata&) {
         // An empty answer from the first class is final. The later class is not tried for the
         // name, and as a strict mock it would fail the test if it were.
         EXPECT_CALL(first, GetPropertyDecl("OnlyLater", reaches)).WillOnce(Return(nullptr));
         EXPECT_FALSE(unionClass.GetPropertyDecl("OnlyLater", context));
     }},
    {"EnumeratePropertyDecls", true,
     [](MockCIMClass& first, TUnionClass& unionClass, const Matcher<TContextMap>& reaches, const TContextMap& context,
        TMetadata& metadata) {
         // Like the other enumerations here, this reports a single element, so one address is
         // received and one answer is kept.
         EXPECT_CALL(first, EnumeratePropertyDecls(_, reaches)).WillOnce(ReportOne(metadata, metadata.property));
         unionClass.EnumeratePropertyDecls(StopAtFirst<boost::shared_ptr<ICIMPropertyDecl>>(metadata), context);
         EXPECT_EQ(std::vector<const void*>{metadata.property.get()}, metadata.received);
     }},
    {"GetProperty", true,
     [](MockCIMClass& first, TUnionClass& unionClass, const Matcher<TContextMap>& reaches, const TContextMap& context,
        TMetadata& metadata) {
         EXPECT_CALL(first, GetProperty("Count", reaches)).WillOnce(Return(metadata.staticProperty));
         EXPECT_EQ(metadata.staticProperty, unionClass.GetProperty("Count", context));
     }},
    {"EnumerateStaticProperties", true,
     [](MockCIMClass& first, TUnionClass& unionClass, const Matcher<TContextMap>& reaches, const TContextMap& context,
        TMetadata& metadata) {
         EXPECT_CALL(first, EnumerateStaticProperties(_, reaches))
             .WillOnce(ReportOne(metadata, metadata.staticProperty));
         unionClass.EnumerateStaticProperties(StopAtFirst<boost::shared_ptr<ICIMProperty>>(metadata), context);
         EXPECT_EQ(std::vector<const void*>{metadata.staticProperty.get()}, metadata.received);
     }},
    {"GetMethodDecl", true,
     [](MockCIMClass& first, TUnionClass& unionClass, const Matcher<TContextMap>& reaches, const TContextMap& context,
        TMetadata& metadata) {
         EXPECT_CALL(first, GetMethodDecl("Start", reaches)).WillOnce(Return(metadata.method));
         EXPECT_EQ(metadata.method, unionClass.GetMethodDecl("Start", context));
     }},
    {"EnumerateMethodDecls", true,
     [](MockCIMClass& first, TUnionClass& unionClass, const Matcher<TContextMap>& reaches, const TContextMap& context,
        TMetadata& metadata) {
         EXPECT_CALL(first, EnumerateMethodDecls(_, reaches)).WillOnce(ReportOne(metadata, metadata.method));
         unionClass.EnumerateMethodDecls(StopAtFirst<boost::shared_ptr<ICIMMethodDecl>>(metadata), context);
         EXPECT_EQ(std::vector<const void*>{metadata.method.get()}, metadata.received);
     }},
};

// Each row gets new mocks and new metadata, so its expectations are verified on their own and
// earlier answers do not mix in. The union class has two underlying classes, because with one
// alone the test could not tell the first from the others.
TEST(TUnionClassMetadata, EachQuestionGoesToTheFirstClassAloneWithItsContext)
{
    const TContextMap context = MarkedContext();
    for (const TDelegation& row : kDelegations) {
        SCOPED_TRACE(row.description);
        // Strict: a later class asked for anything fails the test.
        const boost::shared_ptr<StrictMock<MockCIMClass>> first(new StrictMock<MockCIMClass>("CIM_Thing"));
        const boost::shared_ptr<StrictMock<MockCIMClass>> later(new StrictMock<MockCIMClass>("CIM_Thing"));
        // The namespace pointer is empty, so none of these questions may need the union namespace.
        const boost::shared_ptr<TUnionClass> unionClass(new TUnionClass(boost::shared_ptr<TUnionNamespace>(), first));
        unionClass->AddUnderlyingClass(later);
        // The two matchers have different types, and the conditional operator needs a common one,
        // hence the explicit conversion on both sides.
        const Matcher<TContextMap> reaches =
            row.callersContext ? Matcher<TContextMap>(IsContext(context)) : Matcher<TContextMap>(IsEmptyContext());
        TMetadata metadata;

        row.run(*first, *unionClass, reaches, context, metadata);
        // An enumeration hands the caller's callback on as it is: its false reaches the first class.
        if (!metadata.received.empty()) {
            // StopAtFirst answers false and ReportOne reports once, so exactly one false is
            // expected. Rows that only get something receive nothing through a callback and skip
            // this check.
            EXPECT_EQ(std::vector<bool>{false}, metadata.answers);
        }
    }
}

} // namespace
} // namespace test
} // namespace NQOVKSV20
