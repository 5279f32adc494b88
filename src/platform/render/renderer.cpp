/*
 * Runs a frame: clears the target, lets `ScenePass` draw once per camera into that camera's part
 * of the screen, then lays the `UiPass` over the full size. `init` must have succeeded before
 * `render`, which uses both passes without checking them. `writeScreenshot` reads back whatever
 * the framebuffer holds at the time, so it belongs after `render`.
 */
#include "platform/render/renderer.h"

#include <epoxy/gl.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBIW_WINDOWS_UTF8
#include <stb_image_write.h>

#include <vector>

#include "platform/engine/log.h"
#include "platform/engine/world.h"
#include "platform/graphics/camera.h"
#include "platform/graphics/graphics_scene.h"
#include "platform/render/scene_pass.h"
#include "platform/render/ui_pass.h"

namespace kw {

// Defined here, where the passes' headers are included, because `unique_ptr` needs the complete
// types to delete them.
Renderer::Renderer() = default;
Renderer::~Renderer() = default;

bool Renderer::init() {
    scene_ = std::make_unique<ScenePass>();
    ui_ = std::make_unique<UiPass>();
    if (!scene_->init() || !ui_->init()) {
        Log::error("the renderer's shaders cannot run on this driver");
        return false;
    }
    return true;
}

std::string Renderer::driverDescription() const {
    auto text = [](GLenum name) {
        const GLubyte* s = glGetString(name);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    return text(GL_RENDERER) + ", " + text(GL_VERSION) + ", " + text(GL_SHADING_LANGUAGE_VERSION);
}

void Renderer::render(World& world, int width, int height) {
    if (width <= 0 || height <= 0) return;
    glViewport(0, 0, width, height);
    // `glClear` obeys the scissor box and the depth mask, so state left by earlier drawing must
    // not limit it.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    // With no camera at all the screen is plain dark, not last frame's leftovers.
    glClearColor(0.02f, 0.02f, 0.03f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    world.system<GraphicsScene>().camerasInDrawOrder(cameras_);
    for (const Camera* camera : cameras_) {
        const Vec4 r = camera->viewportRect;
        // The rectangle is in fractions of the target: (0.5, 0, 0.5, 1) on 1280 x 720 gives x 640,
        // y 0 and 640 x 720 pixels. GL counts y from the bottom edge.
        const int x = int(clamp01(r.x) * float(width)), y = int(clamp01(r.y) * float(height));
        const int w = int(clamp01(r.z) * float(width)), h = int(clamp01(r.w) * float(height));
        if (w <= 0 || h <= 0) continue;
        glViewport(x, y, w, h);
        const bool partial = w != width || h != height;
        if (partial) {
            // The viewport does not limit `glClear`; the scissor keeps this camera's clear out of
            // the other regions.
            glEnable(GL_SCISSOR_TEST);
            glScissor(x, y, w, h);
        }
        scene_->draw(world, *camera, w, h);
        if (partial) glDisable(GL_SCISSOR_TEST);
    }
    glViewport(0, 0, width, height);
    ui_->draw(world, width, height);
}

bool Renderer::writeScreenshot(const std::filesystem::path& file, int width, int height) const {
    if (width <= 0 || height <= 0) return false;
    // Read as RGBA because GL ES guarantees that format with unsigned bytes; the copy below drops
    // alpha.
    std::vector<unsigned char> pixels(size_t(width) * size_t(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL rows run bottom to top; pictures top to bottom. Alpha is forced opaque.
    std::vector<unsigned char> rows(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                rows[(size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(c)] =
                    pixels[(size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4 + size_t(c)];
    std::error_code ec;
    // With `ec` a failed directory does not throw; it shows up as a failed write below.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (!stbi_write_png(file.string().c_str(), width, height, 3, rows.data(), width * 3)) {
        Log::error("screenshot '" + file.string() + "' could not be written");
        return false;
    }
    Log::info("screenshot written: " + file.string());
    return true;
}

}  // namespace kw
