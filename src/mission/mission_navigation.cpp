// The pause panel and leaving the level: pause, resume, restart, home, next level and scene loading.
#include <memory>

#include "frontend/ad_placements.h"
#include "frontend/sound.h"
#include "mission/mission_controller.h"
#include "platform/engine/world.h"
#include "platform/ui/slider.h"
#include "progression/saved_state.h"

namespace kw {

namespace {
void setActive(const Ref<GameObject>& object, bool active) {
    if (GameObject* o = object.get()) o->setActive(active);
}
void clickSound() {
    if (SoundManger* sound = SoundManger::live()) sound->OnButtonClickSound(true);
}
}  // namespace

void GameManger::Pause() {
    setActive(navigationHud, false);
    crosHair->setActive(false);
    hitmarker->setActive(false);
    PausePanel->setActive(true);
    if (ADCalling* placements = ADCalling::Instance(world())) placements->GamePausePanel();
    world().clock().setTimeScale(0.0f);
}

void GameManger::Resume() {
    crosHair->setActive(true);
    hitmarker->setActive(true);
    setActive(navigationHud, true);
    PausePanel->setActive(false);
    GamePlayPanel->setActive(true);
    world().clock().setTimeScale(1.0f);
    clickSound();
    if (ADCalling* placements = ADCalling::Instance(world())) placements->Resume();
}

void GameManger::Restart() {
    world().clock().setTimeScale(1.0f);
    clickSound();
    startRoutine("loadNormalScene", loadNormalScene(world().activeSceneIndex()));
    if (ADCalling* placements = ADCalling::Instance(world())) placements->Home();
}

void GameManger::Home() {
    clickSound();
    // The main menu sits directly before the gameplay scene in the build order.
    startRoutine("loadNormalScene", loadNormalScene(world().activeSceneIndex() - 1));
    if (ADCalling* placements = ADCalling::Instance(world())) placements->Home();
}

Routine GameManger::loadNormalScene(int32_t a) {
    LoadingPanel->setActive(true);
    std::shared_ptr<SceneLoad> load = world().loadSceneAsync(a);
    // The loader reports 0.9 once only activation remains, so that is the full bar.
    while (!load->isDone) {
        loading_slider->setValue(clamp01(load->progress / 0.9f));
        co_await NextFrame{};
    }
    // A scene that cannot be loaded (the world has logged why) must not leave the player behind a
    // loading screen that never ends.
    if (load->failed) LoadingPanel->setActive(false);
}

void GameManger::NextLevel() {
    ++levelNum;
    SettingsStore& store = prefs();
    if (store.getInt(keys::kUnlockLevel, 0) < store.getInt(keys::kCurrentLevel, 0) ||
        levelNum > int32_t(levels.size()) - 1)
        levelNum = 0;
    else
        store.setInt(keys::kCurrentLevel, levelNum);
    ShowNextLevelObjective();
    if (ADCalling* placements = ADCalling::Instance(world())) placements->Home();
}

}  // namespace kw
