#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kw {

class Camera;
class ScenePass;
class UiPass;
class World;

/// Draws a world on the current OpenGL ES 3.0 context: every enabled camera in depth order, then the
/// interface. Reads the scene only. Needs a current context for its whole life.
class Renderer {
  public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// Builds shaders and buffers; false (logged) when the context cannot run them.
    bool init();
    /// "renderer, version" of the driver, for the start-up log.
    std::string driverDescription() const;

    /// Draws one frame into the default framebuffer of `width` x `height` pixels.
    void render(World& world, int width, int height);

    /// Writes the framebuffer's current contents as a PNG. False (logged) when it cannot be written.
    bool writeScreenshot(const std::filesystem::path& file, int width, int height) const;

  private:
    std::unique_ptr<ScenePass> scene_;
    std::unique_ptr<UiPass> ui_;
    std::vector<Camera*> cameras_;
};

}  // namespace kw
