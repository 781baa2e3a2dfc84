// Shaders by name, as data: what a material needs to know about its shader (its passes with their
// GL state, its declared properties and defaults, its default render queue), plus the process-wide
// property ids and global shader values. A GL back end compiles the passes; nothing here needs a GPU,
// so materials, property ids and globals work the same headless.
//
// A shader is the file content/shaders/NAME.shader, read once on first Find(NAME):
//   @queue 2450                                   default render queue of its materials
//   @property _tint color 1 1 1 1                 declared properties with defaults
//   @property _exposure float 1                   (float, color, texture white|black)
//   @property _tex texture white
//   @common                                       GLSL seen by every stage of every pass
//   @pass Forward                                 a pass; the lines up to @vertex set its state:
//   @cull back|front|off  @zwrite on|off  @ztest lequal|always  @blend off|alpha|additive
//   @vertex / @fragment                           the stage sources of the pass
// GLSL is written without #version: the back end puts "#version 330 core" (desktop) or
// "#version 300 es" with default precisions (phones) in front, then the engine prelude (PRELUDE), so
// every file must compile as both. #line keeps compiler messages on the file's own line numbers.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec4.hpp>

namespace zemba {

class Texture;

enum class CullMode { Back, Front, Off };
enum class BlendMode { Off, Alpha, Additive };
enum class DepthTest { LessEqual, Always };
enum class ShaderStage { Vertex, Fragment };
enum class ShaderDialect { Desktop330, Es300 };
enum class ShaderPropertyType { Float, Color, Texture };

struct ShaderPass {
    std::string name;
    CullMode cull = CullMode::Back;
    bool zWrite = true;
    DepthTest zTest = DepthTest::LessEqual;
    BlendMode blend = BlendMode::Off;
    std::string vertexSource;  // with its #line marker
    std::string fragmentSource;
};

struct ShaderProperty {
    int id = -1;
    std::string name;
    ShaderPropertyType type = ShaderPropertyType::Float;
    glm::vec4 defaultValue{0.0f};  // a float in x; a texture's default: 1 = white, 0 = black
};

class Shader {
public:
    // Built-in uniforms every stage may use (the back end sets them when a program declares them).
    static const char* const PRELUDE;

    std::string name;
    std::string file;  // where it was read from, for messages
    int renderQueue = 2000;
    std::string commonSource;
    std::vector<ShaderPass> passes;
    std::vector<ShaderProperty> properties;
    std::uint64_t version = 1;  // moves on when the shader is reloaded

    const ShaderProperty* FindProperty(int id) const;
    int FindPass(std::string_view passName) const;  // -1 when absent
    // The complete source of one stage of one pass, ready for the compiler.
    std::string Assemble(int pass, ShaderStage stage, ShaderDialect dialect) const;

    // The named shader, read on first use and kept for the life of the process; null (after one error
    // line naming the file) when it is missing or malformed.
    static Shader* Find(std::string_view name);
    // Parses shader text; null with `error` set when it is malformed.
    static std::unique_ptr<Shader> Parse(std::string_view text, std::string_view name, std::string& error);
    // Every shader in content/shaders, loaded (tests and tools).
    static std::vector<std::string> AvailableNames();

    // ---- property ids: one integer per property name for the life of the process ----
    static int PropertyToID(std::string_view propertyName);
    static const std::string& PropertyName(int id);  // the reference stays valid for the process

    // ---- global values: process-wide, kept until overwritten, read by every material ----
    static void SetGlobalFloat(int id, float value);
    static void SetGlobalColor(int id, glm::vec4 value);
    static void SetGlobalFloat(std::string_view name, float value) { SetGlobalFloat(PropertyToID(name), value); }
    static void SetGlobalColor(std::string_view name, glm::vec4 value) { SetGlobalColor(PropertyToID(name), value); }
    static std::optional<glm::vec4> GetGlobalVector(int id);  // a float global reads in x
    static float GetGlobalFloat(std::string_view name);       // 0 when never set
    static glm::vec4 GetGlobalColor(std::string_view name);   // zero when never set
    static void ClearGlobals();  // tests
};

}  // namespace zemba
