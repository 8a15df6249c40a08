#pragma once
// The templates a level is made from: the rod the pool copies, the rope kinds (two and three ends),
// and the particle effects. Each is built inactive under `templates` and copied where it is placed.
#include <glm/vec4.hpp>
#include <string>

#include "platform/graphics/Renderers.h"

namespace tu {
class GameObject;
class Scene;
}  // namespace tu
class Rope;

tu::GameObject& BuildRodTemplate(tu::Scene& scene, tu::GameObject& templates);

// One rope template: `ends` rope ends spread along a straight blueprint, pinned at its control points.
Rope& BuildRopeTemplate(tu::Scene& scene, tu::GameObject& templates, const std::string& name, int ends,
                        float restLength, glm::vec4 color);

tu::GameObject& BuildEffectTemplate(tu::Scene& scene, tu::GameObject& templates, const std::string& name,
                                    tu::ParticleEffect::Kind kind, glm::vec4 color, float duration);
