#pragma once
// The few widget shapes the loader's screens are made of, in the loader's look.
#include <glm/vec2.hpp>
#include <string>

namespace tu {
class Button;
class GameObject;
class Image;
class RectTransform;
class Scene;
class Text;
}  // namespace tu

namespace pangolin::loader::widgets {

// Puts a widget at `position` from the point `anchor` of its parent (both 0..1 per axis), with its own
// pivot at the same relative point, so "top centre, 40 down" reads as ({0.5, 1}, {0, -40}).
void Place(tu::RectTransform& rt, glm::vec2 anchor, glm::vec2 position, glm::vec2 size);

// The full-screen gradient with a glow behind where the logo sits; takes no pointer.
void Backdrop(tu::Scene& scene, tu::GameObject& parent);

tu::Image& Panel(tu::Scene& scene, std::string name, tu::GameObject& parent, glm::vec2 size);

// A label that never takes the pointer; bold for titles.
tu::Text& Label(tu::Scene& scene, std::string name, tu::GameObject& parent, std::string text, float fontSize,
                glm::vec2 size, bool bold = false);

enum class ButtonKind { Primary, Secondary, Flat };
tu::Button& ActionButton(tu::Scene& scene, std::string name, tu::GameObject& parent, glm::vec2 size,
                         std::string label, ButtonKind kind);

// Rough height of wrapped text, for sizing scroll content: the renderer shapes text, the model does not.
float EstimateTextHeight(const std::string& text, float fontSize, float width, float lineSpacing = 1.0f);

}  // namespace pangolin::loader::widgets
