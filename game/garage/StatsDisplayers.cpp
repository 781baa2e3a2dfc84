/*
 * Builds the stat readouts and fills them from the part statistics. Each Build lays out a name
 * label and icon rows through ReadoutLayout, then puts the displayer on the root and hands it the
 * labels. At run time the shared Update asks the subclass which part is previewed and, on a
 * change, calls UpdateLabelsAndGetName, which writes the numbers and returns the name for Update
 * to write. The subclasses differ in the part kind they ask about and the statistics they show.
 */
#include "game/garage/StatsDisplayers.h"

#include "engine/core/GameObject.h"
#include "engine/text/Format.h"
#include "engine/ui/Image.h"
#include "engine/ui/RichTextLabel.h"
#include "game/framework/UiBuilder.h"
#include "game/garage/GarageUiStyle.h"
#include "game/garage/IPartPreview.h"

namespace zemba {
namespace {

// The readout's rect, its name label along the top, and the number labels in rows below it, each after
// an icon.
struct ReadoutLayout {
    GameObject* root = nullptr;
    RichTextLabel* name = nullptr;
    float rowHeight = 0.0f;

    ReadoutLayout(const std::string& objectName, Transform& parent, const RectLayout& layout, int rows) {
        root = UiBuilder::Rect(objectName, parent, layout);
        // One extra row holds the name, so a height of 90 with 2 rows gives 30 each. The layout
        // must carry its height in sizeDelta.y and not through stretched anchors.
        rowHeight = layout.sizeDelta.y / static_cast<float>(rows + 1);
        name = UiBuilder::Label("PartName", root->transform(), {{0, 1}, {1, 1}, {0, rowHeight}, {0, -rowHeight * 0.5f}}, "",
                                rowHeight * 0.7f, garage_ui::TEXT);
        name->SetRaycastTarget(false);
    }

    RichTextLabel* Row(int row, const std::string& icon) {
        // The name takes the first row, and each row is placed by its centre. With a rowHeight of
        // 30, row 0 lies at -45 and row 1 at -75.
        const float y = -rowHeight * (static_cast<float>(row) + 1.5f);
        Image* image = UiBuilder::Panel(icon, root->transform(), {{0, 1}, {0, 1}, {rowHeight * 0.8f, rowHeight * 0.8f}, {rowHeight * 0.5f, y}},
                                        garage_ui::TEXT, icon);
        image->SetRaycastTarget(false);
        // The label is 1.2 rows narrower than the rect and shifted right by half of that, which
        // leaves the icon its room on the left: 36 units at a rowHeight of 30.
        RichTextLabel* value = UiBuilder::Label("Value", root->transform(), {{0, 1}, {1, 1}, {-rowHeight * 1.2f, rowHeight}, {rowHeight * 0.6f, y}},
                                                "", rowHeight * 0.6f, garage_ui::TEXT);
        value->alignment = TextAnchor::MiddleLeft;
        value->SetRaycastTarget(false);
        return value;
    }

    template <class D>
    D* Finish(int targetPanel, Component* preview) {
        // The component goes on the root and not on the name label, so hiding that label on other
        // tabs does not stop Update.
        D* d = root->AddComponent<D>();
        d->targetPanel = targetPanel;
        d->partNameLabel = name;
        d->preview = preview;
        return d;
    }
};

void Write(const Ref<RichTextLabel>& label, float value) {
    if (RichTextLabel* l = label.Get()) l->SetText(FormatGeneral(value));
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// [SECTION] base

const IPartPreview* BaseStatsDisplayer::Preview() const { return dynamic_cast<const IPartPreview*>(preview.Get()); }

void BaseStatsDisplayer::OnShopTabSwitched(int panel) {
    if (RichTextLabel* label = partNameLabel.Get()) label->gameObject().SetActive(panel == targetPanel);
}

void BaseStatsDisplayer::Update() {
    const int part = PreviewedPart();
    // A missing preview or database leaves shownPart alone, so the readout fills in once both are
    // there.
    if (part < 0 || part == shownPart || !database) return;
    // Set before the lookup, so a part without statistics is looked up once and not in every
    // frame.
    shownPart = part;
    std::string name = UpdateLabelsAndGetName();
    if (RichTextLabel* label = partNameLabel.Get()) label->SetText(std::move(name));
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] per part kind

ChassisStatsDisplayer* ChassisStatsDisplayer::Build(Transform& parent, const RectLayout& layout, int targetPanel, Component* preview) {
    // The batch stays open until the return, so the objects, the component and its fields are all
    // set up within it.
    CreationBatch batch;
    ReadoutLayout r("ChassisStats", parent, layout, 2);
    RichTextLabel* health = r.Row(0, "icon_heart");
    RichTextLabel* speed = r.Row(1, "icon_bolt");
    ChassisStatsDisplayer* d = r.Finish<ChassisStatsDisplayer>(targetPanel, preview);
    d->healthLabel = health;
    d->speedLabel = speed;
    return d;
}

int ChassisStatsDisplayer::PreviewedPart() const {
    const IPartPreview* p = Preview();
    return p ? static_cast<int>(p->PreviewedChassis()) : -1;
}

std::string ChassisStatsDisplayer::UpdateLabelsAndGetName() {
    // Preview() and database are used unchecked: Update calls this only after PreviewedPart gave 0
    // or more and database was found set. Another caller must make sure of both.
    const ChassisStatistics* s = database->GetChassisStatistics(Preview()->PreviewedChassis());
    if (!s) return {};
    Write(healthLabel, s->health);
    Write(speedLabel, s->speed);
    return s->name;
}

BumperStatsDisplayer* BumperStatsDisplayer::Build(Transform& parent, const RectLayout& layout, int targetPanel, Component* preview) {
    CreationBatch batch;
    ReadoutLayout r("BumperStats", parent, layout, 1);
    RichTextLabel* armor = r.Row(0, "icon_shield");
    BumperStatsDisplayer* d = r.Finish<BumperStatsDisplayer>(targetPanel, preview);
    d->armorLabel = armor;
    return d;
}

int BumperStatsDisplayer::PreviewedPart() const {
    const IPartPreview* p = Preview();
    return p ? static_cast<int>(p->PreviewedBumper()) : -1;
}

std::string BumperStatsDisplayer::UpdateLabelsAndGetName() {
    const BumperStatistics* s = database->GetBumperStatistics(Preview()->PreviewedBumper());
    if (!s) return {};
    Write(armorLabel, s->armor);
    return s->name;
}

TireStatsDisplayer* TireStatsDisplayer::Build(Transform& parent, const RectLayout& layout, int targetPanel, Component* preview) {
    CreationBatch batch;
    ReadoutLayout r("TireStats", parent, layout, 1);
    RichTextLabel* handling = r.Row(0, "icon_target");
    TireStatsDisplayer* d = r.Finish<TireStatsDisplayer>(targetPanel, preview);
    d->handlingLabel = handling;
    return d;
}

int TireStatsDisplayer::PreviewedPart() const {
    const IPartPreview* p = Preview();
    return p ? static_cast<int>(p->PreviewedTire()) : -1;
}

std::string TireStatsDisplayer::UpdateLabelsAndGetName() {
    const TireStatistics* s = database->GetTireStatistics(Preview()->PreviewedTire());
    // The empty name makes Update clear the name label.
    if (!s) return {};
    Write(handlingLabel, s->handling);
    return s->name;
}

}  // namespace zemba
