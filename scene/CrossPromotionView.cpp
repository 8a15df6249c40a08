/*
 * Finds the promotion's clips and links on disk and builds the card that plays them.
 * BuildCrossPromotion lays out the widgets first, then fills in the CrossAdsManager it adds to the
 * screen: clips from ClipsIn, links from ReadLinks, then the widgets themselves. The player draws
 * into the picture inside the card, and a tap on the card goes to the manager. Card and content
 * are both left switched off, so nothing shows until one caller or another activates them.
 */
#include "scene/CrossPromotionView.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/fs/Files.h"
#include "platform/log/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiFactory.h"
#include "platform/urls/UrlOpener.h"
#include "platform/video/VideoPlayer.h"
#include "scene/Widgets.h"
#include "services/CrossAdsManager.h"

using tu::GameObject;
using namespace widgets;
namespace ui = tu::ui;

namespace {

// A missing or unreadable folder gives an empty list rather than an exception. "run7.mp4" becomes
// a clip named "run7"; the extension test is case-sensitive, so "run7.MP4" is passed over.
std::vector<tu::VideoClip> ClipsIn(const std::filesystem::path& dir) {
    std::vector<tu::VideoClip> clips;
    std::error_code ec;
    // Stepping with increment(ec) instead of ++ keeps a read error halfway from throwing: the loop
    // ends and the clips found so far are kept.
    for (auto it = std::filesystem::directory_iterator(dir, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        if (it->path().extension() == ".mp4") clips.push_back({it->path().stem().string(), it->path()});
    // Directory order is unspecified, so sorting by name gives the same clip order on each device
    // and run.
    std::sort(clips.begin(), clips.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return clips;
}

// The promoted game's links, kept beside its clips in promotion.json (read after the clips). A link that
// is missing, or that the URL opener would refuse, is logged and left empty.
void ReadLinks(const std::filesystem::path& dir, CrossAdsManager& manager) {
    const std::filesystem::path file = dir / "promotion.json";
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        // With no clips there is nothing to link, so a missing file is worth a warning only when
        // clips were found. This is why Videos must be filled before the call.
        if (!manager.Videos.empty()) tu::Log::Warning("CrossPromotion: no ", file.string());
        return;
    }
    tu::files::ReadResult read = tu::files::ReadCapped(file, 64 * 1024);
    // The false turns off parse exceptions: bad JSON comes back as a discarded value, which the
    // object test below rejects together with the null of a failed read.
    nlohmann::json j = read ? nlohmann::json::parse(read.text, nullptr, false) : nlohmann::json();
    if (!j.is_object()) {
        tu::Log::Error("CrossPromotion: ", file.string(), read ? " is not a JSON object" : " " + read.error);
        return;
    }
    const std::pair<const char*, std::string*> links[] = {{"impression_link", &manager.ImpressionLink},
                                                          {"click_link", &manager.ClickLink},
                                                          {"store_link", &manager.StoreLink}};
    for (const auto& [key, out] : links) {
        auto it = j.find(key);
        std::string why = "is missing";
        // The tests stop at the first failure, so `why` keeps its "is missing" unless a string got
        // as far as the opener's check.
        if (it != j.end() && it->is_string() && tu::UrlOpener::IsAllowed(it->get<std::string>(), &why)) {
            *out = it->get<std::string>();
            continue;
        }
        tu::Log::Error("CrossPromotion: \"", key, "\" of ", file.string(), " ", why, "; left empty");
    }
}

}  // namespace

CrossAdsManager& BuildCrossPromotion(tu::Scene& scene, GameObject& screen,
                                     const std::filesystem::path& promoDir) {
    using namespace look;
    constexpr float kSide = 230, kInset = 10, kMark = 56;
    GameObject& content = scene.CreateObject("CrossPromotion", &screen);
    content.AddComponent<tu::RectTransform>();
    // Top right, under the coin counter and clear of the title: the level waiting below stays in view.
    Place(content, {1.0f, 1.0f}, {-40 - kSide / 2, -185 - kSide / 2}, {kSide, kSide});
    tu::VideoPlayer& player = content.AddComponent<tu::VideoPlayer>();

    tu::Button& card = ui::CreateButton(scene, "CrossPromotionCard", content, {kSide, kSide});
    Rect(card.gameObject()).Stretch();
    tu::Image& cardImage = *card.gameObject().GetComponent<tu::Image>();
    cardImage.sprite = "card";
    cardImage.color = kWhite;
    tu::Image& video =
        ui::CreateImage(scene, "CrossPromotionVideo", card.gameObject(), {kSide, kSide}, kWhite, "rounded");
    // The picture covers most of the card, so it must let taps through to the button beneath it.
    video.raycastTarget = false;
    // The picture is 230 - 2 * 10 = 210 units square, which leaves a 10-unit white border of the
    // card around it.
    Place(video.gameObject(), {0.5f, 0.5f}, {0, 0}, {kSide - 2 * kInset, kSide - 2 * kInset});
    // The film mark says it is a video to tap, as on the game's other video buttons.
    tu::Image& mark =
        ui::CreateImage(scene, "CrossPromotionMark", card.gameObject(), {kMark, kMark}, kWhite, "video");
    mark.raycastTarget = false;
    Place(mark.gameObject(), {1.0f, 0.0f}, {-16, 16}, {kMark, kMark}, {1.0f, 0.0f});
    player.targetImage = &video;

    CrossAdsManager& manager = screen.AddComponent<CrossAdsManager>();
    manager.Videos = ClipsIn(promoDir);
    ReadLinks(promoDir, manager);
    manager.VideoPlayer = &player;
    manager.VideoContent = &content;
    manager.VideoFrame = &card.gameObject();
    card.onClick.AddListener([&manager] { manager.CrossAd_OnClick(); });
    card.gameObject().SetActive(false);
    content.SetActive(false);
    return manager;
}
