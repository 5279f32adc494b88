#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mission/level_data.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/routine.h"

namespace kw {

class AudioSource;
class HeldWeapon;
class PlayerStatus;
class Slider;
class Text;
class Toggle;
class WeaponInventory;

/// What the kill target needs of a level's enemy spawner: its quota and a way to start it. The spawner
/// derives from this and registers itself in `registered`, which counts only while the spawner exists.
class KillTargetSpawner : public Component {
  public:
    static inline Ref<KillTargetSpawner> registered;

    /// Enemies the spawner adds to the level in all (0 or less: it spawns none).
    virtual int32_t spawnQuota() const = 0;
    /// Starts one chain of spawning.
    virtual void startSpawning() = 0;
};

/// The controller of one mission: which level of which mode is played, where the player starts, the
/// kill target and its counter, the level-complete and level-failed sequences, the result panels, and
/// the pause, resume, restart, home and next-level buttons. Every gameplay scene holds exactly one.
class GameManger : public Component {
  public:
    enum class GameMode : int32_t { Classic = 0, Sniper = 1 };

    /// The controller of the loaded gameplay scene; replaced only once the registered one is gone.
    static inline Ref<GameManger> instance;
    // The counters of the level being played. They outlive the scene until the next controller's set-up.
    static inline int32_t Enemy_killed = 0;          ///< enemies killed
    static inline int32_t headShot = 0;              ///< head shots counted
    static inline int32_t TotalEnemyTobeKilled = 0;  ///< the kill target, built up as enemies appear

    // ---- the level ----
    int32_t levelNum = 0;      ///< zero-based index of the level being played
    bool istestLevel = false;  ///< the scene's own `levelNum` is stored as the current level first
    GameMode gameMode = GameMode::Classic;
    std::vector<Ref<GameObject>> levels;  ///< one root per level; only the current one survives the start
    std::vector<LevelProperties> level_properties;        ///< Classic levels
    std::vector<LevelProperties> levelPropertiesSniper;   ///< Sniper levels
    Required<GameObject> Mainplayer{this, "Mainplayer"};  ///< the player rig; off until play begins
    int32_t currentWeapon = 0;                            ///< inventory slot handed over at gameplay start
    bool lastKill = false;  ///< while set, kit NPCs do not die: they stay standing, uncounted

    // ---- interface ----
    Ref<GameObject> GameplayCanvas;
    Required<GameObject> GamePlayPanel{this, "GamePlayPanel"};
    Required<GameObject> crosHair{this, "crosHair"};
    Required<GameObject> hitmarker{this, "hitmarker"};
    Ref<GameObject> navigationHud;  ///< minimap and compass; optional
    Required<GameObject> PausePanel{this, "PausePanel"};
    Required<GameObject> levelCompletePanel{this, "levelCompletePanel"};
    Required<GameObject> LevelFailedPanel{this, "LevelFailedPanel"};
    Required<GameObject> missioncompleteTextObj{this, "missioncompleteTextObj"};
    Required<GameObject> missionFailTextObj{this, "missionFailTextObj"};
    Ref<GameObject> missionObjectivePanel;  ///< shows the next level's objectives
    Required<GameObject> LoadingPanel{this, "LoadingPanel"};
    Required<Slider> loading_slider{this, "loading_slider"};  ///< loading progress, 0..1
    Ref<GameObject> DeathCamViewObj;                          ///< where the death camera looks from
    Ref<GameObject> DeathCam;
    Required<Text> levelNumberText{this, "levelNumberText"};  ///< the level number, counted from 1
    Required<Text> missionTarget{this, "missionTarget"};      ///< the level's target sentence
    Required<Text> enemyKilled{this, "enemyKilled"};          ///< kills "/" target, e.g. 2/3
    Ref<Text> Ammo;          ///< the ammunition counter; the weapons write it
    Ref<Toggle> autoShoot;   ///< the in-level auto-shoot switch
    Ref<Slider> health_bar;  ///< the player's health

    /// True until the level-complete sequence starts: completion fires once per level.
    bool isLevelComplete = true;

    // ---- results and rewards ----
    int32_t totalCoins = 0;        ///< reward of the level just ended
    int32_t oneKillPrice = 0;      ///< coins per kill
    int32_t oneheadshotPrice = 0;  ///< coins per head shot
    Required<Text> enmeis_kill_txt{this, "enmeis_kill_txt"};
    Required<Text> enmeis_kill_coins_txt{this, "enmeis_kill_coins_txt"};
    Required<Text> headshot_txt{this, "headshot_txt"};
    Required<Text> headshot_cions_txt{this, "headshot_cions_txt"};
    Required<Text> total_coins_txt{this, "total_coins_txt"};
    Required<Text> F_enmeis_kill_txt{this, "F_enmeis_kill_txt"};
    Required<Text> F_enmeis_kill_coins_txt{this, "F_enmeis_kill_coins_txt"};
    Required<Text> F_headshot_txt{this, "F_headshot_txt"};
    Required<Text> F_headshot_cions_txt{this, "F_headshot_cions_txt"};
    Required<Text> F_total_coins_txt{this, "F_total_coins_txt"};

    // ---- landing cut scene ----
    std::vector<Ref<GameObject>> cutSceneSetup;
    Ref<GameObject> skipLanding_btn;

    // ---- instruction panel ----
    Required<GameObject> instructionPanel{this, "instructionPanel"};
    Required<Text> showmessesge{this, "showmessesge"};  ///< the instruction text
    Ref<AudioSource> audioSource;                       ///< the instruction's voice

    // ---- pick-ups ----
    Ref<GameObject> PickupPanel;
    Ref<Slider> pickUpsSlider;
    Ref<Text> PickUPmessage;
    bool isPickup = false;
    Ref<GameObject> pickupButton;  ///< shown while the player stands in a weapon lying in the level

    /// Set-up at creation: the level, the counters, the registration, the player's start point.
    void awake() override;
    /// Normal time, the current level's objects, the level number, the start event.
    void start() override;

    /// Resets the counters and applies the level's settings.
    void LevelSettings();
    /// The level-complete test; the caller has already counted the kill.
    void CheckForLevelComplete();
    void CallLevlecomplete();
    void LevelComplete();
    void LevelFailed();
    /// Shows or hides the play controls and hands the equipped weapon's slot to the inventory.
    void FirstLevelStartSetting(bool state);

    void Pause();
    void Resume();
    void Restart();
    void Home();
    void NextLevel();
    void Revive();
    void AutoShoot();
    /// Loads build index `a`, driving `loading_slider`.
    Routine loadNormalScene(int32_t a);

    // Results and rewards.
    void ActiveatelevelCompletePanel();
    void ActivateLevelFailPanelAndStats();
    /// Counts `text` up to `target` over `duration` seconds of game time, then freezes the level.
    Routine CountTo(int32_t target, Ref<Text> text, float duration);
    void WathcVideoToDoubleTheRewared();
    void DoubleReward();
    void Skip_level();
    void skip();
    void RandomGunReward();

    // Instruction panel.
    void Player_instructions(int32_t level);
    void hidePlayer_InstructiondPanel();
    /// The objectives panel's opener (bound; `NextLevel` opens the panel through it too): shows
    /// `missionObjectivePanel` with the objectives of the stored current level. A panel shown for the
    /// first time fills itself as it starts; one shown before is filled again here, so it never shows
    /// the objectives of the level it was last opened for.
    void ShowNextLevelObjective();

    // Landing cut scene and gameplay start (gameplay_start.cpp).
    /// The skip button: ends the landing at once and hands over the equipped weapon.
    void SkipLanding();
    /// Shows the cut-scene object `i` of `cutSceneSetup`, whose animation then plays.
    void Play_CutScene(int32_t i);
    /// Hands the starting weapon to the player: owned, and brought up by the select-weapon routine.
    void StartCourtineMethod();
    /// Shows the in-level interface: the canvas, the control panel, the aiming cross and the hit marker.
    void showGameplayInterface();
    /// Shows or hides the cut-scene object at `index`; an index the scene has no object for is skipped
    /// (not every level has every cut-scene piece).
    void setCutSceneObjectActive(size_t index, bool active);
    /// The weapon in inventory slot `slot`; a slot without one is reported once and gives nullptr.
    HeldWeapon* weaponInSlot(int32_t slot) const;
    /// Starts the inventory's select-weapon routine for `slot` on this controller, so that it runs while
    /// the player is still switched off behind the instruction panel. A hand-over under way is replaced.
    void selectStartingWeapon(int32_t slot);

    /// `stored` when the scene can play that level of its mode; otherwise 0, reported once.
    int32_t playableLevel(int32_t stored) const;
    /// The level record of the scene's mode at `levelNum`.
    const LevelProperties& currentLevelProperties() const;
    /// The Classic record at `level` (instructions and weapon limits use the Classic list in every mode).
    const LevelProperties& classicLevelProperties(int32_t level) const;
    /// The player's kit components; a player without them is a configuration error.
    PlayerStatus& playerStatus() const;
    WeaponInventory& inventory() const;

    /// Shows kills "/" target on `enemyKilled`; the text is rebuilt only when a number changed.
    void refreshKillCounter();

  private:
    void payIntoCash(int32_t coins);

    bool onceCountForTotalEnemy = false;      ///< the spawner's quota has been added to the target
    int32_t killCounterShown_[2] = {-1, -1};  ///< the kills and target the counter text shows
};

/// "kills/target" in plain decimal, e.g. "3/8".
std::string killCounterText(int32_t kills, int32_t target);

}  // namespace kw
