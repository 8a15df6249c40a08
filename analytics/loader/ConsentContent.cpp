/*
 * Converts the open answer into the texts and links that the consent screen shows. From goes
 * through the three label and data pairs, and OptionPage turns each labelled one into a page,
 * accepting several shapes of detail data. Service texts are trimmed and then capped, and links
 * must pass the URL opener's check. Problems are logged and the affected part is shortened,
 * dropped or replaced, so a caller gets content in every such case.
 */
#include "analytics/loader/ConsentContent.h"

#include "platform/log/Log.h"
#include "platform/urls/UrlOpener.h"

namespace pangolin::loader {

namespace {

std::string Trimmed(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Cuts at a character boundary so a multi-byte letter is never split in two.
std::string Capped(std::string s, const char* what) {
    if (s.size() <= ConsentContent::kMaxTextLength) return s;
    // s[cut] is the first byte to be dropped. While it continues a UTF-8 letter the cut moves
    // back: with a two-byte letter at 3999 and 4000, the result is 3999 bytes long.
    size_t cut = ConsentContent::kMaxTextLength;
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
    tu::Log::Warning("[Pangolin SDK] Consent ", what, " is ", s.size(), " bytes long; showing the first ",
                     cut);
    s.resize(cut);
    return s;
}

// A missing key and a value that is not text both read as empty, so callers need a single test.
std::string StringField(const nlohmann::ordered_json& record, const char* key) {
    auto it = record.find(key);
    return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

ConsentOptionPage OptionPage(const std::string& label, const nlohmann::ordered_json& data, int index) {
    ConsentOptionPage page;
    page.title = Capped(Trimmed(label), "option label");
    // Set before the details are read, so a record without "link_text" keeps this caption.
    page.linkCaption = ConsentContent::kLinkCaption;
    std::string link;
    if (data.is_string()) {
        link = data.get<std::string>();
    } else if (data.is_object()) {
        link = StringField(data, "link");
        // "url" is consulted only when "link" gave nothing.
        if (link.empty()) link = StringField(data, "url");
        page.text = Capped(Trimmed(StringField(data, "text")), "option text");
        std::string caption = Trimmed(StringField(data, "link_text"));
        if (!caption.empty()) page.linkCaption = Capped(caption, "link caption");
    } else if (!data.is_null()) {
        tu::Log::Warning("[Pangolin SDK] Consent option ", index, " has details of type ", data.type_name(),
                         "; showing its label only");
    }
    // Trimmed before the check, so the text that is tested is the text that gets stored.
    link = Trimmed(link);
    std::string why;
    if (!link.empty() && !tu::UrlOpener::IsAllowed(link, &why)) {
        // The answer comes from the network: a link to a local file or a script must not get a button.
        tu::Log::Warning("[Pangolin SDK] Consent option ", index, " link refused (", why,
                         "); no link button");
        link.clear();
    }
    page.link = std::move(link);
    return page;
}

}  // namespace

ConsentContent ConsentContent::From(const OpenResponse& answer) {
    ConsentContent c;
    c.title = kTitle;
    c.body = Capped(Trimmed(answer.gdpr_body_text), "body text");
    const std::string* labels[] = {&answer.gdpr_option_1, &answer.gdpr_option_2, &answer.gdpr_option_3};
    const nlohmann::ordered_json* data[] = {&answer.gdpr_option_1_data, &answer.gdpr_option_2_data,
                                            &answer.gdpr_option_3_data};
    for (int i = 0; i < 3; ++i) {
        // Skipped options leave no gap: with the second label blank, the third option becomes
        // options[1]. Log messages still use its number in the answer, 3.
        if (Trimmed(*labels[i]).empty()) continue;
        c.options.push_back(OptionPage(*labels[i], *data[i], i + 1));
    }
    // Options alone are enough to show, so the default body appears only when both are missing.
    if (c.body.empty() && c.options.empty()) {
        tu::Log::Warning(
            "[Pangolin SDK] The open answer asks for consent but gives no consent texts; showing the "
            "default");
        c.body = kFallbackBody;
    }
    return c;
}

}  // namespace pangolin::loader
