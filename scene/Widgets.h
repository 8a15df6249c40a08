#pragma once
// The building blocks every screen is made of: placed rectangles, labels, cards and the game's
// button kinds, all on the 1080 x 1920 reference canvas and in the look of SceneLook.h.
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <string>

#include "platform/ui/Text.h"
#include "scene/SceneLook.h"

namespace tu {
class Button;
class GameObject;
class Image;
class RectTransform;
class Scene;
}  // namespace tu

namespace widgets {

tu::RectTransform& Rect(tu::GameObject& o);

// Places a widget by its anchor point on the parent (0..1 each way) and an offset in canvas units.
void Place(tu::GameObject& o, glm::vec2 anchor, glm::vec2 offset, glm::vec2 size,
           glm::vec2 pivot = {0.5f, 0.5f});

tu::GameObject& StretchedRect(tu::Scene& scene, const std::string& name, tu::GameObject& parent);

tu::Text& Label(tu::Scene& scene, const std::string& name, tu::GameObject& parent, const std::string& text,
                float size, glm::vec4 color, tu::FontStyle style = tu::FontStyle::Bold);

tu::Image& Panel(tu::Scene& scene, const std::string& name, tu::GameObject& parent, glm::vec2 size,
                 glm::vec4 color);

// A rounded button with a bold caption; its image takes the disabled tint.
tu::Button& ActionButton(tu::Scene& scene, const std::string& name, tu::GameObject& parent, glm::vec2 size,
                         const std::string& caption, glm::vec4 color, float fontSize = look::kHeading);

// A round icon button (restart, settings, store) drawn from the emoji font.
tu::Button& IconButton(tu::Scene& scene, const std::string& name, tu::GameObject& parent,
                       const std::string& icon);

// A dimmed full-screen backdrop with a rounded card in the middle that pops in when it shows.
tu::GameObject& ModalCard(tu::Scene& scene, tu::GameObject& parent, const std::string& name,
                          glm::vec2 cardSize, tu::GameObject*& card);

// A card's headline, near its top.
tu::Text& Headline(tu::Scene& scene, tu::GameObject& card, const std::string& text, glm::vec4 color,
                   float fromTop = 120);

// The rewarded-ad mark on a button that plays an ad: a small film icon at its left end.
void AdMark(tu::Scene& scene, tu::Button& button);

// While no rewarded ad is ready: a badge on the button's top-right corner with a turning arc and the
// seconds counting down (a CountDown), so a greyed button reads as "loading" rather than broken.
tu::GameObject& LoadingBadge(tu::Scene& scene, tu::Button& button);

// A plain text button (a way out that should not compete with the main action), still finger-sized.
tu::Button& QuietButton(tu::Scene& scene, const std::string& name, tu::GameObject& parent,
                        const std::string& caption);

// An amount of coins with the coin drawn before it, the pair centred on `centre` for an amount of up to
// four digits; the amount is the returned label (named `name`), the coin is `name` + "Coin".
tu::Text& CoinAmount(tu::Scene& scene, const std::string& name, tu::GameObject& parent, glm::vec2 anchor,
                     glm::vec2 centre, float fontSize, glm::vec4 color);

}  // namespace widgets
