#pragma once
// Builders for common widgets, the way the scene builder and tests assemble interface trees. Every
// object made here is on the interface layer and has a RectTransform.
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <string>

namespace tu {

class Button;
class Canvas;
class Dropdown;
class EventSystem;
class GameObject;
class Image;
class RectTransform;
class Scene;
class ScrollArea;
class Text;

namespace ui {

// A root canvas with the default scaler (1080 × 1920 fitted to the screen).
Canvas& CreateCanvas(Scene& scene, std::string name = "Canvas", GameObject* parent = nullptr);
EventSystem& CreateEventSystem(Scene& scene);

// A bare widget: centred on its parent, `size` canvas units.
RectTransform& CreateRect(Scene& scene, std::string name, GameObject& parent, glm::vec2 size = {100, 100});
Image& CreateImage(Scene& scene, std::string name, GameObject& parent, glm::vec2 size = {100, 100},
                   glm::vec4 color = glm::vec4(1.0f), std::string sprite = "");
Text& CreateText(Scene& scene, std::string name, GameObject& parent, std::string text, float fontSize = 40.0f,
                 glm::vec2 size = {400, 80});
// An image that takes the pointer, with a Button; a non-empty label adds a stretched Text child "Text".
Button& CreateButton(Scene& scene, std::string name, GameObject& parent, glm::vec2 size = {300, 120},
                     std::string label = "");
// A scroll area whose clipped "Viewport" child (stretched over it) holds a "Content" rectangle of
// `contentSize`, anchored to the viewport's top and pivoted there, as vertical lists start at the top.
ScrollArea& CreateScrollArea(Scene& scene, std::string name, GameObject& parent, glm::vec2 size,
                             glm::vec2 contentSize);
// A drop-down with a "Label" caption.
Dropdown& CreateDropdown(Scene& scene, std::string name, GameObject& parent, glm::vec2 size = {400, 110});

}  // namespace ui
}  // namespace tu
