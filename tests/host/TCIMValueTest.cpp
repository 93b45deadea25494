/*
 * Checks how text becomes a typed CIM value with a canonical spelling, and which texts are refused
 * with an exception. Tables of texts, grouped by family of types, run through one parameterized
 * test that asks both for a value and for the canonical text alone. Further tests cover arrays,
 * whose texts are packed into one buffer, the packing functions, conversions, equality, copies and
 * moves, and type names.
 */
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "host/TCIMValue.h"
#include "host/TKSVException.h"

namespace NQOVKSV20 {
namespace test {
namespace {

typedef TCIMValue::TCIMType T;

// A null fCanonical and an empty one differ: null expects a refusal, while "" expects an empty
// text, as for an empty kString.
struct TTextCase {
    T::ECIMType fType;
    std::string fText;
    // The canonical text, or nullptr when the text must be refused.
    const char* fCanonical;
};

std::ostream& operator<<(std::ostream& stream, const TTextCase& test)
{
    return stream << T(test.fType).GetName() << " \"" << test.fText << "\"";
}

class TCIMValueFromTextTest : public testing::TestWithParam<TTextCase> {};

// CanonicalText gives the same answers as FromText, without a value.
TEST_P(TCIMValueFromTextTest, AcceptsWhatFitsTheTypeAndRefusesTheRest)
{
    const TTextCase& test = GetParam();
    if (test.fCanonical == nullptr) {
        try {
            TCIMValue::FromText(test.fType, test.fText);
            ADD_FAILURE() << "accepted";
        } catch (const TKSVException& error) {
            EXPECT_EQ(error.GetCode(), TKSVStatusCode::kTypeMismatch);
        }
        // Tried in a block of its own, because the exception expected from FromText has already
        // left the first one.
        try {
            TCIMValue::CanonicalText(test.fType, test.fText);
            ADD_FAILURE() << "accepted by CanonicalText";
        } catch (const TKSVException& error) {
            EXPECT_EQ(error.GetCode(), TKSVStatusCode::kTypeMismatch);
        }
        // The checks below compare with fCanonical, which is null in this case.
        return;
    }
    EXPECT_EQ(TCIMValue::CanonicalText(test.fType, test.fText), test.fCanonical);
    const TCIMValue value = TCIMValue::FromText(test.fType, test.fText);
    EXPECT_EQ(value.GetType(), test.fType);
    EXPECT_FALSE(value.IsNull());
    EXPECT_FALSE(value.IsArray());
    EXPECT_EQ(value.ToString(), test.fCanonical);
}

// TRUE is folded to lower case and the spaces around false are dropped. An empty text is refused,
// not taken as false.
INSTANTIATE_TEST_SUITE_P(Booleans, TCIMValueFromTextTest,
                         testing::Values(TTextCase{T::kBoolean, "TRUE", "true"},
                                         TTextCase{T::kBoolean, " false ", "false"},
                                         TTextCase{T::kBoolean, "yes", nullptr}, TTextCase{T::kBoolean, "", nullptr}));

// Limits are inclusive: uint8 takes 255 and refuses 256, sint8 takes -128 and refuses -129. A sign
// may precede hexadecimal digits, so -0x80 is -128 and just fits sint8. Spaces around the number
// are dropped, but one between sign and digits is refused. The canonical text has no plus sign,
// and -0 becomes 0.
INSTANTIATE_TEST_SUITE_P(Integers, TCIMValueFromTextTest,
                         testing::Values(TTextCase{T::kUint8, "255", "255"}, TTextCase{T::kUint8, "256", nullptr},
                                         TTextCase{T::kUint8, "-1", nullptr}, TTextCase{T::kUint8, "0x10", "16"},
                                         TTextCase{T::kUint8, " 7 ", "7"}, TTextCase{T::kUint8, "7a", nullptr},
                                         TTextCase{T::kUint8, "", nullptr}, TTextCase{T::kUint8, "+5", "5"},
                                         TTextCase{T::kUint8, "+ 5", nullptr}, TTextCase{T::kUint8, "+-5", nullptr},
                                         TTextCase{T::kUint16, "65535", "65535"},
                                         TTextCase{T::kUint32, "4294967296", nullptr},
                                         TTextCase{T::kUint64, "18446744073709551615", "18446744073709551615"},
                                         TTextCase{T::kUint64, "18446744073709551616", nullptr},
                                         TTextCase{T::kSint8, "-128", "-128"}, TTextCase{T::kSint8, "-129", nullptr},
                                         TTextCase{T::kSint8, "128", nullptr}, TTextCase{T::kSint8, "+12", "12"},
                                         TTextCase{T::kSint8, "-0", "0"}, TTextCase{T::kSint8, "-0x80", "-128"},
                                         TTextCase{T::kSint8, "- 5", nullptr}, TTextCase{T::kSint8, "--5", nullptr},
                                         TTextCase{T::kSint8, "-", nullptr}, TTextCase{T::kSint16, "-32768", "-32768"},
                                         TTextCase{T::kSint32, "2147483648", nullptr},
                                         TTextCase{T::kSint64, "-9223372036854775808", "-9223372036854775808"},
                                         TTextCase{T::kSint64, "9223372036854775808", nullptr}));

// A real keeps its spelling, so -2.5e-3 comes back unchanged. The range depends on the type:
// 3.5e38 is beyond the largest real32, about 3.4e38, while real64 still takes 1e308. Hexadecimal,
// inf and nan are refused although strtod would accept them.
INSTANTIATE_TEST_SUITE_P(Reals, TCIMValueFromTextTest,
                         testing::Values(TTextCase{T::kReal32, "1.5", "1.5"}, TTextCase{T::kReal32, "3.5e38", nullptr},
                                         TTextCase{T::kReal32, "1e999", nullptr},
                                         TTextCase{T::kReal64, "1e308", "1e308"},
                                         TTextCase{T::kReal64, "-2.5e-3", "-2.5e-3"},
                                         TTextCase{T::kReal64, "1e999", nullptr},
                                         TTextCase{T::kReal64, "0x10", nullptr}, TTextCase{T::kReal64, "inf", nullptr},
                                         TTextCase{T::kReal64, "nan", nullptr}, TTextCase{T::kReal64, "1.5.5", nullptr},
                                         TTextCase{T::kReal64, "abc", nullptr}, TTextCase{T::kReal64, "", nullptr}));

// The limit is one code point, not one byte: \xe2\x82\xac is three bytes but a single character,
// U+20AC. A lone space is kept, unlike the spaces around a number.
INSTANTIATE_TEST_SUITE_P(
    Characters, TCIMValueFromTextTest,
    testing::Values(TTextCase{T::kChar16, "a", "a"}, TTextCase{T::kChar16, " ", " "},
                    TTextCase{T::kChar16, "\xc3\xa9", "\xc3\xa9"},
                    TTextCase{T::kChar16, "\xe2\x82\xac", "\xe2\x82\xac"}, TTextCase{T::kChar16, "ab", nullptr},
                    TTextCase{T::kChar16, "", nullptr},
                    // Beyond U+FFFF, a surrogate, a cut sequence, a stray continuation byte, an overlong form.
                    TTextCase{T::kChar16, "\xf0\x9f\x98\x80", nullptr}, TTextCase{T::kChar16, "\xed\xa0\x80", nullptr},
                    TTextCase{T::kChar16, "\xc3", nullptr}, TTextCase{T::kChar16, "\x80\x80", nullptr},
                    TTextCase{T::kChar16, "\xc0\x80", nullptr}));

// The form is fixed at 25 characters: 14 digits, a point, six digits, a sign or colon, and three
// digits. Thirteen digits before the point are therefore refused. A colon marks an interval, whose
// last three digits must be zero, so :060 fails where +060 passes. Asterisks may stand in for
// digits, as in 2024**********.******+000.
INSTANTIATE_TEST_SUITE_P(
    Datetimes, TCIMValueFromTextTest,
    testing::Values(TTextCase{T::kDatetime, "20240131123000.000000+060", "20240131123000.000000+060"},
                    TTextCase{T::kDatetime, "00000001020304.000005:000", "00000001020304.000005:000"},
                    TTextCase{T::kDatetime, "2024**********.******+000", "2024**********.******+000"},
                    TTextCase{T::kDatetime, "2024013112300.000000+060", nullptr},
                    TTextCase{T::kDatetime, "2024013112300x.000000+060", nullptr},
                    TTextCase{T::kDatetime, "20240131123000.000000+0a0", nullptr},
                    TTextCase{T::kDatetime, "00000001020304.000005:060", nullptr},
                    TTextCase{T::kDatetime, "20240131123000,000000+060", nullptr}));

// Strings are taken as they are, spaces included, and may be empty. A reference has to parse as an
// object path, and a text for kNull is refused.
INSTANTIATE_TEST_SUITE_P(TextsAndReferences, TCIMValueFromTextTest,
                         testing::Values(TTextCase{T::kString, " any text ", " any text "},
                                         TTextCase{T::kString, "", ""},
                                         TTextCase{T::kReference, "CIM_Disk.DeviceID=\"a\"", "CIM_Disk.DeviceID=\"a\""},
                                         TTextCase{T::kReference, "CIM_Disk=@", "CIM_Disk=@"},
                                         TTextCase{T::kReference, "not a path", nullptr},
                                         TTextCase{T::kReference, "", nullptr}, TTextCase{T::kNull, "x", nullptr}));

TEST(TCIMValueTest, AnArrayIsRefusedForItsFirstBadElement)
{
    const TCIMValue value = TCIMValue::FromTextArray(T::kUint8, {"1", "0x2", " 3"});
    EXPECT_TRUE(value.IsArray());
    EXPECT_EQ(value.GetElements(), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_FALSE(TCIMValue::FromTextArray(T::kUint8, {}).IsNull());

    try {
        TCIMValue::FromTextArray(T::kUint8, {"1", "300", "x"});
        ADD_FAILURE() << "accepted";
    } catch (const TKSVException& error) {
        EXPECT_EQ(error.GetCode(), TKSVStatusCode::kTypeMismatch);
        // Both 300, above the uint8 limit of 255, and x are bad; the detail must name the one that
        // comes first.
        EXPECT_NE(error.GetDetail().find("300"), std::string::npos) << error.GetDetail();
    }
}

// An array's texts share one buffer: each element must come back whole and
// apart from its neighbours, whatever their lengths.
TEST(TCIMValueTest, ArrayElementsComeBackApartAndInOrder)
{
    // Empty texts at the start, in the middle and at the end would expose a lost or merged
    // boundary. The length 10 is passed because nul\0inside holds a zero byte, where the
    // constructor without a length would stop after three characters.
    const std::vector<std::vector<std::string>> arrays = {
        {}, {""}, {"", "", ""}, {"a", "", "bc", std::string(300, 'x'), ""}, {std::string("nul\0inside", 10), "end"},
    };
    for (const std::vector<std::string>& texts : arrays) {
        const TCIMValue value = TCIMValue::FromTextArray(T::kString, texts);
        EXPECT_FALSE(value.IsNull());
        ASSERT_EQ(value.GetElementCount(), texts.size());
        EXPECT_EQ(value.GetElements().size(), texts.size());
        for (std::size_t i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(value.GetElement(i), texts[i]) << i;
            EXPECT_EQ(value.GetElements()[static_cast<std::ptrdiff_t>(i)], texts[i]) << i;
        }
        EXPECT_EQ(value, TCIMValue::FromTextArray(T::kString, texts));
    }
    // The same characters split differently are different arrays.
    EXPECT_NE(TCIMValue::FromTextArray(T::kString, {"ab", "c"}), TCIMValue::FromTextArray(T::kString, {"a", "bc"}));
    // Both have no elements, yet an empty array and a null array are different values.
    EXPECT_NE(TCIMValue::FromTextArray(T::kString, {}), TCIMValue::Null(T::kString, true));
    EXPECT_EQ(TCIMValue::Null(T::kString, true).GetElementCount(), 0u);

    // Views into a buffer that changes afterwards: the value keeps its copy.
    std::string buffer = "firstsecond";
    const TCIMValue viewed = TCIMValue::FromTextViews(
        T::kString, {std::string_view(buffer.data(), 5), std::string_view(buffer.data() + 5, 6)});
    // Overwriting the buffer leaves the views stale; had the value kept them, its elements would
    // no longer read first and second.
    buffer.assign(40, '-');
    EXPECT_EQ(viewed.GetElements(), (std::vector<std::string>{"first", "second"}));
    EXPECT_THROW(TCIMValue::FromTextViews(T::kChar16, {"a", "bc"}), TKSVException);
    // A default view has a null data pointer and must be packed as an empty text.
    EXPECT_EQ(TCIMValue::FromTextViews(T::kString, {std::string_view(), "b"}).GetElements(),
              (std::vector<std::string>{"", "b"}));

    TCIMValue moved = TCIMValue::FromTextArray(T::kString, {"x", "y"});
    const TCIMValue taken(std::move(moved));
    EXPECT_EQ(taken.GetElementCount(), 2u);
    // A moved-from value is null and safe to read.
    EXPECT_TRUE(moved.IsNull());
    EXPECT_EQ(moved.GetElementCount(), 0u);
}

// Texts packed from views and from one run of characters with their ends
// are the same bytes; sizes past 32-bit offsets are refused, not wrapped.
TEST(TCIMValueTest, PackingFromViewsAndFromARunAgree)
{
    const std::vector<std::vector<std::string_view>> arrays = {{}, {""}, {"a", "", "bc"}, {"", "xyz", ""}};
    for (const std::vector<std::string_view>& texts : arrays) {
        std::string chars;
        std::vector<std::size_t> ends;
        // The run holds the texts end to end, and ends holds where each one stops: "a", "" and
        // "bc" give "abc" with ends 1, 1 and 3. An end equal to the one before it marks an empty
        // text.
        for (const std::string_view text : texts) {
            chars += text;
            ends.push_back(chars.size());
        }
        const std::size_t size = TCIMValue::PackedSize(texts);
        ASSERT_EQ(TCIMValue::PackedSize(ends.size(), chars.size()), size);
        // PackInto writes into memory that the caller provides, so both buffers first get the
        // computed size.
        std::string fromViews(size, '\0');
        std::string fromRun(size, '\0');
        TCIMValue::PackInto(texts, &fromViews[0]);
        TCIMValue::PackInto(chars, ends, &fromRun[0]);
        EXPECT_EQ(fromRun, fromViews) << chars;
    }
    // 2^32 is the first number a 32-bit offset cannot hold; the shift needs a 64-bit std::size_t.
    // A quarter of it, 2^30 elements, is already too many without any characters, as offsets of
    // four bytes each fill 2^32 bytes.
    const std::size_t kOffsets = std::size_t(1) << 32;
    EXPECT_THROW(TCIMValue::PackedSize(kOffsets / 4, 0), TKSVException);
    EXPECT_THROW(TCIMValue::PackedSize(1, kOffsets), TKSVException);
    // One character below the limit still passes. A single element adds 8 bytes to its characters,
    // so the total itself may exceed 2^32.
    EXPECT_EQ(TCIMValue::PackedSize(1, kOffsets - 1), 8 + kOffsets - 1);
}

TEST(TCIMValueTest, ConversionsRefuseWhatHasNoScalarValue)
{
    EXPECT_EQ(TCIMValue::FromText(T::kSint16, "12").ToUInt64(), 12u);
    EXPECT_EQ(TCIMValue(true).ToUInt64(), 1u);
    // Refused in turn: a value without a type, a typed null, an array even of one element, a
    // negative number, a string even of digits, and a real.
    const TCIMValue refused[] = {TCIMValue(),
                                 TCIMValue::Null(T::kUint8),
                                 TCIMValue::FromTextArray(T::kUint8, {"1"}),
                                 TCIMValue(-3LL),
                                 TCIMValue("7"),
                                 TCIMValue(1.5)};
    for (const TCIMValue& value : refused) {
        EXPECT_THROW(value.ToUInt64(), TKSVException) << value.GetType().GetName();
    }
    EXPECT_THROW(TCIMValue::Null(T::kString).ToString(), TKSVException);
    EXPECT_THROW(TCIMValue("true").ToBool(), TKSVException);
}

TEST(TCIMValueTest, EqualityTakesTypeArrayAndNullIntoAccount)
{
    // Both texts become 10 on reading, so they match within uint8; the same 10 differs as uint16
    // or as an array of one.
    EXPECT_EQ(TCIMValue::FromText(T::kUint8, "0x0a"), TCIMValue::FromText(T::kUint8, "10"));
    EXPECT_NE(TCIMValue::FromText(T::kUint8, "10"), TCIMValue::FromText(T::kUint16, "10"));
    EXPECT_NE(TCIMValue::FromText(T::kUint8, "10"), TCIMValue::FromTextArray(T::kUint8, {"10"}));
    EXPECT_NE(TCIMValue::Null(T::kString), TCIMValue(""));
    EXPECT_NE(TCIMValue::Null(T::kString), TCIMValue());
}

// A scalar keeps its text as it is and an array packs its texts: every copy
// and move between the kinds must leave the target equal to the source.
TEST(TCIMValueTest, CopiesAndMovesBetweenScalarsAndArraysKeepEveryText)
{
    // A null scalar, a long scalar, a null array and a filled array. Each is assigned over each,
    // itself included, which makes 16 pairs.
    const std::vector<TCIMValue> kinds = {
        TCIMValue::Null(T::kString),
        TCIMValue::FromText(T::kString, std::string(100, 'd')),
        TCIMValue::Null(T::kUint8, true),
        TCIMValue::FromTextArray(T::kString, std::vector<std::string>{"0", std::string(40, 'v'), ""}),
    };
    for (const TCIMValue& from : kinds) {
        for (const TCIMValue& to : kinds) {
            // The target starts out as the other kind, so the assignment has to drop its old
            // contents and form before it takes the new.
            TCIMValue copied = to;
            copied = from;
            EXPECT_EQ(copied, from);
            TCIMValue source = from;
            TCIMValue moved = to;
            moved = std::move(source);
            EXPECT_EQ(moved, from);
            // A moved-from value can be given a new value.
            source = to;
            EXPECT_EQ(source, to);
            TCIMValue constructed(std::move(moved));
            EXPECT_EQ(constructed, from);
            // Copied into plain vectors, so that the texts are also compared without the value's
            // own equality.
            EXPECT_EQ(std::vector<std::string>(constructed.GetElements().begin(), constructed.GetElements().end()),
                      std::vector<std::string>(from.GetElements().begin(), from.GetElements().end()));
        }
    }
    TCIMValue self = kinds[3];
    const TCIMValue& alias = self;
    // Target and source are the same object here; an assignment that released its contents before
    // copying would lose them.
    self = alias;
    EXPECT_EQ(self, kinds[3]);
    // A null has no elements, while a scalar that is not null counts as one.
    EXPECT_EQ(kinds[0].GetElements().size(), 0u);
    EXPECT_EQ(kinds[1].GetElements().size(), 1u);
    EXPECT_EQ(kinds[3].GetElements().size(), 3u);
}

TEST(TCIMValueTest, TypeNamesReadBackAsTheirType)
{
    // Walking the codes relies on the enumerators from kBoolean to kReference being consecutive
    // and each having a name. kNull stays outside the loop because its name is empty, which
    // FromName refuses.
    for (int code = T::kBoolean; code <= T::kReference; ++code) {
        const T type(static_cast<T::ECIMType>(code));
        T::ECIMType read = T::kNull;
        ASSERT_TRUE(T::FromName(type.GetName(), read)) << code;
        EXPECT_EQ(read, type);
    }
    T::ECIMType read = T::kNull;
    // The match is exact: case counts, and neither the bare prefix uint nor uint80, a name with a
    // character too many, will do.
    EXPECT_FALSE(T::FromName("Uint8", read));
    EXPECT_FALSE(T::FromName("", read));
    EXPECT_FALSE(T::FromName("uint", read));
    EXPECT_FALSE(T::FromName("uint80", read));
    EXPECT_STREQ(T(T::kNull).GetName(), "");
}

} // namespace
} // namespace test
} // namespace NQOVKSV20
