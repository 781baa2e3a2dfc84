/*
 * Turns GLSL source into a linked GL program and a list of its uniforms. The shader overload of
 * Build assembles both stages and hands them to the plain-source overload, which compiles, links
 * and then calls Reflect. Reflect sorts the active uniforms into engine built-ins and property
 * ids, so later draws only walk that list. A failed step returns null with a message, in which
 * QuoteLines sets the source text beside the compiler's line numbers. A GL context must be current
 * throughout, the destructor included.
 */
#include "engine/render/gl/GlProgram.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>

#include "engine/render/Shader.h"

namespace zemba {
namespace {

// Compiler logs name lines as "0:12(5)" (Mesa) or "0(12)" (others); quote the file's line text so a
// broken shader reads like a compiler message in an editor.
std::string QuoteLines(const std::string& log, const std::string& source) {
    std::vector<std::string> lines;
    std::istringstream in(source);
    std::string l;
    // The assembled source carries #line markers: map them back to the file's numbering.
    std::vector<std::pair<int, std::string>> numbered;
    int next = 1;
    while (std::getline(in, l)) {
        int n = 0;
        if (std::sscanf(l.c_str(), "#line %d", &n) == 1) {
            next = n;
            continue;
        }
        numbered.emplace_back(next++, l);
    }
    std::string out;
    std::istringstream logIn(log);
    std::string entry;
    while (std::getline(logIn, entry)) {
        out += "    " + entry + "\n";
        int file = 0, line = 0;
        // "0:12(5)" matches the first pattern. "0(12)" gives that pattern one number and then
        // matches the second, so line is 12 either way. Entries that fit neither are echoed
        // without a quote.
        if (std::sscanf(entry.c_str(), "%d:%d(", &file, &line) == 2 || std::sscanf(entry.c_str(), "%d(%d)", &file, &line) == 2) {
            // Markers can give several source lines the same number; the backward search quotes
            // the last of them.
            for (auto it = numbered.rbegin(); it != numbered.rend(); ++it)
                if (it->first == line) {
                    out += "      line " + std::to_string(line) + ": " + it->second + "\n";
                    break;
                }
        }
    }
    return out;
}

// On success the caller owns the returned shader and log is untouched. On failure the shader is
// already deleted, log holds the message and the result is 0, which is never a valid shader name.
GLuint Compile(GLenum stage, const std::string& source, std::string& log) {
    GLuint s = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // The reported length counts the terminating NUL and is 0 when there is no log, hence the
        // minimum of one byte; the padding is trimmed below.
        log.assign(static_cast<std::size_t>(std::max(len, 1)), '\0');
        glGetShaderInfoLog(s, len, nullptr, log.data());
        while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GlBuiltin BuiltinOf(const std::string& name) {
    static const std::pair<const char*, GlBuiltin> table[] = {
        {"zemba_ObjectToWorld", GlBuiltin::ObjectToWorld}, {"zemba_MatrixV", GlBuiltin::MatrixV},
        {"zemba_MatrixVP", GlBuiltin::MatrixVP},           {"zemba_CameraPosition", GlBuiltin::CameraPosition},
        {"zemba_LightDirection", GlBuiltin::LightDirection}, {"zemba_LightColor", GlBuiltin::LightColor},
        {"zemba_Time", GlBuiltin::Time},                   {"zemba_ScreenParams", GlBuiltin::ScreenParams},
        {"zemba_ZBufferParams", GlBuiltin::ZBufferParams}, {"_CameraColorTexture", GlBuiltin::CameraColorTexture},
        {"_CameraDepthTexture", GlBuiltin::CameraDepthTexture},
    };
    for (const auto& [n, b] : table)
        if (name == n) return b;
    return GlBuiltin::None;
}

}  // namespace

GlProgram::~GlProgram() {
    if (program) glDeleteProgram(program);
}

std::unique_ptr<GlProgram> GlProgram::Build(const std::string& vs, const std::string& fs, const std::string& label,
                                            std::string& error) {
    std::string log;
    GLuint v = Compile(GL_VERTEX_SHADER, vs, log);
    if (!v) {
        error = label + ": the vertex stage does not compile:\n" + QuoteLines(log, vs);
        return nullptr;
    }
    GLuint f = Compile(GL_FRAGMENT_SHADER, fs, log);
    if (!f) {
        glDeleteShader(v);
        error = label + ": the fragment stage does not compile:\n" + QuoteLines(log, fs);
        return nullptr;
    }
    auto p = std::make_unique<GlProgram>();
    p->program = glCreateProgram();
    glAttachShader(p->program, v);
    glAttachShader(p->program, f);
    glLinkProgram(p->program);
    // An attached shader is only flagged for deletion, so the program keeps both stages until it
    // is deleted itself.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p->program, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(p->program, GL_INFO_LOG_LENGTH, &len);
        std::string l(static_cast<std::size_t>(std::max(len, 1)), '\0');
        glGetProgramInfoLog(p->program, len, nullptr, l.data());
        error = label + ": the stages do not link:\n    " + l;
        // Returning drops p, and its destructor deletes the program that failed to link.
        return nullptr;
    }
    p->Reflect();
    return p;
}

std::unique_ptr<GlProgram> GlProgram::Build(const Shader& shader, int pass, std::string& error) {
    const std::string label = "Shader '" + shader.name + "' (" + shader.file + ") pass '" +
                              shader.passes[static_cast<std::size_t>(pass)].name + "'";
    return Build(shader.Assemble(pass, ShaderStage::Vertex, ShaderDialect::Desktop330),
                 shader.Assemble(pass, ShaderStage::Fragment, ShaderDialect::Desktop330), label, error);
}

void GlProgram::Reflect() {
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    int unit = 0;
    for (GLint i = 0; i < count; ++i) {
        char buf[128];
        GLsizei len = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, static_cast<GLuint>(i), sizeof(buf), &len, &size, &type, buf);
        std::string name(buf, static_cast<std::size_t>(len));
        // GL reports an array as "name[0]"; the bare name yields the location of its first element
        // and one property id for the whole array.
        if (auto bracket = name.find('['); bracket != std::string::npos) name.resize(bracket);
        GlUniform u;
        u.location = glGetUniformLocation(program, name.c_str());
        u.type = type;
        u.builtin = BuiltinOf(name);
        if (u.builtin == GlBuiltin::None) {
            u.propertyId = Shader::PropertyToID(name);
            u.name = &Shader::PropertyName(u.propertyId);
        }
        // Units count up from 0 in the order GL lists the samplers, so no two 2D samplers in a
        // program share one.
        if (type == GL_SAMPLER_2D) u.textureUnit = unit++;
        // Members of uniform blocks have location -1 and cannot be set with glUniform calls, so
        // they are left out.
        if (u.location >= 0) slots.push_back(u);
    }
}

}  // namespace zemba
