#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kw {

class World;

/// One entry of the build's scene list: a name and the builder that creates its objects.
struct SceneDefinition {
    std::string name;
    std::function<void(World&)> build;
};

/// An asynchronous scene load. `progress` climbs to 0.9 while loading; at 0.9 only activation remains,
/// which happens at the start of the next frame when `allowSceneActivation` is set; then `progress` is 1
/// and `isDone` true. A load that cannot happen (a build index outside the list) is done at once with
/// `failed` set and a message in `error`; the current scene stays.
struct SceneLoad {
    int buildIndex = -1;
    float progress = 0.0f;
    bool isDone = false;
    bool allowSceneActivation = true;
    bool failed = false;
    std::string error;
};

}  // namespace kw
