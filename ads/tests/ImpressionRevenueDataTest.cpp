/*
 * Checks both directions of the impression record: which texts are accepted, what missing or
 * unknown keys do, and that each refusal is logged.
 */
#include <gtest/gtest.h>

#include "ads/ImpressionRevenueData.h"
#include "platform/log/Log.h"

TEST(ImpressionRevenueData, ParsesByFieldNameAndKeepsMissingFieldsEmpty) {
    auto d = ImpressionRevenueData::Parse(
        R"({"placementName":"RW","ilrd":{"ad_revenue":0.02,"currency_type":"USD","network_name":"house","extra":1}})");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->placementName, "RW");
    EXPECT_EQ(d->ilrd.ad_revenue, 0.02);
    EXPECT_EQ(d->ilrd.currency_type, "USD");
    EXPECT_EQ(d->ilrd.country, "");
    // A second pass through ToJson and Parse shows that both use the same key names.
    auto back = ImpressionRevenueData::Parse(d->ToJson());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->ilrd.network_name, "house");
    auto empty = ImpressionRevenueData::Parse("{}");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->ilrd.ad_revenue, 0.0);
}

TEST(ImpressionRevenueData, BadTextIsLoggedAndGivesNothing) {
    tu::LogCapture logs;
    // Seven texts, each wrong in its own way: two that do not parse, an array, and four with a
    // field of the wrong type. Each has to log exactly once, hence the count of 7.
    for (const char* bad : {"", "not json", "[1,2]", R"({"placementName":3})", R"({"ilrd":"x"})",
                            R"({"ilrd":{"ad_revenue":"lots"}})", R"({"ilrd":{"country":7}})"}) {
        EXPECT_FALSE(ImpressionRevenueData::Parse(bad)) << bad;
    }
    EXPECT_EQ(logs.Count("the impression is not forwarded"), 7u);
}
