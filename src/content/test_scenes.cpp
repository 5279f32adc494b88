/*
 * Builds the intro, menu and yard scenes in code and lists them, together with the compound level,
 * in the order the game numbers them. Each builder creates its objects, adds components and links
 * them by reference or by button listener, and from then on the components drive the scene. Scene
 * changes work by index, one up from AdvanceAfter and one down from YardPause::Home, so the order
 * of the list is part of the behaviour. Many fields are set just after a component is added, which
 * relies on start() running later. The ad service, sound controller and coin manager are looked up
 * when needed and skipped if absent.
 */
#include "content/test_scenes.h"

#include "content/compound_level.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "content/hud_builders.h"
#include "content/scene_sounds.h"
#include "frontend/ad_placements.h"
#include "frontend/sound.h"
#include "platform/engine/game_object.h"
#include "platform/engine/routine.h"
#include "platform/engine/world.h"
#include "platform/graphics/camera.h"
#include "platform/graphics/light.h"
#include "platform/graphics/line_renderer.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/graphics/particle_emitter.h"
#include "platform/graphics/render_settings.h"
#include "platform/input/control_rig.h"
#include "platform/services/damage_indicator_hud.h"
#include "platform/services/local_ad_service.h"
#include "platform/services/minimap_compass.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "progression/main_menu.h"
#include "progression/saved_state.h"

namespace kw {

namespace {

// A coroutine copies its value parameters but keeps a reference as a reference, so the world must
// outlive the wait. The scene index is read after the wait, which makes the target the scene after
// the one active at that moment.
Routine loadNextAfter(World& world, float delay) {
    co_await RealSeconds{delay};
    world.loadScene(world.activeSceneIndex() + 1);
}

}  // namespace

// The delay is copied into the routine here, so changing the field after start() has no effect on
// a wait already running.
void AdvanceAfter::start() {
    startRoutine("Advance", loadNextAfter(world(), delay));
}

// Clicks the first listed button that is active in the hierarchy, then returns, so one press of
// cancel closes one panel. Going through click() runs the button's own listener, which keeps the
// sound and the ad handling the same as for a pointer click. Buttons on hidden panels and empty
// references are passed over.
void MenuBack::update() {
    if (!world().system<ControlRig>().navigation().cancel) return;
    for (const Ref<Button>& b : closeButtons) {
        Button* button = b.get();
        if (!button || !button->gameObject().activeInHierarchy()) continue;
        button->click();
        return;
    }
}

void YardWalker::update() {
    if (time().timeScale() <= 0.0f) return;  // paused: the view stays where it was
    ControlRig& rig = world().system<ControlRig>();
    // The look input is added as it comes, without the frame time, whereas the movement below is
    // scaled by it. Pitch is held within 80 degrees either way so the view can't tip over
    // backwards.
    yaw += rig.look().x;
    pitch = clamp(pitch - rig.look().y, -80.0f, 80.0f);
    transform().setRotation(euler(pitch, yaw, 0.0f));
    const Vec2 move = rig.move();
    const float dt = time().deltaTime();
    const float pace = speed * (rig.held(Control::Sprint) ? sprintFactor : 1.0f);
    // The heading uses yaw alone, so looking up or down neither slows the walk nor lifts the
    // player: the step has no vertical part and the eye height stays as the scene set it.
    const Quat heading = euler(0.0f, yaw, 0.0f);
    Vec3 p = transform().position() + heading * Vec3(move.x, 0.0f, move.y) * pace * dt;
    // Stay inside the yard's walls.
    p.x = clamp(p.x, -18.0f, 18.0f);
    // The walls are centred 20 units out, so the limit of 18 keeps the camera 2 units short of a
    // wall's middle, without any collision test.
    p.z = clamp(p.z, -18.0f, 18.0f);
    transform().setPosition(p);
}

void YardSentry::start() {
    startRoutine("Shoot", Shoot());
}

// Runs for as long as the routine is kept alive. The target is looked up again before each shot,
// so a target that has gone just means no hit, and the range is measured in three dimensions
// between the two transforms. The wait has a floor of 0.05 seconds, because an interval of zero or
// less would leave the loop with no real pause between shots.
Routine YardSentry::Shoot() {
    co_await Seconds{firstShot};
    while (true) {
        const GameObject* player = target.get();
        if (player && glm::length(player->transform().position() - transform().position()) <= range) hit();
        co_await Seconds{interval > 0.05f ? interval : 0.05f};
    }
}

// Needs a live target; Shoot() checks that just before calling. The damage record goes to a
// receiver on the player or one of its children, and the marker and health bar are updated even
// when no receiver is found.
void YardSentry::hit() {
    GameObject& player = *target.get();
    if (auto* body = player.getComponentInChildren<DamageIndicatorReceiver>())
        body->receiveDamage(DamageRecord{damage, &gameObject()});
    if (DamageIndicatorHud* hud = DamageIndicatorHud::find(world())) hud->showMarker(&gameObject());
    // Damage is taken as a share of 250 and the bar stops at 0.12, so it never empties. With a
    // damage of 25, each hit takes 0.1: a bar at 0.8 drops to 0.7, and one at 0.2 would reach 0.1
    // but is held at 0.12.
    if (Image* bar = healthBar.get())
        bar->setFillAmount(std::max(0.12f, bar->fillAmount() - damage / 250.0f));
}

namespace {
// An empty reference is ignored, so a scene may leave out any of the pause panels.
void setActive(const Ref<GameObject>& o, bool active) {
    if (GameObject* g = o.get()) g->setActive(active);
}
}  // namespace

// One control both pauses and resumes, so this component has to stay active while the game is
// paused. That is why the yard gives it an object of its own instead of putting it on a panel that
// gets hidden.
void YardPause::update() {
    if (world().system<ControlRig>().pressed(Control::Pause)) paused_ ? Resume() : Pause();
}

// The early return makes a second call harmless: without it the ads would be requested again. The
// play interface goes away before the pause panel appears, and Resume() undoes the same four
// switches.
void YardPause::Pause() {
    if (paused_) return;
    paused_ = true;
    setActive(navigationHud, false);
    setActive(crosHair, false);
    setActive(gamePlayPanel, false);
    setActive(pausePanel, true);
    if (AdService* ads = AdService::Instance.get()) {
        ads->ShowVideoAd();
        ads->ShowRectBannerAd();
    }
    // A time scale of 0 is also what YardWalker tests to ignore look and movement input while the
    // panel is up.
    world().clock().setTimeScale(0.0f);
}

void YardPause::Resume() {
    if (!paused_) return;
    paused_ = false;
    setActive(pausePanel, false);
    setActive(gamePlayPanel, true);
    setActive(navigationHud, true);
    setActive(crosHair, true);
    world().clock().setTimeScale(1.0f);
    if (AdService* ads = AdService::Instance.get()) ads->HideRectBannerAd();
}

// The clock belongs to the world, not to the scene, so the scale is put back to 1 before leaving;
// otherwise the next scene would be loaded with time stopped. The rectangle banner that Pause()
// showed is taken down for the same reason.
void YardPause::Home() {
    world().clock().setTimeScale(1.0f);
    if (AdService* ads = AdService::Instance.get()) ads->HideRectBannerAd();
    world().loadScene(world().activeSceneIndex() - 1);
}

namespace {

GameObject& canvasObject(World& world, const char* name, int order = 0) {
    GameObject& o = world.createObject(name);
    o.addComponent<RectTransform>();
    o.addComponent<Canvas>().sortingOrder = order;
    return o;
}

// The anchor is a point of the parent, from {0, 0} at the bottom left to {1, 1} at the top right,
// and the position is the offset of the object's centre from it. The menu's shade, 520 wide and
// offset by 260 from the left edge, therefore covers 0 to 520.
GameObject& uiObject(World& world, const char* name, GameObject& parent, Vec2 anchor, Vec2 size,
                     Vec2 position = Vec2(0.0f)) {
    GameObject& o = world.createObject(name, &parent);
    o.addComponent<RectTransform>().setAnchor(anchor, size, position);
    return o;
}

Text& label(World& world, const char* name, GameObject& parent, Vec2 anchor, Vec2 size, Vec2 position,
            const char* text, int fontSize, Color color = colors::white) {
    Text& t = uiObject(world, name, parent, anchor, size, position).addComponent<Text>();
    t.setText(text);
    t.fontSize = fontSize;
    t.color = color;
    return t;
}

void addSun(World& world, const Vec3& angles) {
    GameObject& sun = world.createObject("Sun");
    sun.transform().setEulerAngles(angles);
    Light& light = sun.addComponent<Light>();
    light.type = LightType::Directional;
    light.color = {1.0f, 0.96f, 0.88f, 1.0f};
    world.system<RenderSettings>().sun = &light;
}

// The position is the shape's centre, so callers lift a shape by half its height to stand it on
// the ground: a crate 1.2 high sits at y 0.6. The renderer is returned so that a caller can reach
// the object behind it.
MeshRenderer& solid(World& world, const char* name, PrimitiveShape shape, const Vec3& position,
                    const Vec3& scale, const Color& color) {
    GameObject& o = world.createObject(name);
    o.transform().setPosition(position);
    o.transform().setLocalScale(scale);
    MeshRenderer& r = o.addComponent<MeshRenderer>();
    r.shape = shape;
    r.material.color = color;
    return r;
}

void buildIntro(World& world) {
    RenderSettings& look = world.system<RenderSettings>();
    look.skyTopColor = {0.05f, 0.06f, 0.09f, 1};
    look.skyHorizonColor = {0.16f, 0.14f, 0.12f, 1};
    GameObject& eye = world.createObject("IntroCamera");
    eye.tag = "MainCamera";
    eye.addComponent<Camera>();
    GameObject& canvas = canvasObject(world, "IntroCanvas");
    label(world, "Title", canvas, {0.5f, 0.55f}, {900, 120}, {0, 0}, "KESTROWIND", 96,
          {0.95f, 0.78f, 0.35f, 1});
    label(world, "Tagline", canvas, {0.5f, 0.42f}, {900, 60}, {0, 0}, "commando and sniper", 32,
          {0.8f, 0.8f, 0.8f, 1});
    // No delay is set here, so the component's default decides how long the title stays before the
    // menu loads.
    world.createObject("Intro").addComponent<AdvanceAfter>();
    // The ads live for the whole run, from the first scene on.
    addLocalAdService(world);
}

/// A plain panel plate on a canvas, hidden until opened.
GameObject& panelPlate(World& world, const char* name, GameObject& parent, Vec2 size, Vec2 position) {
    GameObject& panel = uiObject(world, name, parent, {0.5f, 0.5f}, size, position);
    Image& plate = panel.addComponent<Image>();
    plate.color = {0.07f, 0.08f, 0.11f, 0.94f};
    plate.cornerRadius = 20.0f;
    // Children can still be added while the panel is hidden. Its close button then doesn't count
    // as active in the hierarchy, which is how MenuBack tells a closed panel from an open one.
    panel.setActive(false);
    return panel;
}

Image& iconImage(World& world, const char* name, GameObject& parent, const char* icon, Vec2 anchor,
                 float size, Vec2 position, Color color) {
    Image& image = uiObject(world, name, parent, anchor, Vec2{size}, position).addComponent<Image>();
    image.sprite = icon;
    image.color = color;
    // Icons lie on top of plates and buttons; as raycast targets they would catch the pointer in
    // place of what is underneath.
    image.raycastTarget = false;
    return image;
}

/// A forward or back click on the scene's sound controller.
void click(bool forward) {
    if (SoundManger* sound = SoundManger::live()) sound->OnButtonClickSound(forward);
}

/// Stand-in gun selection: one gun owned, two locked with their prices. Opening it shows the banner.
GameObject& buildGunSelection(World& world, GameObject& parent) {
    GameObject& panel = panelPlate(world, "GunSelectionPanel", parent, {560, 330}, {200, -10});
    label(world, "GunsTitle", panel, {0.5f, 1.0f}, {400, 50}, {0, -38}, "GUNS", 36);
    struct Slot {
        const char* name;
        const char* price;
        int stars;
    };
    // A null price marks a gun as owned and selects the check mark and stars. With a price the
    // slot shows the lock and the price, and its star count isn't read.
    const Slot slots[] = {{"M4", nullptr, 3}, {"SNIPER", "500$", 0}, {"SHOTGUN", "800$", 0}};
    for (int i = 0; i < 3; ++i) {
        // The slot centres fall at -170, 0 and 170, which leaves 20 units between slots 150 wide.
        GameObject& slot =
            uiObject(world, "GunSlot", panel, {0.5f, 0.5f}, {150, 200}, {-170.0f + 170.0f * float(i), -25});
        Image& plate = slot.addComponent<Image>();
        plate.color = {0.16f, 0.18f, 0.22f, 1};
        plate.cornerRadius = 14.0f;
        label(world, "GunName", slot, {0.5f, 1.0f}, {140, 36}, {0, -26}, slots[i].name, 24);
        if (slots[i].price) {
            iconImage(world, "GunLock", slot, "lock", {0.5f, 0.5f}, 64, {0, 4}, {0.85f, 0.85f, 0.88f, 1});
            label(world, "GunPrice", slot, {0.5f, 0.0f}, {140, 36}, {0, 28}, slots[i].price, 24,
                  {0.95f, 0.78f, 0.35f, 1});
        } else {
            iconImage(world, "GunOwned", slot, "check", {0.5f, 0.5f}, 56, {0, 8}, {0.4f, 0.9f, 0.45f, 1});
            for (int k = 0; k < slots[i].stars; ++k)
                iconImage(world, "GunStar", slot, "star", {0.5f, 0.0f}, 30, {-34.0f + 34.0f * float(k), 30},
                          {1.0f, 0.8f, 0.2f, 1});
        }
    }
    Button& close =
        iconButton(world, panel, "GunsCloseButton", "close", {1, 1}, 48, {-34, -34}, {0.75f, 0.2f, 0.18f, 1});
    // The panel variable is itself a reference, so the capture refers to the world's object and
    // stays valid after this function returns. Hiding the banner here matches the menu's guns
    // button, which shows it on opening.
    close.onClick.addListener([&panel] {
        panel.setActive(false);
        click(false);
        if (AdService* ads = AdService::Instance.get()) ads->HideBannerAd();
    });
    return panel;
}

/// The settings panel: the sound, music and vibration switches of the sound controller, each an icon
/// that shows struck through while off. Its ads are the settings panel's: an interstitial, and the
/// rectangle banner while it is open.
GameObject& buildSettings(World& world, GameObject& parent, SoundManger& sound) {
    GameObject& panel = panelPlate(world, "SettingsPanel", parent, {480, 260}, {200, 40});
    label(world, "SettingsTitle", panel, {0.5f, 1.0f}, {400, 50}, {0, -38}, "SETTINGS", 36);
    // The two image members are references to the controller's own fields, so assigning through a
    // const entry of the table still fills in the controller. The last two members are pointers to
    // the methods that turn the setting on and off.
    struct Switch {
        const char* name;
        const char* icon;
        Ref<GameObject>& onImage;
        Ref<GameObject>& offImage;
        std::string_view key;
        void (SoundManger::*on)();
        void (SoundManger::*off)();
    };
    const Switch switches[] = {
        {"SoundButton", "speaker", sound.soundOn_img, sound.soundOff_img, keys::kSound, &SoundManger::SoundOn,
         &SoundManger::SoundOff},
        {"MusicButton", "music", sound.musicOn_img, sound.musicOff_img, keys::kMusic, &SoundManger::MusicOn,
         &SoundManger::MusicOff},
        {"VibrationButton", "vibration", sound.vibrationOn_img, sound.vibrationOff_img, keys::kVibration,
         &SoundManger::VibrationOn, &SoundManger::VibrationOff},
    };
    // The controller turns the sound and music images over when it starts. The vibration images it
    // leaves as the scene holds them, so they start out showing what is stored: on (shots vibrate)
    // unless the player switched it off.
    const bool vibrationOn = world.settings().getInt(keys::kVibration, 1) != 0;
    for (int i = 0; i < 3; ++i) {
        const Switch& sw = switches[i];
        Button& b = iconButton(world, panel, sw.name, sw.icon, {0.5f, 0.5f}, 84,
                               {-130.0f + 130.0f * float(i), -30}, {0.2f, 0.45f, 0.75f, 1});
        // The icon made by iconButton is taken as the button's first child. It is fetched before
        // the struck-through icon is added, so the two can't be confused.
        GameObject& on = b.gameObject().transform().child(0)->gameObject();
        GameObject& off = world.createObject(std::string(sw.name) + "OffIcon", &b.gameObject());
        off.addComponent<RectTransform>().stretch(84 * 0.22f);
        Image& struck = off.addComponent<Image>();
        struck.sprite = std::string(sw.icon) + "_off";
        struck.raycastTarget = false;
        // Sound and music start out shown as on, and just the vibration switch looks at its stored
        // value. With vibration stored as 0, its plain icon is hidden and the struck-through one
        // shown.
        const bool shownOn = sw.key != keys::kVibration || vibrationOn;
        on.setActive(shownOn);
        off.setActive(!shownOn);
        // Hands both icons to the controller, whose on and off methods the listener below calls.
        // Exactly one of the two is active at this point.
        sw.onImage = &on;
        sw.offImage = &off;
        // The entry's values are copied into the listener because the switch table is a local
        // array that is gone once this function returns. The stored setting is read on each click,
        // so the choice between on and off doesn't depend on which icon is visible.
        b.onClick.addListener([s = &sound, key = sw.key, turnOn = sw.on, turnOff = sw.off] {
            // Every switch counts as on until it has been turned off.
            (s->*(s->prefs().getInt(key, 1) != 0 ? turnOff : turnOn))();
            // The click is asked for after the setting has changed, so it comes under the new
            // state of the sound switch.
            click(true);
        });
    }
    Button& close = iconButton(world, panel, "SettingsCloseButton", "close", {1, 1}, 48, {-34, -34},
                               {0.75f, 0.2f, 0.18f, 1});
    close.onClick.addListener([&panel] {
        panel.setActive(false);
        click(false);
        if (AdService* ads = AdService::Instance.get()) ads->HideRectBannerAd();
    });
    return panel;
}

// The start cue itself runs 0.4 seconds, which leaves 0.05 seconds to spare before the scene
// changes.
constexpr float kStartCueSeconds = 0.45f;  ///< from the play button to the level: the start cue's length
constexpr int32_t kVideoCoins = 200;       ///< what a coin video watched to the end pays

/// The menu's coin video pays into the coin balance.
void earnCoins() {
    // Holds no reference to the menu: the coin manager is looked up when the reward is paid, so
    // this function stays valid after the scene that registered it is gone. With no manager
    // present, nothing is paid.
    if (CashManager* cash = CashManager::Instance.get()) cash->CashDebit(kVideoCoins);
}

// The build order matters in places. The sound controller has to exist before the settings panel,
// which fills in its image fields, and both panels must exist before MenuBack and the buttons that
// open them are wired up.
void buildMenu(World& world) {
    RenderSettings& look = world.system<RenderSettings>();
    look.skyTopColor = {0.10f, 0.20f, 0.38f, 1};
    look.skyHorizonColor = {0.55f, 0.45f, 0.38f, 1};
    addSun(world, {35, 25, 0});
    GameObject& eye = world.createObject("MenuCamera");
    eye.tag = "MainCamera";
    eye.transform().setPosition({0, 1.6f, -6});
    eye.addComponent<Camera>().fieldOfView = 50.0f;
    // Something to look at behind the menu: a crate stack on a pad.
    solid(world, "Pad", PrimitiveShape::Cylinder, {0, -0.1f, 0}, {6, 0.1f, 6}, {0.35f, 0.36f, 0.32f, 1});
    solid(world, "CrateA", PrimitiveShape::Box, {-0.8f, 0.5f, 0}, {1, 1, 1}, {0.55f, 0.42f, 0.25f, 1});
    solid(world, "CrateB", PrimitiveShape::Box, {0.4f, 0.5f, 0.3f}, {1, 1, 1}, {0.5f, 0.38f, 0.22f, 1});
    solid(world, "CrateC", PrimitiveShape::Box, {-0.2f, 1.5f, 0.1f}, {1, 1, 1}, {0.6f, 0.46f, 0.28f, 1});

    GameObject& canvas = canvasObject(world, "MenuCanvas");
    GameObject& panel = uiObject(world, "MainPanel", canvas, {0.5f, 0.5f}, {1280, 720});
    // Over the whole screen whatever its shape, so what hangs from its corners stays on screen.
    panel.getComponent<RectTransform>()->stretch();
    Image& shade = uiObject(world, "Shade", panel, {0.0f, 0.5f}, {520, 720}, {260, 0}).addComponent<Image>();
    shade.color = {0.04f, 0.05f, 0.07f, 0.72f};
    shade.raycastTarget = false;
    {
        // Down the whole left edge, however tall the screen.
        RectTransform& rt = *shade.gameObject().getComponent<RectTransform>();
        // Anchors running from 0 to 1 vertically with a height delta of 0 give the shade its
        // parent's full height. The width stays 520, and the horizontal offset of 260 set above
        // still applies.
        rt.anchorMin = {0.0f, 0.0f};
        rt.anchorMax = {0.0f, 1.0f};
        rt.sizeDelta = {520.0f, 0.0f};
    }
    label(world, "MenuTitle", panel, {0.0f, 1.0f}, {480, 90}, {260, -90}, "KESTROWIND", 64,
          {0.95f, 0.78f, 0.35f, 1});
    SoundManger& sound = buildSoundController(world, scene_sounds::menuTheme());

    // The coin balance, kept current by the menu controller whenever the coins change.
    MainMenu& menu = world.createObject("MainMenu").addComponent<MainMenu>();
    world.createObject("CashManager").addComponent<CashManager>();
    iconImage(world, "CoinsIcon", panel, "coin", {1.0f, 1.0f}, 40, {-230, -40}, {1.0f, 0.8f, 0.25f, 1});
    Text& coins = label(world, "Coins", panel, {1.0f, 1.0f}, {180, 50}, {-110, -40}, "0", 30);
    coins.alignment = Text::Alignment::MiddleLeft;
    // Shows the stored balance from the first frame on, with 0 for a player who has none saved,
    // without waiting for the menu controller to refresh it.
    coins.setNumber(world.settings().getInt(keys::kCash, 0));
    menu.coins_txt.emplace_back(&coins);
    GameObject& box = uiObject(world, "MessageBox", panel, {0.5f, 0.0f}, {560, 64}, {0, 70});
    Image& boxPlate = box.addComponent<Image>();
    boxPlate.color = {0.07f, 0.08f, 0.11f, 0.94f};
    boxPlate.cornerRadius = 14.0f;
    boxPlate.raycastTarget = false;
    menu.messegeText = &label(world, "MessageText", box, {0.5f, 0.5f}, {540, 56}, {0, 0}, "", 26);
    menu.MessgeBox = &box;
    // The text is a child of the box, so hiding the box hides both until a message is shown.
    box.setActive(false);
    if (AdService* ads = AdService::Instance.get()) ads->HideRectBannerAd();
    // The coin video is the menu's reward; the game's dispatch hands each watched video to its reward.
    if (!RewardTargets::earnedCoins) RewardTargets::earnedCoins = &earnCoins;
    // The reward target is filled in before this call, and just when it is still empty, so
    // building the menu again keeps a target that is already registered.
    installRewardDispatch();

    GameObject& play = uiObject(world, "PlayButton", panel, {0.0f, 0.5f}, {360, 84}, {260, 30});
    Image& plate = play.addComponent<Image>();
    plate.color = {0.86f, 0.46f, 0.12f, 1};
    plate.cornerRadius = 18.0f;
    Button& button = play.addComponent<Button>();
    button.targetGraphic = &plate;
    // The button is captured by reference so the listener can disable it. Once disabled it can't
    // be pressed again during the start cue, which would create a second object that also loads a
    // level.
    button.onClick.addListener([&world, &button] {
        click(true);
        if (SoundManger* s = SoundManger::live()) s->PlayLetsGoSound();
        if (AdService* ads = AdService::Instance.get()) {
            ads->HideRectBannerAd();
            ads->HideBannerAd();
        }
        // The level follows once the start cue has sounded: leaving the scene at once would cut it off.
        button.interactable = false;
        // The wait sits on an object of its own, and the delay is set before start() reads it.
        world.createObject("StartLevel").addComponent<AdvanceAfter>().delay = kStartCueSeconds;
    });
    label(world, "PlayLabel", play, {0.5f, 0.5f}, {360, 84}, {0, 0}, "PLAY", 40);

    GameObject& quit = uiObject(world, "QuitButton", panel, {0.0f, 0.5f}, {360, 70}, {260, -80});
    Image& quitPlate = quit.addComponent<Image>();
    quitPlate.color = {0.25f, 0.27f, 0.30f, 1};
    quitPlate.cornerRadius = 14.0f;
    Button& quitButton = quit.addComponent<Button>();
    quitButton.targetGraphic = &quitPlate;
    quitButton.onClick.addListener([&world] {
        click(true);
        world.quit();
    });
    label(world, "QuitLabel", quit, {0.5f, 0.5f}, {360, 70}, {0, 0}, "QUIT", 32);

    // Kept as pointers so the listeners below can copy them; capturing these local variables by
    // reference would leave the listeners dangling once the menu is built.
    GameObject* gunPanel = &buildGunSelection(world, panel);
    GameObject* settingsPanel = &buildSettings(world, panel, sound);
    // The close buttons are found by name, and the result is used without a null check, so the
    // names in this list must match the ones given in buildGunSelection and buildSettings. Since
    // the two opening buttons refuse to open a second panel, the order of the list makes no
    // difference here.
    MenuBack& back = world.createObject("MenuBack").addComponent<MenuBack>();
    for (const auto& [open, close] :
         {std::pair{gunPanel, "GunsCloseButton"}, {settingsPanel, "SettingsCloseButton"}})
        back.closeButtons.emplace_back(open->transform().find(close)->gameObject().getComponent<Button>());
    GameObject& guns = uiObject(world, "GunsButton", panel, {0.0f, 0.5f}, {360, 70}, {260, -170});
    Image& gunsPlate = guns.addComponent<Image>();
    gunsPlate.color = {0.25f, 0.27f, 0.30f, 1};
    gunsPlate.cornerRadius = 14.0f;
    Button& gunsButton = guns.addComponent<Button>();
    gunsButton.targetGraphic = &gunsPlate;
    gunsButton.onClick.addListener([gunPanel, settingsPanel] {
        if (settingsPanel->activeSelf() || gunPanel->activeSelf()) return;  // one panel at a time
        gunPanel->setActive(true);
        click(true);
        if (AdService* ads = AdService::Instance.get()) ads->ShowBannerAd();
    });
    label(world, "GunsLabel", guns, {0.5f, 0.5f}, {360, 70}, {0, 0}, "GUNS", 32);

    Button& settings =
        iconButton(world, panel, "SettingsButton", "gear", {1, 1}, 64, {-52, -110}, {0.25f, 0.27f, 0.30f, 1});
    // Opening swaps the ads over: the plain banner goes, then the interstitial and the rectangle
    // banner are requested. The panel's close button takes the rectangle banner down again.
    settings.onClick.addListener([gunPanel, settingsPanel] {
        if (settingsPanel->activeSelf() || gunPanel->activeSelf()) return;
        settingsPanel->setActive(true);
        click(true);
        if (AdService* ads = AdService::Instance.get()) {
            ads->HideBannerAd();
            ads->ShowInterstitialAd2();
            ads->ShowRectBannerAd();
        }
    });
    Button& video = iconButton(world, panel, "FreeCoinsButton", "coin", {1, 1}, 64, {-132, -110},
                               {0.25f, 0.27f, 0.30f, 1}, {1.0f, 0.78f, 0.22f, 1});
    video.onClick.addListener([] {
        click(true);
        if (AdService* ads = AdService::Instance.get()) {
            // Set before the video is requested, so the value is already in place when the video
            // starts.
            ads->Option = 1;
            ads->ShowRewardedVideo();
        }
    });
    // The label is built from the same constant that earnCoins() pays out, so the amount shown and
    // the amount paid can't drift apart.
    label(world, "FreeCoinsLabel", video.gameObject(), {0.5f, 0.0f}, {90, 24}, {0, -16},
          ("+" + std::to_string(kVideoCoins)).c_str(), 18, {1.0f, 0.85f, 0.4f, 1});
}

// Scenery comes first because the navigation markers later find the tower and the tank by name.
// The enemies are collected in a list and get their sentry component near the end, once the player
// and the health bar they refer to exist.
void buildYard(World& world) {
    // Started on its own (--scene), the yard brings the ad service the intro would have started.
    addLocalAdService(world);
    RenderSettings& look = world.system<RenderSettings>();
    look.fog = true;
    look.fogStart = 25.0f;
    look.fogEnd = 120.0f;
    addSun(world, {50, -35, 0});

    solid(world, "Ground", PrimitiveShape::Plane, {0, 0, 0}, {80, 1, 80}, {0.42f, 0.47f, 0.30f, 1});
    const Color wall{0.62f, 0.58f, 0.50f, 1};
    solid(world, "WallNorth", PrimitiveShape::Box, {0, 1.5f, 20}, {40, 3, 0.6f}, wall);
    solid(world, "WallSouth", PrimitiveShape::Box, {0, 1.5f, -20}, {40, 3, 0.6f}, wall);
    solid(world, "WallEast", PrimitiveShape::Box, {20, 1.5f, 0}, {0.6f, 3, 40}, wall);
    solid(world, "WallWest", PrimitiveShape::Box, {-20, 1.5f, 0}, {0.6f, 3, 40}, wall);
    // Places the crates 5 units apart from x -12 to 13, alternating between z 6 and z 9 so they
    // form a zigzag instead of a straight row.
    for (int i = 0; i < 6; ++i) {
        const float x = -12.0f + 5.0f * float(i);
        solid(world, "Crate", PrimitiveShape::Box, {x, 0.6f, 6.0f + float(i % 2) * 3}, {1.2f, 1.2f, 1.2f},
              {0.55f, 0.42f, 0.24f, 1});
    }
    solid(world, "Tower", PrimitiveShape::Cylinder, {10, 3, 14}, {2, 3, 2}, {0.5f, 0.5f, 0.55f, 1});
    solid(world, "Tank", PrimitiveShape::Sphere, {-10, 1.5f, 12}, {3, 3, 3}, {0.35f, 0.45f, 0.55f, 1});
    // Three stand-in enemies: red capsules on the characters' layer, so the minimap shows them.
    std::vector<GameObject*> enemies;
    for (int i = 0; i < 3; ++i) {
        GameObject& enemy =
            solid(world, "Enemy", PrimitiveShape::Capsule, {-6.0f + 6.0f * float(i), 1.0f, 15},
                  {0.8f, 1, 0.8f}, {0.75f, 0.18f, 0.15f, 1})
                .gameObject();
        enemy.setLayer(13);
        enemies.push_back(&enemy);
    }

    // A fire barrel with smoke and a warm light.
    solid(world, "Barrel", PrimitiveShape::Cylinder, {4, 0.5f, 3}, {0.7f, 0.5f, 0.7f},
          {0.3f, 0.3f, 0.32f, 1});
    GameObject& smoke = world.createObject("Smoke");
    smoke.transform().setPosition({4, 1.1f, 3});
    // The turn of -90 degrees about x points the emitter's forward axis straight up, so the smoke
    // rises.
    smoke.transform().setEulerAngles({-90, 0, 0});
    ParticleEmitter& puff = smoke.addComponent<ParticleEmitter>();
    // At 14 particles a second, each living 3 seconds, about 42 are alive once the plume has built
    // up. They grow from 0.35 to 1.4 and fade to zero alpha, so they don't vanish abruptly.
    puff.emissionRate = 14.0f;
    puff.startLifetime = 3.0f;
    puff.startSpeed = 0.8f;
    puff.startSize = 0.35f;
    puff.endSize = 1.4f;
    puff.spreadAngle = 15.0f;
    puff.startColor = {0.4f, 0.4f, 0.4f, 0.7f};
    puff.endColor = {0.6f, 0.6f, 0.6f, 0.0f};
    puff.playOnAwake = true;
    Light& glow = smoke.addComponent<Light>();
    glow.color = {1.0f, 0.6f, 0.25f, 1};
    glow.intensity = 2.0f;
    glow.range = 6.0f;

    // A laser line across the yard, so lines show.
    LineRenderer& laser = world.createObject("Laser").addComponent<LineRenderer>();
    laser.setSegment({-15, 1.2f, 18}, {15, 1.2f, 18});
    laser.startColor = laser.endColor = {1.0f, 0.2f, 0.1f, 0.9f};

    // The walker moves and turns this one object. The body and the weapon camera are its children,
    // so they follow without code of their own.
    GameObject& player = world.createObject("Player");
    player.tag = "MainCamera";
    player.transform().setPosition({0, 1.7f, -10});
    Camera& eye = player.addComponent<Camera>();
    eye.fieldOfView = 65.0f;
    player.addComponent<YardWalker>();
    // The body that enemy shots strike keeps their damage records.
    GameObject& body = world.createObject("PlayerBody", &player);
    body.setLayer(11);
    // The receiver sits on the child, which is why YardSentry::hit() searches the player's
    // children as well as the player.
    body.addComponent<DamageIndicatorReceiver>();
    // The gun in view: drawn by a second camera over the world, on its own layer.
    constexpr int kWeaponLayer = 9;
    // Clears bit 9 of the main camera's mask, and the second camera's mask holds nothing but that
    // bit, so the gun is drawn once and by the second camera alone.
    eye.cullingMask &= ~(1u << kWeaponLayer);
    GameObject& weaponEye = world.createObject("WeaponCamera", &player);
    Camera& overlay = weaponEye.addComponent<Camera>();
    // The higher depth makes this camera draw after the main one. Clearing just the depth keeps
    // the picture of the world while letting the gun cover it, even where a wall is nearer than
    // the gun.
    overlay.depth = 1.0f;
    overlay.clearFlags = CameraClear::DepthOnly;
    overlay.cullingMask = 1u << kWeaponLayer;
    overlay.fieldOfView = 55.0f;
    overlay.nearClip = 0.02f;
    GameObject& gun = world.createObject("Gun", &weaponEye);
    gun.setLayer(kWeaponLayer);
    gun.transform().setLocalPosition({0.16f, -0.15f, 0.5f});
    gun.transform().setLocalScale({0.6f, 0.6f, 0.6f});
    // Joins four coloured primitives into a single mesh, so the gun needs one renderer. The
    // cylinder is turned 90 degrees about x to lie along the gun's length as its barrel.
    auto rifle = std::make_shared<Mesh>();
    rifle->add(PrimitiveShape::Box, {0, 0, 0}, {0.07f, 0.1f, 0.45f}, {0.18f, 0.18f, 0.2f, 1})
        .add(PrimitiveShape::Cylinder, {0, 0.02f, 0.35f}, {0.03f, 0.15f, 0.03f}, {0.1f, 0.1f, 0.1f, 1},
             euler(90, 0, 0))
        .add(PrimitiveShape::Box, {0, -0.1f, 0.05f}, {0.05f, 0.14f, 0.06f}, {0.3f, 0.22f, 0.14f, 1})
        .add(PrimitiveShape::Box, {0, 0.08f, -0.05f}, {0.03f, 0.04f, 0.12f}, {0.1f, 0.1f, 0.1f, 1});
    gun.addComponent<MeshRenderer>().mesh = rifle;

    // The HUD: crosshair, kill counter, level number, and the live control panel.
    GameObject& canvas = canvasObject(world, "GameplayCanvas");
    GameObject& panel = uiObject(world, "GamePlayPanel", canvas, {0.5f, 0.5f}, {1280, 720});
    panel.addComponent<ControlsPanel>();
    GameObject& cross = uiObject(world, "crosHair", canvas, {0.5f, 0.5f}, {6, 6});
    Image& dot = cross.addComponent<Image>();
    dot.cornerRadius = 3.0f;
    dot.raycastTarget = false;
    for (int i = 0; i < 4; ++i) {
        // The arms go right, left, up and down. Their centres are 16 units out and each is 14
        // long, so an arm starts 9 units from the middle and leaves a gap round the dot, which has
        // a radius of 3.
        const Vec2 dir = i == 0 ? Vec2(1, 0) : i == 1 ? Vec2(-1, 0) : i == 2 ? Vec2(0, 1) : Vec2(0, -1);
        Image& arm = uiObject(world, "crossArm", cross, {0.5f, 0.5f}, dir.x != 0 ? Vec2(14, 3) : Vec2(3, 14),
                              dir * 16.0f)
                         .addComponent<Image>();
        arm.raycastTarget = false;
    }
    label(world, "enemyKilled", canvas, {0.5f, 1.0f}, {300, 50}, {0, -40}, "0/3", 36);
    label(world, "levelNumberText", canvas, {0.0f, 1.0f}, {200, 40}, {110, -36}, "Level 1", 28);
    Image& bar =
        uiObject(world, "health_bar", canvas, {0.0f, 1.0f}, {220, 16}, {130, -76}).addComponent<Image>();
    bar.color = {0.2f, 0.8f, 0.3f, 1};
    // The filled type is what makes the fill amount visible; the sentries' hits shorten the bar
    // from the 0.8 set here.
    bar.type = Image::Type::Filled;
    bar.setFillAmount(0.8f);
    bar.cornerRadius = 4.0f;
    bar.raycastTarget = false;

    // The navigation HUD in the top-right corner, with the tower, the tank and a far-off pick-up point
    // to head for; and the damage-direction markers round the crosshair.
    MinimapCompass& nav = buildNavigationHud(world, canvas, &player);
    // The result of the lookup is dereferenced directly, so the tower and the tank must already
    // exist under exactly these names.
    nav.addObjective(*world.find("Tower"));
    nav.addObjective(*world.find("Tank"));
    GameObject& extraction = world.createObject("Extraction");
    extraction.transform().setPosition({70, 0, -60});
    nav.addObjective(extraction);
    buildDamageIndicator(world, canvas, &player);
    for (size_t i = 0; i < enemies.size(); ++i) {
        YardSentry& sentry = enemies[i]->addComponent<YardSentry>();
        sentry.target = &player;
        sentry.healthBar = &bar;
        // The first shots come 1.0, 1.4 and 1.8 seconds in, so the three sentries don't fire
        // together and their damage markers appear one after another.
        sentry.firstShot = 1.0f + 0.4f * float(i);
    }

    // The pause panel, with resume and home.
    GameObject& pausePanel = uiObject(world, "PausePanel", canvas, {0.5f, 0.5f}, {420, 240});
    Image& pausePlate = pausePanel.addComponent<Image>();
    pausePlate.color = {0.07f, 0.08f, 0.11f, 0.94f};
    pausePlate.cornerRadius = 20.0f;
    label(world, "PausedTitle", pausePanel, {0.5f, 1.0f}, {380, 50}, {0, -40}, "PAUSED", 36);
    YardPause& pause = world.createObject("YardPause").addComponent<YardPause>();
    pause.pausePanel = &pausePanel;
    pause.gamePlayPanel = &panel;
    pause.navigationHud = &nav.gameObject();
    pause.crosHair = &cross;
    // The listeners call the same Resume() and Home() methods of the pause component, so the panel
    // keeps no state of its own.
    iconButton(world, pausePanel, "ResumeButton", "play", {0.5f, 0.5f}, 88, {-70, -30}, {0.2f, 0.6f, 0.3f, 1})
        .onClick.addListener([&pause] { pause.Resume(); });
    iconButton(world, pausePanel, "HomeButton", "home", {0.5f, 0.5f}, 88, {70, -30}, {0.2f, 0.45f, 0.75f, 1})
        .onClick.addListener([&pause] { pause.Home(); });
    pausePanel.setActive(false);
}

}  // namespace

// The position in this list is the scene index: the intro is 0, the menu 1 and the compound 2. The
// intro's step of one up therefore reaches the menu, and the play button's step reaches the
// compound, so inserting or moving an entry changes where those lead.
std::vector<SceneDefinition> gameScenes() {
    return {
        {"Intro", buildIntro},
        {"MainMenu", buildMenu},
        // The first playable level sits right after the menu, which starts it and which its home
        // button goes back to.
        {"Compound", buildCompoundLevel},
        // The stand-in yard stays reachable with --scene for looking at the HUD on its own.
        {"Yard", buildYard},
    };
}

}  // namespace kw
