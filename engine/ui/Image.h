// Images: a sprite (by name; the atlas comes with the drawing back end) tinted by a colour. A Filled
// image shows only a fraction of itself, cut horizontally, vertically or as a clock sweep; that fraction
// is the data health bars and reload rings animate.
#pragma once

#include <string>

#include "engine/ui/Graphic.h"

namespace zemba {

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };
// fillOrigin values: where the filled part starts.
enum class OriginHorizontal { Left = 0, Right = 1 };
enum class OriginVertical { Bottom = 0, Top = 1 };
enum class Origin360 { Bottom = 0, Right = 1, Top = 2, Left = 3 };

class Image : public Clonable<Image, Graphic> {
public:
    const std::string& sprite() const { return spriteName; }
    void SetSprite(std::string name) { spriteName = std::move(name); }

    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;         // an OriginHorizontal, OriginVertical or Origin360 value, by fillMethod
    bool fillClockwise = true;  // Radial360 sweep direction as seen on screen
    float fillAmount() const { return fill; }
    void SetFillAmount(float value);  // clamped to 0..1; NaN is refused with a warning

private:
    std::string spriteName;
    float fill = 1.0f;
};

}  // namespace zemba
