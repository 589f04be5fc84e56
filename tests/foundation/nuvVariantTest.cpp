#include "foundation/nuvException.h"
#include "foundation/nuvVariant.h"

#include <gtest/gtest.h>

TEST(TVariantTest, KeepsNullApartFromEmptyText)
{
    EXPECT_TRUE(TVariant::Null().IsNull());
    EXPECT_FALSE(TVariant("").IsNull());
    EXPECT_TRUE(TVariant().IsEmpty());
    EXPECT_EQ(TVariant("").VarType(), varUString);
    EXPECT_FALSE(TVariant::Null() == TVariant(""));
}

TEST(TVariantTest, ConvertsBetweenKinds)
{
    EXPECT_EQ(TVariant(" 42").AsInteger(), 42);
    EXPECT_EQ(TVariant(2.5).AsInteger(), 2); // banker's rounding
    EXPECT_DOUBLE_EQ(TVariant("1.5").AsDouble(), 1.5);
    EXPECT_EQ(TVariant(1.5).AsString(), "1.5");
    EXPECT_EQ(TVariant(1e20).AsString(), "1E20");
    EXPECT_EQ(TVariant(1.5e-7).AsString(), "1.5E-7");
    EXPECT_EQ(TVariant::FromCurrency(12.345).AsCurrencyScaled(), 123450);
    EXPECT_EQ(TVariant(std::int64_t{7}).AsString(), "7");
    EXPECT_THROW(TVariant("abc").AsInteger(), EVariantTypeCastError);
    EXPECT_THROW(TVariant(std::int64_t{1} << 40).AsInteger(), ERangeError);
}

TEST(TVariantTest, ComparesNumbersAcrossWidths)
{
    EXPECT_TRUE(TVariant(std::int16_t{3}) == TVariant(3.0));
    EXPECT_TRUE(TVariant("3") == TVariant(std::int32_t{3}));
    EXPECT_FALSE(TVariant("a") == TVariant("A"));
}
