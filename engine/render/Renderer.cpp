/*
 * Picks a back end for the caller and turns a captured frame into a PNG file, with stb's image
 * writer compiled into this source and its file output switched off.
 */
#include "engine/render/Renderer.h"

#include <string_view>

#include "engine/render/RendererBackends.h"
#include "engine/storage/File.h"

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wcast-align"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace zemba {

// The Null case breaks out to the shared return, so a value outside the enum also ends in the null
// renderer.
std::unique_ptr<Renderer> Renderer::Create(RendererBackend backend) {
    switch (backend) {
        case RendererBackend::Gl: return detail::CreateGlRenderer();
        case RendererBackend::Null: break;
    }
    return detail::CreateNullRenderer();
}

bool Renderer::WritePng(const FrameCapture& frame, const std::string& path, std::string& error) {
    // Encoded in memory first: stb's own file writer ignores a failed write, so a full disk would pass
    // for a written screenshot.
    std::string png;
    auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
    };
    // Rows are packed without padding, so the stride is width * 4: 1920 pixels give 7680 bytes.
    // Rows already run top first, as PNG wants them.
    if (!stbi_write_png_to_func(append, &png, frame.width, frame.height, 4, frame.rgba.data(), frame.width * 4)) {
        error = "the frame could not be encoded as PNG";
        return false;
    }
    return File::WriteAllBytes(path, png, &error);
}

}  // namespace zemba
