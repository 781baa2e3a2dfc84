#include "engine/render/SpriteAtlas.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Content.h"
#include "engine/render/Texture.h"
#include "engine/storage/File.h"

namespace zemba {

SpriteAtlas* SpriteAtlas::Default() {
    static std::unique_ptr<SpriteAtlas> atlas = [] {
        std::string error;
        auto png = std::filesystem::path(Content::Path("sprites/atlas.png"));
        auto a = Load(png, std::filesystem::path(Content::Path("sprites/atlas.json")), error);
        if (!a) Debug::LogError("Sprite atlas " + png.string() + " cannot be used: " + error + "; images draw as plain colour");
        return a;
    }();
    return atlas.get();
}

std::unique_ptr<SpriteAtlas> SpriteAtlas::Load(const std::filesystem::path& png, const std::filesystem::path& jsonPath,
                                               std::string& error) {
    auto a = std::make_unique<SpriteAtlas>();
    a->image = Texture::LoadPng(png, error);
    if (!a->image) return nullptr;
    a->image->name = "sprite atlas";
    auto text = File::ReadAllText(jsonPath);
    if (!text) {
        error = "cannot read " + jsonPath.string();
        return nullptr;
    }
    nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.contains("sprites") || !j["sprites"].is_object()) {
        error = jsonPath.string() + " has no \"sprites\" object";
        return nullptr;
    }
    const float w = static_cast<float>(a->image->width), h = static_cast<float>(a->image->height);
    for (auto& [name, r] : j["sprites"].items()) {
        if (!r.is_object() || !r.contains("x") || !r.contains("y") || !r.contains("w") || !r.contains("h")) {
            error = "sprite '" + name + "' needs x, y, w and h";
            return nullptr;
        }
        const float x = r["x"].get<float>(), y = r["y"].get<float>(), sw = r["w"].get<float>(), sh = r["h"].get<float>();
        if (x < 0 || y < 0 || sw <= 0 || sh <= 0 || x + sw > w || y + sh > h) {
            error = "sprite '" + name + "' lies outside the image";
            return nullptr;
        }
        SpriteRect s;
        s.uvMin = {x / w, 1.0f - (y + sh) / h};
        s.uvMax = {(x + sw) / w, 1.0f - y / h};
        s.pixelSize = {sw, sh};
        a->sprites.emplace(name, s);
    }
    if (j.contains("sheets") && j["sheets"].is_object())
        for (auto& [name, list] : j["sheets"].items()) {
            auto& out = a->sheets[name];
            for (auto& n : list)
                if (n.is_string()) out.push_back(n.get<std::string>());
        }
    return a;
}

const SpriteRect* SpriteAtlas::Find(std::string_view name) const {
    auto it = sprites.find(name);
    return it == sprites.end() ? nullptr : &it->second;
}

const SpriteRect* SpriteAtlas::FromSheet(std::string_view sheet, int index) const {
    auto it = sheets.find(sheet.empty() ? DEFAULT_SHEET : sheet);
    if (it == sheets.end() || index < 0 || index >= static_cast<int>(it->second.size())) return nullptr;
    return Find(it->second[static_cast<std::size_t>(index)]);
}

void SpriteAtlas::WarnMissing(std::string_view what) const {
    if (std::find(warned.begin(), warned.end(), what) != warned.end()) return;
    warned.emplace_back(what);
    Debug::LogWarning("Sprite '" + std::string(what) + "' is not in the atlas; drawn as plain colour");
}

}  // namespace zemba
