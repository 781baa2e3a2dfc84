/*
 * Turns shader text into passes, properties and GLSL sources, and keeps three process-wide tables:
 * property ids, global values and shaders by name. Find reads a file once and hands it to Parse,
 * which walks it line by line and registers an id for each declared property. Assemble later joins
 * the stored pieces into the source of one stage. Global values are keyed by the same ids as
 * declared properties, so a global and a property of one name share an id.
 */
#include "engine/render/Shader.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/core/Content.h"
#include "engine/storage/File.h"

namespace zemba {

// Assemble pastes this into both stages, so a uniform may be declared in the vertex and the
// fragment source of one program. OpenGL ES requires such twins to agree in precision, which the
// highp defaults written ahead of this text ensure.
const char* const Shader::PRELUDE =
    "uniform mat4 zemba_ObjectToWorld;\n"
    "uniform mat4 zemba_MatrixV;\n"
    "uniform mat4 zemba_MatrixVP;\n"
    "uniform vec3 zemba_CameraPosition;\n"
    "uniform vec3 zemba_LightDirection;\n"  // world space, toward the light
    "uniform vec4 zemba_LightColor;\n"
    "uniform vec4 zemba_Time;\n"             // (t, t / 20, t * 2, t * 3), game seconds
    "uniform vec4 zemba_ScreenParams;\n"     // (width, height, 1 / width, 1 / height) in pixels
    "uniform vec4 zemba_ZBufferParams;\n";   // (near, far, 0, 0) of the camera

namespace {

// The two members mirror each other: names[id] is the name that ids maps to id. Entries are only
// added, so an id stays valid once handed out.
struct PropertyIds {
    std::unordered_map<std::string, int> ids;
    std::deque<std::string> names;  // a deque: PropertyName's references stay valid as names are added
};
PropertyIds& Ids() {
    static PropertyIds p;
    return p;
}

// Held in a function so the map exists at first use, even when another file's static initialiser
// sets a global.
std::unordered_map<int, glm::vec4>& Globals() {
    static std::unordered_map<int, glm::vec4> g;
    return g;
}

// A null entry marks a name whose load failed. The unique_ptr keeps a Shader at one address while
// the map grows, and std::less<> allows lookup by string_view without building a string.
std::map<std::string, std::unique_ptr<Shader>, std::less<>>& Loaded() {
    static std::map<std::string, std::unique_ptr<Shader>, std::less<>> m;
    return m;
}

std::vector<std::string> Words(std::string_view line) {
    std::vector<std::string> w;
    std::istringstream in{std::string(line)};
    std::string s;
    while (in >> s) w.push_back(s);
    return w;
}

// The whole word must be a number: "0.5x" converts to 0.5 but uses 3 of 4 characters and is
// refused. std::stof throws on text with no number or a value out of range, and the catch turns
// both into false.
bool ParseFloat(const std::string& s, float& out) {
    try {
        std::size_t used = 0;
        out = std::stof(s, &used);
        return used == s.size();
    } catch (...) {
        return false;
    }
}

}  // namespace

// Returns the first match, or null for an undeclared id. The pointer leads into the properties
// vector, so adding a property can invalidate it.
const ShaderProperty* Shader::FindProperty(int id) const {
    for (const auto& p : properties)
        if (p.id == id) return &p;
    return nullptr;
}

int Shader::FindPass(std::string_view passName) const {
    for (std::size_t i = 0; i < passes.size(); ++i)
        if (passes[i].name == passName) return static_cast<int>(i);
    return -1;
}

// The order matters: GLSL wants #version first, and the precision defaults must precede the
// prelude's declarations. The common source follows the prelude so it can use those uniforms, and
// the stage source comes last so it can use both. An index outside the passes, negative included,
// makes at() throw std::out_of_range.
std::string Shader::Assemble(int pass, ShaderStage stage, ShaderDialect dialect) const {
    const ShaderPass& p = passes.at(static_cast<std::size_t>(pass));
    std::string s = dialect == ShaderDialect::Desktop330
                        ? "#version 330 core\n"
                        : "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision mediump sampler2D;\n";
    s += stage == ShaderStage::Vertex ? "#define ZEMBA_VERTEX 1\n" : "#define ZEMBA_FRAGMENT 1\n";
    s += PRELUDE;
    s += commonSource;
    s += stage == ShaderStage::Vertex ? p.vertexSource : p.fragmentSource;
    return s;
}

// A small state machine: section says which directives are allowed, and target is the string that
// receives plain lines, null where GLSL is not accepted. Property ids registered on the way stay
// registered even if a later line fails.
std::unique_ptr<Shader> Shader::Parse(std::string_view text, std::string_view shaderName, std::string& error) {
    auto sh = std::make_unique<Shader>();
    sh->name = std::string(shaderName);
    enum class Section { Header, Common, PassState, Vertex, Fragment } section = Section::Header;
    std::string* target = nullptr;
    int lineNo = 0;
    std::size_t pos = 0;
    auto fail = [&](const std::string& what) {
        error = "line " + std::to_string(lineNo) + ": " + what;
        return nullptr;
    };
    // The <= lets a last line without a newline be read: for "a\nb" the second turn takes "b" and
    // sets pos to 4, past the size of 3. Empty text still gets one turn and then fails for want of
    // a pass.
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        std::string_view trimmed = line;
        while (!trimmed.empty() && (trimmed.front() == ' ' || trimmed.front() == '\t')) trimmed.remove_prefix(1);
        if (!trimmed.empty() && trimmed.front() == '@') {
            auto w = Words(trimmed);
            // The line starts with '@' after trimming, so there is at least one word to read.
            const std::string& d = w[0];
            // The next source line is lineNo + 1: tell the compiler so.
            const std::string marker = "#line " + std::to_string(lineNo + 1) + "\n";
            if (d == "@queue" && w.size() == 2) {
                float q = 0;
                if (!ParseFloat(w[1], q)) return fail("@queue needs a number");
                sh->renderQueue = static_cast<int>(q);
            } else if (d == "@property" && w.size() >= 3) {
                ShaderProperty p;
                p.name = w[1];
                p.id = PropertyToID(p.name);
                if (w[2] == "float" && w.size() == 4) {
                    p.type = ShaderPropertyType::Float;
                    if (!ParseFloat(w[3], p.defaultValue.x)) return fail("bad float default of " + p.name);
                } else if (w[2] == "color" && w.size() == 7) {
                    p.type = ShaderPropertyType::Color;
                    for (int i = 0; i < 4; ++i)
                        if (!ParseFloat(w[static_cast<std::size_t>(3 + i)], p.defaultValue[i]))
                            return fail("bad colour default of " + p.name);
                } else if (w[2] == "texture" && w.size() == 4 && (w[3] == "white" || w[3] == "black")) {
                    p.type = ShaderPropertyType::Texture;
                    p.defaultValue = glm::vec4(w[3] == "white" ? 1.0f : 0.0f);
                } else {
                    return fail("@property NAME float V | color R G B A | texture white|black");
                }
                sh->properties.push_back(p);
            } else if (d == "@common") {
                section = Section::Common;
                target = &sh->commonSource;
                *target += marker;
            } else if (d == "@pass" && w.size() == 2) {
                sh->passes.push_back(ShaderPass{});
                sh->passes.back().name = w[1];
                section = Section::PassState;
                // target may point into an element of passes, and push_back can move those
                // elements. Clearing it prevents a write through a stale pointer and keeps lines
                // before @vertex out of the previous pass.
                target = nullptr;
            } else if (section == Section::PassState || section == Section::Vertex || section == Section::Fragment) {
                ShaderPass& p = sh->passes.back();
                if (d == "@vertex") {
                    section = Section::Vertex;
                    target = &p.vertexSource;
                    *target += marker;
                } else if (d == "@fragment") {
                    section = Section::Fragment;
                    target = &p.fragmentSource;
                    *target += marker;
                } else if (d == "@cull" && w.size() == 2 && section == Section::PassState) {
                    // State directives are accepted only between @pass and the first stage
                    // directive; after @vertex the section has changed and they fall through to
                    // the error below.
                    if (w[1] == "back") p.cull = CullMode::Back;
                    else if (w[1] == "front") p.cull = CullMode::Front;
                    else if (w[1] == "off") p.cull = CullMode::Off;
                    else return fail("@cull back|front|off");
                } else if (d == "@zwrite" && w.size() == 2 && section == Section::PassState) {
                    p.zWrite = w[1] == "on";
                } else if (d == "@ztest" && w.size() == 2 && section == Section::PassState) {
                    p.zTest = w[1] == "always" ? DepthTest::Always : DepthTest::LessEqual;
                } else if (d == "@blend" && w.size() == 2 && section == Section::PassState) {
                    if (w[1] == "off") p.blend = BlendMode::Off;
                    else if (w[1] == "alpha") p.blend = BlendMode::Alpha;
                    else if (w[1] == "additive") p.blend = BlendMode::Additive;
                    else return fail("@blend off|alpha|additive");
                } else {
                    return fail("unknown or misplaced directive " + d);
                }
            } else {
                // Reached for pass directives before any @pass, and also after an @common that
                // follows a pass, since that leaves the pass; a new @pass is needed to go on.
                return fail("unknown or misplaced directive " + d);
            }
            continue;
        }
        // Inside a section the untrimmed line is copied, blank lines and comments included, so the
        // compiler's line count keeps step with the file.
        if (target) {
            *target += line;
            *target += '\n';
        } else if (!trimmed.empty() && trimmed.rfind("//", 0) != 0) {
            return fail("text outside any section");
        }
    }
    if (sh->passes.empty()) return fail("no @pass");
    // The #line marker alone makes a source non-empty, so this checks that both directives
    // appeared, not that GLSL follows them.
    for (const auto& p : sh->passes)
        if (p.vertexSource.empty() || p.fragmentSource.empty())
            return fail("pass " + p.name + " needs both @vertex and @fragment");
    return sh;
}

Shader* Shader::Find(std::string_view shaderName) {
    auto& loaded = Loaded();
    if (auto it = loaded.find(shaderName); it != loaded.end()) return it->second.get();
    const std::filesystem::path path = std::filesystem::path(Content::Path("shaders/" + std::string(shaderName) + ".shader"));
    std::unique_ptr<Shader> sh;
    std::optional<std::string> text = File::ReadAllText(path);
    if (!text) {
        Debug::LogError("Shader '" + std::string(shaderName) + "' not found: no file " + path.string());
    } else {
        std::string error;
        sh = Parse(*text, shaderName, error);
        if (!sh) Debug::LogError("Shader '" + std::string(shaderName) + "' (" + path.string() + "): " + error);
        else sh->file = path.string();
    }
    // Taken before the move empties sh; the Shader itself stays where it is, so the pointer
    // remains good in the map.
    Shader* raw = sh.get();
    loaded.emplace(std::string(shaderName), std::move(sh));  // a failure is remembered: one message per name
    return raw;
}

// Collects file names only and parses nothing. A folder that cannot be opened yields an empty list
// through ec, and sorting is needed because directory order is unspecified.
std::vector<std::string> Shader::AvailableNames() {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(Content::Path("shaders")), ec))
        if (e.path().extension() == ".shader") names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

int Shader::PropertyToID(std::string_view propertyName) {
    auto& p = Ids();
    std::string key(propertyName);
    if (auto it = p.ids.find(key); it != p.ids.end()) return it->second;
    // The next id is the current count, so ids run 0, 1, 2 without gaps and index names directly.
    // The name is copied there before the key is moved into the map.
    const int id = static_cast<int>(p.names.size());
    p.names.push_back(key);
    p.ids.emplace(std::move(key), id);
    return id;
}

// An id that was not handed out, such as the -1 of a fresh ShaderProperty, gives an empty string
// with static lifetime, so the reference holds in that case too.
const std::string& Shader::PropertyName(int id) {
    static const std::string none;
    auto& p = Ids();
    return id >= 0 && id < static_cast<int>(p.names.size()) ? p.names[static_cast<std::size_t>(id)] : none;
}

void Shader::SetGlobalFloat(int id, float value) { Globals()[id] = glm::vec4(value, 0.0f, 0.0f, 0.0f); }
void Shader::SetGlobalColor(int id, glm::vec4 value) { Globals()[id] = value; }
std::optional<glm::vec4> Shader::GetGlobalVector(int id) {
    auto& g = Globals();
    if (auto it = g.find(id); it != g.end()) return it->second;
    return std::nullopt;
}
// Looking up by name also assigns the name an id if it had none, though it stores no value.
float Shader::GetGlobalFloat(std::string_view n) { return GetGlobalVector(PropertyToID(n)).value_or(glm::vec4(0.0f)).x; }
glm::vec4 Shader::GetGlobalColor(std::string_view n) { return GetGlobalVector(PropertyToID(n)).value_or(glm::vec4(0.0f)); }
// Drops the values only; property ids held by callers stay valid.
void Shader::ClearGlobals() { Globals().clear(); }

}  // namespace zemba
