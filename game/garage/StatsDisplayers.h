// The shop's readouts of the part on the preview car: its name, and the numbers the part statistics
// give it (a chassis its health and speed, a bumper its armour, tires their handling), written in the
// general number format ("160", "0.15"). Each readout belongs to one shop tab: when the shop switches
// tab, its name label shows only on its own tab (the stat labels are left as they are). Labels are
// rewritten when the previewed part changes, not every frame.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/garage/VehiclePartStatisticsDatabaseSO.h"

namespace zemba {

class IPartPreview;
class RichTextLabel;
class Transform;
struct RectLayout;

class BaseStatsDisplayer : public Component {
public:
    int targetPanel = 0;  // authored: the shop tab (a ShopCanvasType value) this readout belongs to
    Ref<RichTextLabel> partNameLabel;  // authored
    // Authored: a data asset, which outlives every scene (the shared database by default).
    const VehiclePartStatisticsDatabaseSO* database = &VehiclePartStatisticsDatabaseSO::Shared();
    // Authored: the component that shows the car (it implements IPartPreview); nothing is shown without.
    Ref<Component> preview;

    // The shop switched to `panel` (a ShopCanvasType value): the switcher's CanvasSwitchedEvent.
    void OnShopTabSwitched(int panel);
    // Writes the stat labels of the previewed part and returns its name.
    virtual std::string UpdateLabelsAndGetName() = 0;

    void Update() override;

protected:
    const IPartPreview* Preview() const;
    // The previewed part's enumerator value, or -1 without a preview.
    virtual int PreviewedPart() const = 0;

private:
    int shownPart = -1;
};

class ChassisStatsDisplayer : public BaseStatsDisplayer {
public:
    Ref<RichTextLabel> healthLabel;
    Ref<RichTextLabel> speedLabel;

    // Name above a health row and a speed row, in `layout` under `parent`.
    static ChassisStatsDisplayer* Build(Transform& parent, const RectLayout& layout, int targetPanel, Component* preview);
    std::string UpdateLabelsAndGetName() override;

protected:
    int PreviewedPart() const override;
};

class BumperStatsDisplayer : public BaseStatsDisplayer {
public:
    Ref<RichTextLabel> armorLabel;

    static BumperStatsDisplayer* Build(Transform& parent, const RectLayout& layout, int targetPanel, Component* preview);
    std::string UpdateLabelsAndGetName() override;

protected:
    int PreviewedPart() const override;
};

class TireStatsDisplayer : public BaseStatsDisplayer {
public:
    Ref<RichTextLabel> handlingLabel;

    static TireStatsDisplayer* Build(Transform& parent, const RectLayout& layout, int targetPanel, Component* preview);
    std::string UpdateLabelsAndGetName() override;

protected:
    int PreviewedPart() const override;
};

}  // namespace zemba
