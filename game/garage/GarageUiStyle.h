// The colours the economy's UI pieces share, so a counter, a buy button and an upgrade row look like
// one garage.
#pragma once

#include <glm/vec4.hpp>

namespace zemba::garage_ui {

inline constexpr glm::vec4 BUTTON{0.20f, 0.62f, 0.98f, 1.0f};
inline constexpr glm::vec4 REWARDED{1.0f, 0.82f, 0.25f, 1.0f};
inline constexpr glm::vec4 CARD{0.16f, 0.18f, 0.27f, 0.96f};
inline constexpr glm::vec4 BACKDROP{0.0f, 0.0f, 0.0f, 0.6f};
inline constexpr glm::vec4 INK{0.09f, 0.10f, 0.16f, 1.0f};
inline constexpr glm::vec4 TEXT{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr glm::vec4 PIP{1.0f, 1.0f, 1.0f, 1.0f};

// The smallest label: 14 dp on the reference phone (3 canvas units a dp).
inline constexpr float MIN_LABEL = 42.0f;

// The inline tag that draws the currency sprite inside a rich-text label.
inline constexpr const char* MONEY_SPRITE_TAG = "<sprite index=0>";

}  // namespace zemba::garage_ui
