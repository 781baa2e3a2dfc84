// One compiled and linked shader pass, with its uniforms found once: engine built-ins by name, every
// other uniform by property id, so a draw sets values with no string work. Private to the GL back end.
#pragma once

#include <epoxy/gl.h>

#include <memory>
#include <string>
#include <vector>

namespace zemba {

class Shader;

enum class GlBuiltin {
    None,
    ObjectToWorld,
    MatrixV,
    MatrixVP,
    CameraPosition,
    LightDirection,
    LightColor,
    Time,
    ScreenParams,
    ZBufferParams,
    CameraColorTexture,
    CameraDepthTexture,
};

struct GlUniform {
    GLint location = -1;
    GLenum type = 0;
    GlBuiltin builtin = GlBuiltin::None;
    int propertyId = -1;  // for material, block and global values
    int textureUnit = -1;
    const std::string* name = nullptr;  // the property's name (stable: owned by the id table)
};

class GlProgram {
public:
    ~GlProgram();
    // Compiles pass `pass` of `shader`. On failure returns null and fills `error` with the file, the
    // pass, the stage, the compiler's log and the offending source lines.
    static std::unique_ptr<GlProgram> Build(const Shader& shader, int pass, std::string& error);
    // From plain sources (the back end's own programs); `label` names it in errors.
    static std::unique_ptr<GlProgram> Build(const std::string& vertex, const std::string& fragment, const std::string& label,
                                            std::string& error);

    GLuint id() const { return program; }
    const std::vector<GlUniform>& uniforms() const { return slots; }
    GLint Location(const char* name) const { return glGetUniformLocation(program, name); }

private:
    void Reflect();
    GLuint program = 0;
    std::vector<GlUniform> slots;
};

}  // namespace zemba
