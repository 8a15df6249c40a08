/*
 * Checks the data layer beneath the client without starting a client or a server: event
 * parameters, remote config, version comparison, body signing, and the JSON texts of records,
 * queues and open answers. Several tests are tables of inputs with the expected result, and each
 * row is named through SCOPED_TRACE or in the failure message. Where input is refused, the tests
 * also look at what remains afterwards: the old values, the fallback, the log line or the error
 * text. Signatures are compared with a separate HMAC routine, so the client's signer is not its
 * own judge.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "analytics/OpenResponse.h"
#include "analytics/PangolinRequest.h"
#include "analytics/Params.h"
#include "analytics/Records.h"
#include "analytics/RemoteConfig.h"
#include "analytics/Signature.h"
#include "analytics/Versions.h"
#include "analytics/tests/ReportServer.h"
#include "platform/log/Log.h"

namespace pangolin {
namespace {

// The loop offers five entries of each kind, and the fifth is refused with one log line per kind.
// The last entry kept is therefore number 4.
TEST(ParamsTest, EachMapKeepsFourEntriesAndSaysSo) {
    tu::LogCapture log;
    Params p = Params::New();
    for (int i = 1; i <= 5; ++i)
        p.Set("s" + std::to_string(i), "v")
            .Set("i" + std::to_string(i), i)
            .Set("d" + std::to_string(i), i * 0.5);
    // These are ASSERTs because back() on an empty vector is undefined; a wrong size has to end
    // the test here.
    ASSERT_EQ(p.stringVals.size(), 4u);
    ASSERT_EQ(p.intVals.size(), 4u);
    ASSERT_EQ(p.doubleVals.size(), 4u);
    EXPECT_EQ(p.stringVals.back().first, "s4");
    EXPECT_EQ(p.intVals.back(), (std::pair<std::string, std::int32_t>("i4", 4)));
    EXPECT_EQ(log.Count("You cannot set more than 4 string values for event parameters."), 1u);
    EXPECT_EQ(log.Count("You cannot set more than 4 int values for event parameters."), 1u);
    EXPECT_EQ(log.Count("You cannot set more than 4 double values for event parameters."), 1u);

    // A full map refuses even a key it already has; a map with room replaces in place.
    p.Set("s1", "changed");
    // The refused change leaves the old value and logs again, which brings the string count from 1
    // to 2.
    EXPECT_EQ(p.stringVals[0].second, "v");
    EXPECT_EQ(log.Count("You cannot set more than 4 string values"), 2u);
    // Setting "a" again keeps its first place and changes only the value, so the order is still a,
    // b.
    Params q = Params::New().Set("a", "1").Set("b", "2").Set("a", "3");
    EXPECT_EQ(q.stringVals, (std::vector<std::pair<std::string, std::string>>{{"a", "3"}, {"b", "2"}}));
}

class RemoteConfigTest : public ::testing::Test {
protected:
    void SetUp() override { config.Clear(); }
    // Turns the pairs into the form Init reads: two parallel arrays, where keys[i] belongs to
    // values[i]. The values are all strings, so it is the typed getters that do the parsing.
    void Load(std::vector<std::pair<std::string, std::string>> kv, const char* tag = "t") {
        nlohmann::json keys = nlohmann::json::array(), values = nlohmann::json::array();
        for (auto& [k, v] : kv) {
            keys.push_back(k);
            values.push_back(v);
        }
        ASSERT_TRUE(
            config.Init(nlohmann::json{{"tag", tag}, {"data", {{"keys", keys}, {"values", values}}}}.dump()));
    }
    RemoteConfig config;
};

TEST_F(RemoteConfigTest, TypedGettersParseTheInvariantFormOrFallBack) {
    Load({{"f1", "1.5"},
          {"f2", "1,5"},
          {"f3", " -2.25e1 "},
          {"f4", "1.5x"},
          {"f5", ""},
          {"i1", "42"},
          {"i2", " +7 "},
          {"i3", "4.0"},
          {"i4", "2147483648"},
          {"i5", "1,000"},
          {"l1", "9007199254740993"},
          {"b1", "True"},
          {"b2", " false "},
          {"b3", "1"},
          {"b4", "yes"}});
    // The fallback -1 is not the value of any text in the table, so getting it back means the text
    // was refused.
    EXPECT_FLOAT_EQ(config.GetFloat("f1", -1), 1.5f);
    EXPECT_FLOAT_EQ(config.GetFloat("f2", -1), -1);  // a comma is not a decimal separator
    // Surrounding spaces and an exponent are accepted: -2.25e1 is -22.5.
    EXPECT_FLOAT_EQ(config.GetFloat("f3", -1), -22.5f);
    EXPECT_FLOAT_EQ(config.GetFloat("f4", -1), -1);
    EXPECT_FLOAT_EQ(config.GetFloat("f5", -1), -1);
    EXPECT_DOUBLE_EQ(config.GetDouble("f1", -1), 1.5);
    EXPECT_DOUBLE_EQ(config.GetDouble("f2", -1), -1);
    EXPECT_EQ(config.GetInt("i1", -1), 42);
    EXPECT_EQ(config.GetInt("i2", -1), 7);
    // "4.0" is not cut down to 4; an integer getter takes integer text only.
    EXPECT_EQ(config.GetInt("i3", -1), -1);
    EXPECT_EQ(config.GetInt("i4", -1), -1);  // beyond 32 bits
    // The text refused as an int just above is one past the 32-bit maximum of 2147483647, and fits
    // a long.
    EXPECT_EQ(config.GetLong("i4", -1), 2147483648LL);
    EXPECT_EQ(config.GetInt("i5", -1), -1);
    // This is 2^53 + 1, which a double cannot hold; parsing by way of one would give
    // 9007199254740992.
    EXPECT_EQ(config.GetLong("l1", -1), 9007199254740993LL);
    // In this check and the next the default is the opposite of the expected answer, so the result
    // can only come from the text.
    EXPECT_TRUE(config.GetBool("b1", false));
    EXPECT_FALSE(config.GetBool("b2", true));
    EXPECT_TRUE(config.GetBool("b3", true));  // not a boolean text: the default
    EXPECT_FALSE(config.GetBool("b4", false));
    EXPECT_EQ(config.Get("missing", "def"), "def");
    EXPECT_EQ(config.GetInt("missing", 5), 5);
    // The raw text stays readable even though GetFloat and GetDouble refuse it.
    EXPECT_EQ(config.Get("f2", ""), "1,5");
    EXPECT_EQ(config.userTag, "t");
}

// Init has to judge the whole text before it touches any state: after each bad input the value and
// the tag from the first load must still be there.
TEST_F(RemoteConfigTest, UnreadableInputChangesNothing) {
    Load({{"a", "1"}}, "first");
    tu::LogCapture log;
    // In turn: empty text, JSON cut off, an array at the top, `data` that is not an object, and
    // `keys` that is not an array.
    for (const char* bad : {"", "{\"tag\": \"x\", \"data\": {\"keys\": [\"a\"]", "[]", "{\"data\": 3}",
                            "{\"data\": {\"keys\": \"a\", \"values\": [\"2\"]}}"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(config.Init(bad));
        EXPECT_EQ(config.Get("a", ""), "1");
        EXPECT_EQ(config.userTag, "first");
    }
    EXPECT_EQ(log.Count("Remote config"), 5u);
    // Readable but uneven: the pairs that exist apply, the tag defaults.
    EXPECT_TRUE(config.Init(R"({"data": {"keys": ["a", "b", "c"], "values": ["2", 3]}})"));
    // Three keys meet two values, and the second value is a number. Only "a" is applied: "b" has
    // no string value and "c" has no value at all.
    EXPECT_EQ(config.Get("a", ""), "2");
    EXPECT_EQ(config.Get("b", "none"), "none");
    EXPECT_EQ(config.userTag, "NO_TAG");
}

// Parts compare as numbers, so 1.9 is below 1.10 although it sorts after it as text. Missing parts
// count as zero, which makes 1.4.0 equal to 1.4. A minimum that is empty, blank or has no number
// in it asks for no update.
TEST(VersionsTest, CompareAsIntegerListsAndDecideForceUpdate) {
    struct Case {
        const char* app;
        const char* min;
        bool update;
    } cases[] = {
        {"1.4.0", "1.4", false},       {"1.4", "1.4.1", true},         {"1.9", "1.10", true},
        {"1.10", "1.9", false},        {"2.0_internal", "2.0", false}, {"1.99.99", "2", true},
        {"1.4.0", "", false},          {"1.4.0", "  ", false},         {"1.4.0", "garbage", false},
        {"1.4.0", "1.4.0-rc2", false}, {"0.9", "1.0_internal", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.app) + " vs " + c.min);
        EXPECT_EQ(IsForceUpdateNeeded(c.app, c.min), c.update);
    }
    EXPECT_EQ(CompareVersions("1.2.3", "1.2.3.0"), 0);
    EXPECT_GT(CompareVersions("3", "2.99"), 0);
}

TEST(SignatureTest, MatchesAnIndependentHmacInLowerCaseHex) {
    // The third body has a zero byte in the middle, so its length of 14 is given explicitly;
    // without it the string would end at that byte. The others cover ordinary JSON, an empty body
    // and a long one.
    for (std::string body : {std::string("{\"data\":\"x\",\"current_session_id\":1}"), std::string(),
                             std::string("caf\xc3\xa9 \x00 binary", 14), std::string(5000, 'z')}) {
        std::string sig = SignBody(body, "k3y");
        EXPECT_EQ(sig, testing::HmacSha256Hex("k3y", body));
        // SHA-256 gives 32 bytes, two hex digits each.
        EXPECT_EQ(sig.size(), 64u);
        EXPECT_EQ(sig.find_first_not_of("0123456789abcdef"), std::string::npos);
        EXPECT_EQ(sig, SignBody(body, "k3y"));
        EXPECT_NE(sig, SignBody(body, "k3z"));
    }
    EXPECT_EQ(SignBody("x", ""), testing::HmacSha256Hex("", "x"));
}

TEST(RecordsTest, EventJsonHasEveryFieldInOrderBaseFirst) {
    EventData e;
    e.type = "level_completed";
    e.level = 3;
    e.key_string[0] = "LevelID";
    e.value_string[0] = "Level_3";
    e.key_int[1] = "handle_moved";
    e.value_int[1] = 12;
    e.key_double[3] = "complete_time";
    e.value_double[3] = 12.0;
    e.order = 9;
    // ordered_json keeps the order of the text; plain nlohmann::json would sort the keys and hide
    // a wrong order.
    auto j = nlohmann::ordered_json::parse(ToJsonText(e));
    std::vector<std::string> keys;
    for (auto& [k, v] : j.items()) keys.push_back(k);
    // 22 base fields, 2 of the event's own, 24 for the parameters (3 kinds, 4 slots, a key and a
    // value each) and custom_data: 49. Each kind takes 8 places, so strings start at 24, ints at
    // 32 and doubles at 40.
    ASSERT_EQ(keys.size(), 22u + 2u + 24u + 1u);
    EXPECT_EQ(keys[0], "platform");
    EXPECT_EQ(keys[21], "attributionId");
    EXPECT_EQ(keys[22], "type");
    EXPECT_EQ(keys[24], "key_string1");
    EXPECT_EQ(keys[25], "value_string1");
    EXPECT_EQ(keys[32], "key_int1");
    EXPECT_EQ(keys[40], "key_double1");
    EXPECT_EQ(keys.back(), "custom_data");
    EXPECT_EQ(j["platform"], "android");
    EXPECT_EQ(j["consent_status"], "NotDetermined");
    // Slots count from 0 in the record and from 1 on the wire, so value_int[1] becomes value_int2.
    EXPECT_EQ(j["value_int2"], 12);
    EXPECT_EQ(j["key_double4"], "complete_time");
    // Unused slots are still sent, with empty text.
    EXPECT_EQ(j["value_string2"], "");
    EXPECT_EQ(j["order"], 9);
    // Text that is not valid UTF-8 is sent mangled rather than crashing the game.
    e.custom_data = "bad \xff byte";
    EXPECT_NE(ToJsonText(e).find("custom_data"), std::string::npos);
}

// The two float fields go out as the shortest decimal that reads back as the same float, so the
// service sees the rounded value it was given (59.9), not the float's widening (59.900001525878906).
TEST(RecordsTest, FloatFieldsGoOutAsTheirShortestDecimal) {
    struct Case {
        float value;
        const char* wire;
    } cases[] = {{59.9f, "59.9"},      {0.1f, "0.1"},          {60.0f, "60.0"}, {12.3f, "12.3"},
                 {1234.5f, "1234.5"},  {16.7f, "16.7"},        {0.0f, "0.0"},   {1e-3f, "0.001"},
                 {3.4e38f, "3.4e+38"}, {123456.7f, "123456.7"}};
    for (const Case& c : cases) {
        MonitoringData m;
        m.real_time_since_start_up = c.value;
        m.fpsLogs = {c.value, 30.0f};
        std::string text = ToJsonText(ReportRecord(m));
        // The comma after the number matters: without it "59.9" would also match the start of
        // 59.900001525878906. The bracket that ends the fpsLogs search fixes the list's end in the
        // same way.
        EXPECT_NE(text.find(std::string("\"real_time_since_start_up\":") + c.wire + ","), std::string::npos)
            << c.wire << " in " << text;
        EXPECT_NE(text.find(std::string("\"fpsLogs\":[") + c.wire + ",30.0]"), std::string::npos)
            << c.wire << " in " << text;
        // And the service reads back exactly the float that was rounded.
        auto j = nlohmann::json::parse(text);
        EXPECT_EQ(j["real_time_since_start_up"].get<float>(), c.value);
        EXPECT_EQ(j["fpsLogs"][0].get<float>(), c.value);
    }
}

TEST(RecordsTest, QueueAndOpenTextsReadBackOrFailCleanly) {
    QueueData q{{{"/v2/event", "{\"a\":1}", 3, 17}, {"/v2/session", "{}", 0, 0}}};
    auto back = QueueData::FromJsonText(q.ToJsonText());
    ASSERT_TRUE(back);
    ASSERT_EQ(back->queue.size(), 2u);
    EXPECT_EQ(back->queue[0].data, "{\"a\":1}");
    EXPECT_EQ(back->queue[0].tryCount, 3);
    EXPECT_EQ(back->queue[0].lastTryTS, 17);

    std::string text = q.ToJsonText();
    // The explicit length of 9 keeps the leading zero byte, which would otherwise make this an
    // empty string.
    for (std::string bad : {text.substr(0, text.size() / 2), std::string("\x00\x01garbage", 9),
                            std::string("[]"), std::string("{\"queue\": 5}")}) {
        std::string why;
        EXPECT_FALSE(QueueData::FromJsonText(bad, &why));
        EXPECT_FALSE(why.empty());
    }
    size_t skipped = 0;
    // One bad entry does not cost the rest of the queue. Of the four, the first is kept even
    // without its try fields; the full web address, the entry with no url and the bare 7 are
    // skipped, giving 3.
    auto partial = QueueData::FromJsonText(
        R"({"queue": [{"url": "/v2/event", "data": "x"}, {"url": "http://evil", "data": "y"}, {"data": 5}, 7]})",
        nullptr, &skipped);
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->queue.size(), 1u);
    EXPECT_EQ(skipped, 3u);

    OpenResponse o;
    o.user_id = "u";
    o.consent_required = true;
    o.internal_config.min_app_version = "2.0";
    o.internal_config.focus_interval = 30;
    o.ad_config.parameters.push_back({"retry_periods", "2,4"});
    o.mirror_data.push_back({"k", "v"});
    o.gdpr_option_2_data = {{"link", "https://example.com"}};
    o.hash = "h";
    auto o2 = OpenResponse::FromJsonText(o.ToJsonText());
    ASSERT_TRUE(o2);
    // Comparing the two texts covers each field that ToJsonText writes, without naming them one by
    // one.
    EXPECT_EQ(o2->ToJsonText(), o.ToJsonText());
    // Fields of the wrong type fall back to their defaults and the answer as a whole is still
    // accepted; only text that is not JSON at all, like the HTML page below, is refused.
    auto wrongTypes =
        OpenResponse::FromJsonText(R"({"user_id": 5, "consent_required": "yes", "internal_config": []})");
    ASSERT_TRUE(wrongTypes);
    EXPECT_EQ(wrongTypes->user_id, "");
    EXPECT_FALSE(wrongTypes->consent_required);
    EXPECT_FALSE(OpenResponse::FromJsonText("<html>502</html>"));
}

}  // namespace
}  // namespace pangolin
