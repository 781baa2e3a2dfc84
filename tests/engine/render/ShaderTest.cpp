// Shaders by name, materials and global values: what materials read without a GPU, the fallbacks for
// missing or broken shader files, and every shipped shader compiling as OpenGL ES 3.0 as well.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Content.h"
#include "engine/render/ColorSpace.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

namespace zemba {
namespace {

// Checks shader text from parsing to materials without drawing anything, then has the shipped
// shaders validated by an outside tool. This small shader serves both the parser test and the
// material test, which read its declared queue, properties and pass state back. Shader lookups,
// property ids, global values, registered materials and the log are shared by the whole process,
// so tests that touch them use names of their own or put things back. Line positions in the text
// matter, since one test expects a certain #line number.
constexpr const char* MINIMAL = R"(// a comment before the sections
@queue 3000
@property _tint color 1 0.5 0.25 1
@property _exposure float 2
@property _tex texture black
@common
uniform vec4 _tint;
@pass Forward
@cull front
@zwrite off
@blend alpha
@vertex
void main() { gl_Position = vec4(0.0); }
@fragment
out vec4 c;
void main() { c = _tint; }
)";

TEST(ShaderFile, DeclaresQueuePropertiesPassesAndState) {
    std::string error;
    auto sh = Shader::Parse(MINIMAL, "Minimal", error);
    ASSERT_TRUE(sh) << error;
    EXPECT_EQ(sh->renderQueue, 3000);
    ASSERT_EQ(sh->passes.size(), 1u);
    EXPECT_EQ(sh->passes[0].name, "Forward");
    EXPECT_EQ(sh->passes[0].cull, CullMode::Front);
    EXPECT_FALSE(sh->passes[0].zWrite);
    EXPECT_EQ(sh->passes[0].blend, BlendMode::Alpha);
    const ShaderProperty* tint = sh->FindProperty(Shader::PropertyToID("_tint"));
    ASSERT_NE(tint, nullptr);
    EXPECT_EQ(tint->defaultValue, glm::vec4(1, 0.5f, 0.25f, 1));
    // The compiler is told the file's own line numbers.
    const std::string fs = sh->Assemble(0, ShaderStage::Fragment, ShaderDialect::Es300);
    EXPECT_NE(fs.find("#version 300 es"), std::string::npos);
    EXPECT_NE(fs.find("#line 15\n"), std::string::npos);
}

TEST(ShaderFile, MalformedTextIsRefusedWithTheLineNamed) {
    struct Case {
        const char* text;
        // Only a part of the message, searched for as a substring. The first and last cases carry
        // no line number, because what is absent belongs to no line.
        const char* expected;
    };
    const Case cases[] = {
        {"@pass A\n@vertex\nvoid main(){}\n", "needs both @vertex and @fragment"},
        {"@queue many\n", "line 1: @queue needs a number"},
        {"@property _x vector 1\n", "line 1: @property"},
        {"@pass A\n@cull sideways\n", "line 2: @cull"},
        {"void main() {}\n", "line 1: text outside any section"},
        {"// nothing\n", "no @pass"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Shader::Parse(c.text, "Bad", error)) << c.text;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

TEST(ShaderLookup, AnUnknownNameIsNamedInOneErrorAndGivesNone) {
    // The miss is remembered for the life of the process, so each run asks for a name never asked before.
    static int run = 0;
    const std::string name = "No-Such-Shader-" + std::to_string(++run);
    Debug::SetEchoToStderr(false);
    // Empties the log so that the count below covers only the two lookups.
    Debug::Clear();
    EXPECT_EQ(Shader::Find(name), nullptr);
    // The second lookup must give null again without a second error, which the count of 1 checks.
    EXPECT_EQ(Shader::Find(name), nullptr);
    const std::vector<LogEntry> entries = Debug::Entries();
    EXPECT_EQ(Debug::Count(LogType::Error), 1u);
    // The test for an empty list comes first because back() on an empty vector is undefined.
    EXPECT_TRUE(!entries.empty() && entries.back().text.find("Shader '" + name + "' not found") != std::string::npos);
    Debug::Clear();
    // Echoing is a process-wide switch, turned off only while the expected error is made.
    Debug::SetEchoToStderr(true);
}

TEST(PropertyIds, OneIdPerNameForTheLifeOfTheProcess) {
    const int a = Shader::PropertyToID("_someProperty");
    EXPECT_EQ(Shader::PropertyToID("_someProperty"), a);
    EXPECT_NE(Shader::PropertyToID("_otherProperty"), a);
    EXPECT_EQ(Shader::PropertyName(a), "_someProperty");
}

TEST(GlobalValues, AreKeptUntilOverwritten) {
    Shader::SetGlobalFloat("_testGlobal", 0.25f);
    EXPECT_FLOAT_EQ(Shader::GetGlobalFloat("_testGlobal"), 0.25f);
    // The same name now takes a colour after a float, so overwriting also has to work across
    // types.
    Shader::SetGlobalColor("_testGlobal", {1, 2, 3, 4});
    EXPECT_EQ(Shader::GetGlobalColor("_testGlobal"), glm::vec4(1, 2, 3, 4));
    // A global that was never set gives an empty optional, which a caller can tell apart from a
    // stored zero.
    EXPECT_FALSE(Shader::GetGlobalVector(Shader::PropertyToID("_neverSetGlobal")).has_value());
}

TEST(MaterialValues, FallBackToTheShaderDefaultsAndKeepAcrossAShaderSwitch) {
    std::string error;
    auto sh = Shader::Parse(MINIMAL, "Minimal", error);
    // The material gets a plain pointer while the unique_ptr keeps ownership. The shader is
    // declared first and so destroyed last, and outlives the material.
    Material m(sh.get());
    EXPECT_EQ(m.GetColor("_tint"), glm::vec4(1, 0.5f, 0.25f, 1));
    EXPECT_FLOAT_EQ(m.GetFloat("_exposure"), 2.0f);
    EXPECT_EQ(m.GetTexture(Shader::PropertyToID("_tex")), Texture::Black());
    // Neither set on the material nor declared by the shader, so the answer is zero rather than a
    // failure.
    EXPECT_FLOAT_EQ(m.GetFloat("_undeclared"), 0.0f);
    EXPECT_EQ(m.renderQueue(), 3000);
    EXPECT_TRUE(m.isTransparent());

    m.SetFloat("_exposure", 0.5f);
    m.SetTexture(Shader::PropertyToID("_tex"), nullptr);
    m.SetRenderQueue(2450);
    // Without a shader the declared defaults are gone too, so 0.5 and 2450 can come only from what
    // was set on the material itself. The default exposure was 2 and the default queue 3000.
    m.SetShader(nullptr);
    EXPECT_FLOAT_EQ(m.GetFloat("_exposure"), 0.5f);
    EXPECT_EQ(m.GetTexture(Shader::PropertyToID("_tex")), Texture::White()) << "none means plain white";
    EXPECT_EQ(m.renderQueue(), 2450);
}

TEST(MaterialRegistry, InstancesAreSeparateCopiesUntilDestroyed) {
    Material* shared = Material::Create("Test/Shared", nullptr);
    shared->SetFloat("_alpha", 1.0f);
    Material* copy = Material::Instantiate(*shared);
    // Changing the copy must leave the source at 1; a shared value table would show 0.5 in both.
    copy->SetFloat("_alpha", 0.5f);
    EXPECT_FLOAT_EQ(shared->GetFloat("_alpha"), 1.0f);
    EXPECT_NE(copy->name, shared->name);
    EXPECT_EQ(Material::Find(copy->name), copy);
    // Destroy ends the copy's life, so its name is saved first for the lookup that follows.
    const std::string name = copy->name;
    Debug::SetEchoToStderr(false);
    Material::Destroy(copy);
    EXPECT_EQ(Material::Find(name), nullptr);
    Debug::SetEchoToStderr(true);
    // The registry outlives the test, so the source is removed as well and does not stay behind
    // under its name.
    Material::Destroy(shared);
}

TEST(ColorSpaceConversion, FollowsTheSrgbCurve) {
    EXPECT_NEAR(ColorSpace::GammaToLinear(0.5f), 0.214041f, 1e-5);
    // The sRGB curve is a straight line up to about 0.04045, and 0.04 lies just below that, so it
    // is simply divided by 12.92. The 0.5 above falls on the power part: ((0.5 + 0.055) /
    // 1.055)^2.4 is about 0.2140.
    EXPECT_NEAR(ColorSpace::GammaToLinear(0.04f), 0.04f / 12.92f, 1e-7);
    EXPECT_NEAR(ColorSpace::LinearToGamma(ColorSpace::GammaToLinear(0.73f)), 0.73f, 1e-5);
    // Alpha is coverage and not light, so it passes through unchanged.
    EXPECT_FLOAT_EQ(ColorSpace::ToLinear({0.5f, 0.5f, 0.5f, 0.7f}).a, 0.7f);
}

// Every shipped shader loads, and each stage of each pass is also valid OpenGL ES 3.0 (the phone port).
TEST(ShippedShaders, LoadAndValidateAsGlslEs300) {
    const auto names = Shader::AvailableNames();
    ASSERT_FALSE(names.empty());
    // The shell returns 0 only if the tool can be run; its output is thrown away.
    const bool validator = std::system("glslangValidator --version > /dev/null 2>&1") == 0;
    const auto dir = std::filesystem::temp_directory_path() / "zemba-shader-check";
    std::filesystem::create_directories(dir);
    for (const auto& name : names) {
        Shader* sh = Shader::Find(name);
        ASSERT_NE(sh, nullptr) << name;
        // Without the tool the loop still goes through the names, so each shader is at least found
        // and loaded.
        if (!validator) continue;
        for (int p = 0; p < static_cast<int>(sh->passes.size()); ++p)
            for (auto stage : {ShaderStage::Vertex, ShaderStage::Fragment}) {
                // The validator takes the shader stage from the file extension, so .vert and .frag
                // are required. Shader name and pass index keep the files apart.
                const auto file = dir / (name + "." + std::to_string(p) + (stage == ShaderStage::Vertex ? ".vert" : ".frag"));
                // The stream is a temporary that closes at the end of this statement, so the text
                // is on disk before the validator opens it.
                std::ofstream(file) << sh->Assemble(p, stage, ShaderDialect::Es300);
                const std::string cmd = "glslangValidator " + file.string() + " > " + file.string() + ".log 2>&1";
                EXPECT_EQ(std::system(cmd.c_str()), 0) << name << " pass " << p << ": see " << file.string() << ".log";
            }
    }
    // Comes last so that the loading checks have run before the test is reported as skipped.
    if (!validator) GTEST_SKIP() << "glslangValidator is not installed (glslang-tools)";
}

}  // namespace
}  // namespace zemba
