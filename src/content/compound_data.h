#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine/math.h"
#include "platform/graphics/mesh_renderer.h"

namespace kw {

/// A solid piece of the level: a wall, a crate, a barrier, a tree trunk. Pieces with a collider stop
/// the player and bullets; the others are only seen (distant hills, tree tops).
struct LevelPiece {
    std::string name = "Piece";
    PrimitiveShape shape = PrimitiveShape::Box;
    Vec3 position{0.0f};  ///< centre, metres
    Vec3 size{1.0f};      ///< metres (a cylinder's y is its whole height)
    float yaw = 0.0f;     ///< degrees
    Color color{0.6f, 0.6f, 0.6f, 1.0f};
    bool collider = true;
    std::string tag;  ///< the surface bullets see ("Metal", "Wood"); empty: dirt and stone
};

/// A guard of the enemy package at its post.
struct GuardPost {
    Vec3 position{0.0f};  ///< feet, metres
    float yaw = 0.0f;     ///< heading of the post, degrees
    float health = 100.0f;
    float minDamage = 2.0f, maxDamage = 5.0f;  ///< hit points per shot that strikes the player
    float sightRange = 40.0f;                  ///< metres
    float reactionTime = 1.0f;                 ///< seconds from spotting the player to the first shot
};

/// How the guards' rifles shoot, for every guard of the scene.
struct GuardRifle {
    float fireRate = 0.13f;   ///< seconds between the shots of a burst
    int burstShots = 3;       ///< shots in every burst
    int randomShots = 3;      ///< a burst has up to this many - 1 shots more
    float burstPause = 1.5f;  ///< seconds between bursts
    float spread = 3.5f;      ///< degrees a shot may stray from the aim
};

/// One level of the compound: where the player starts, the guards, and the mission's texts and limits.
struct CompoundLevel {
    std::string name;
    Vec3 playerStart{0.0f, 0.0f, 0.0f};  ///< feet, metres
    float playerYaw = 0.0f;              ///< degrees
    int32_t maxWeapon = 2;
    int32_t maxAmmo = 180;
    std::string instruction;
    std::string target;
    std::vector<GuardPost> guards;
    std::vector<LevelPiece> pieces;  ///< cover only this level has
    // The level's own light, where it differs from the scene's (a level at dusk).
    bool ownLook = false;
    Color skyTop{0.0f}, skyHorizon{0.0f}, sunColor{1.0f};
    Vec3 sunAngles{0.0f};
};

/// The compound scene as the data file describes it.
struct CompoundData {
    Vec2 groundSize{160.0f, 160.0f};  ///< metres
    Color groundColor{0.45f, 0.42f, 0.30f, 1.0f};
    Color skyTop{0.22f, 0.42f, 0.70f, 1.0f};
    Color skyHorizon{0.78f, 0.74f, 0.62f, 1.0f};
    Vec3 sunAngles{48.0f, -30.0f, 0.0f};  ///< degrees
    float fogStart = 40.0f, fogEnd = 180.0f;
    int32_t killPrice = 50;      ///< coins per kill
    int32_t headShotPrice = 25;  ///< coins per head shot
    GuardRifle guardRifle;
    std::vector<LevelPiece> pieces;
    std::vector<CompoundLevel> levels;
};

/// A weapon the player can carry, by inventory slot.
struct WeaponData {
    std::string name = "Rifle";
    int slot = 2;  ///< inventory slot: the equipped weapon's number + 2; slot 1 is the first level's gun
    std::string model = "rifle";  ///< "rifle", "carbine", "smg", "pistol" or "shotgun"
    Color color{0.2f, 0.2f, 0.22f, 1.0f};
    Color accent{0.35f, 0.26f, 0.16f, 1.0f};
    int damage = 25;
    float fireRate = 0.1f;  ///< seconds between shots
    bool semiAuto = false;
    int projectileCount = 1;
    int bulletsPerClip = 30;
    int bulletsToReload = 30;  ///< equal to the magazine: whole-magazine reloads
    int ammo = 120;            ///< reserve at the start
    float reloadTime = 1.6f;
    float range = 150.0f;
    float shotSpread = 0.01f;
    float kickUp = 1.5f, kickSide = 0.7f;
    float kickRoll = 3.0f;  ///< degrees the model rolls with a shot
    float readyTime = 0.5f;
    float zoomFOV = 50.0f;
    bool pistolHandling = false;
    float fireVolume = 0.9f;
};

/// Reads the compound level from `file`: a level file that cannot be read gives an empty compound (a
/// bare ground and nothing to fight), and every bad field is reported and left at its default.
CompoundData loadCompoundData(const std::filesystem::path& file);
/// Reads the weapons; a bad entry is reported and skipped.
std::vector<WeaponData> loadWeaponData(const std::filesystem::path& file);

}  // namespace kw
