#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/engine/errors.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"

namespace kw::test {

/// A folder under the system's temporary folder, removed again when the test ends.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

/// Programmer errors throw instead of aborting while one of these lives.
class ThrowOnProgrammerError {
  public:
    ThrowOnProgrammerError() : old_(setProgrammerErrorHandler(&throwProgrammerError)) {}
    ~ThrowOnProgrammerError() { setProgrammerErrorHandler(old_); }

  private:
    ProgrammerErrorHandler old_;
};

/// A world for tests: fixed seed, the log emptied and kept quiet, settings in memory unless a data
/// folder is given, and `step(frames, dt)` to run it.
class TestWorld : public World {
  public:
    explicit TestWorld(uint64_t seed = 1, std::filesystem::path dataFolder = {});
    using World::step;
    void step(int frames, float dt) { stepFrames(frames, dt); }

    /// A new object with one component added, for the common one-component case.
    template <class T>
    T& spawn(const std::string& name = "Object", GameObject* parent = nullptr) {
        return createObject(name, parent).addComponent<T>();
    }

  private:
    ThrowOnProgrammerError throwing_;
};

/// The kept log lines as one text, for failure messages.
std::string logText();

}  // namespace kw::test
