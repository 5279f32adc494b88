/*
 * Turns two data files into plain records: the compound with its scene, rewards, guard rifle and
 * levels, and the list of weapons. Each value is read with a fallback, usually the record's own
 * default, so a field left out keeps a usable value. Faults are reported on the field concerned
 * and counted by the file; readers compare that count before and after an entry to decide whether
 * to drop it. A bad piece, guard or weapon is left out alone while the rest still loads. The
 * compound always comes back with at least one level, but the weapon list can be empty.
 */
#include "content/compound_data.h"

#include <algorithm>

#include "content/data_file.h"

namespace kw {

namespace {

using Need = DataField::Need;

// The match is exact, so "Box" is not found. On failure out is left as it was.
bool shapeByName(const std::string& name, PrimitiveShape& out) {
    static const std::pair<const char*, PrimitiveShape> kShapes[] = {
        {"box", PrimitiveShape::Box},         {"sphere", PrimitiveShape::Sphere},
        {"capsule", PrimitiveShape::Capsule}, {"cylinder", PrimitiveShape::Cylinder},
        {"plane", PrimitiveShape::Plane},     {"cone", PrimitiveShape::Cone},
    };
    for (const auto& [n, s] : kShapes)
        if (name == n) {
            out = s;
            return true;
        }
    return false;
}

/// A piece, or false when it cannot be placed (reported).
bool readPiece(const DataField& f, LevelPiece& p) {
    p.name = f["name"].text("Piece");
    const std::string shape = f["shape"].text("box");
    if (!shapeByName(shape, p.shape)) {
        f["shape"].report("unknown shape \"" + shape + "\" (box, sphere, capsule, cylinder, plane, cone)");
        return false;
    }
    // Only position and size are read between the two counts, so a fault in either drops the
    // piece. A bad yaw, colour or tag read further down is still reported, but the piece stays
    // with its fallback.
    const int before = f.file().problems();
    p.position = f["position"].vec3(p.position, Need::Required);
    p.size = f["size"].vec3(p.size);
    // Without a place or a size there is nothing to build; the rest only changes its looks.
    if (f.file().problems() != before) return false;
    p.yaw = f["yaw"].number(0.0f);
    p.color = f["color"].color(p.color);
    p.collider = f["collider"].flag(true);
    p.tag = f["tag"].text("");
    // A size can be read without a fault and still be 0 or negative, which the count above does
    // not catch.
    if (p.size.x <= 0.0f || p.size.y <= 0.0f || p.size.z <= 0.0f) {
        f["size"].report("every size must be above 0");
        return false;
    }
    return true;
}

// Serves both the pieces shared by the whole compound and those of a single level. Rejected pieces
// leave no gap, and the others keep their order.
void readPieces(const DataField& list, std::vector<LevelPiece>& out) {
    for (size_t i = 0; i < list.size(); ++i) {
        LevelPiece p;
        if (readPiece(list.at(i), p)) out.push_back(p);
    }
}

// Stricter than readPiece: a fault in any field drops the guard, since each one affects how it
// fights or where it stands. The ranges are checked only after all fields have been read, so one
// pass reports every unreadable field.
bool readGuard(const DataField& f, GuardPost& g) {
    const int before = f.file().problems();
    g.position = f["position"].vec3(g.position, Need::Required);
    g.yaw = f["yaw"].number(g.yaw);
    g.health = f["health"].number(g.health);
    g.minDamage = f["minDamage"].number(g.minDamage);
    g.maxDamage = f["maxDamage"].number(g.maxDamage);
    g.sightRange = f["sightRange"].number(g.sightRange);
    g.reactionTime = f["reactionTime"].number(g.reactionTime);
    if (f.file().problems() != before) return false;
    if (g.health <= 0.0f) {
        f["health"].report("must be above 0");
        return false;
    }
    // Equal bounds are allowed and give fixed damage: 5 and 5 pass, 10 and 5 do not. If the file
    // gives only one of them, it is checked against the other's default.
    if (g.minDamage < 0.0f || g.maxDamage < g.minDamage) {
        f["maxDamage"].report("needs 0 <= minDamage <= maxDamage");
        return false;
    }
    return true;
}

}  // namespace

CompoundData loadCompoundData(const std::filesystem::path& file) {
    DataFile data(file);
    DataField root = data.root();
    CompoundData c;
    if (!data.parsed()) {
        // A scene needs a level record to start at all.
        c.levels.push_back(CompoundLevel{});
        return c;
    }
    DataField scene = root["scene"];
    // The file holds one number and the ground is square: 80 gives 80 by 80. The fallback is the
    // default's x side.
    c.groundSize = Vec2(scene["groundSize"].number(c.groundSize.x));
    c.groundColor = scene["groundColor"].color(c.groundColor);
    c.skyTop = scene["skyTop"].color(c.skyTop);
    c.skyHorizon = scene["skyHorizon"].color(c.skyHorizon);
    c.sunAngles = scene["sunAngles"].vec3(c.sunAngles);
    c.fogStart = scene["fogStart"].number(c.fogStart);
    c.fogEnd = scene["fogEnd"].number(c.fogEnd);
    DataField rewards = root["rewards"];
    c.killPrice = rewards["perKill"].integer(c.killPrice);
    c.headShotPrice = rewards["perHeadShot"].integer(c.headShotPrice);
    DataField rifle = root["guardRifle"];
    GuardRifle& g = c.guardRifle;
    g.fireRate = rifle["fireRate"].number(g.fireRate);
    g.burstShots = rifle["burstShots"].integer(g.burstShots);
    g.randomShots = rifle["randomShots"].integer(g.randomShots);
    g.burstPause = rifle["burstPause"].number(g.burstPause);
    g.spread = rifle["spread"].number(g.spread);
    // The rifle is judged as a whole. A burstShots of 0 also discards a valid spread, because
    // every value goes back to its default and none are mixed.
    if (g.fireRate <= 0.0f || g.burstShots < 1 || g.randomShots < 0 || g.burstPause < 0.0f) {
        rifle.report(
            "needs fireRate > 0, burstShots >= 1, randomShots >= 0 and burstPause >= 0: using the defaults");
        g = GuardRifle{};
    }
    readPieces(root["pieces"], c.pieces);

    DataField levels = root["levels"];
    // A level is kept even when some of its fields are at fault; a bad playerStart is reported and
    // the default is used. Only its guards and pieces can be dropped.
    for (size_t i = 0; i < levels.size(); ++i) {
        DataField l = levels.at(i);
        CompoundLevel level;
        // Unnamed levels are numbered from 1 by their place in the list, so the first is "Level
        // 1".
        level.name = l["name"].text("Level " + std::to_string(i + 1));
        level.playerStart = l["playerStart"].vec3(level.playerStart, Need::Required);
        level.playerYaw = l["playerYaw"].number(0.0f);
        level.maxWeapon = l["maxWeapon"].integer(level.maxWeapon);
        level.maxAmmo = l["maxAmmo"].integer(level.maxAmmo);
        level.instruction = l["instruction"].text("Clear the compound.");
        level.target = l["target"].text("Kill every guard");
        DataField guards = l["guards"];
        for (size_t g = 0; g < guards.size(); ++g) {
            GuardPost post;
            if (readGuard(guards.at(g), post)) level.guards.push_back(post);
        }
        readPieces(l["pieces"], level.pieces);
        // A level's own look fills its gaps from the scene, which is why the scene is read first.
        // The sun colour has no scene value to fall back on, so it has a fixed one here.
        if (DataField look = l["look"]; look.present()) {
            level.ownLook = true;
            level.skyTop = look["skyTop"].color(c.skyTop);
            level.skyHorizon = look["skyHorizon"].color(c.skyHorizon);
            level.sunColor = look["sunColor"].color(Color(1.0f, 0.95f, 0.86f, 1.0f));
            level.sunAngles = look["sunAngles"].vec3(c.sunAngles);
        }
        c.levels.push_back(std::move(level));
    }
    // A scene needs a level record to start at all; an empty list plays one bare level.
    if (c.levels.empty()) {
        // A list that is there but empty is reported; a file with no list at all gets its bare
        // level without a message.
        if (levels.present()) levels.report("no levels in the list: playing an empty one");
        c.levels.push_back(CompoundLevel{});
    }
    return c;
}

// Reads the weapons in file order. An entry that fails any check is reported and skipped, so the
// result holds only complete weapons, each with its own slot.
std::vector<WeaponData> loadWeaponData(const std::filesystem::path& file) {
    DataFile data(file);
    DataField list = data.root()["weapons"];
    std::vector<WeaponData> out;
    static const char* kModels[] = {"rifle", "carbine", "smg", "pistol", "shotgun"};
    for (size_t i = 0; i < list.size(); ++i) {
        DataField f = list.at(i);
        // Taken anew for each entry, so faults in one weapon do not reject those after it.
        const int before = data.problems();
        WeaponData w;
        w.name = f["name"].text(w.name, Need::Required);
        w.slot = f["slot"].integer(w.slot, Need::Required);
        w.model = f["model"].text(w.model);
        w.color = f["color"].color(w.color);
        w.accent = f["accent"].color(w.accent);
        w.damage = f["damage"].integer(w.damage);
        w.fireRate = f["fireRate"].number(w.fireRate);
        w.semiAuto = f["semiAuto"].flag(w.semiAuto);
        w.projectileCount = f["pellets"].integer(w.projectileCount);
        w.bulletsPerClip = f["magazine"].integer(w.bulletsPerClip);
        // Falls back to the magazine size just read, so it must come after that line: a magazine
        // of 30 with no bulletsPerReload refills 30 at once, while a value of 1 loads single
        // rounds.
        w.bulletsToReload = f["bulletsPerReload"].integer(w.bulletsPerClip);
        w.ammo = f["ammo"].integer(w.ammo);
        w.reloadTime = f["reloadTime"].number(w.reloadTime);
        w.range = f["range"].number(w.range);
        w.shotSpread = f["spread"].number(w.shotSpread);
        w.kickUp = f["kickUp"].number(w.kickUp);
        w.kickSide = f["kickSide"].number(w.kickSide);
        w.kickRoll = f["kickRoll"].number(w.kickRoll);
        w.readyTime = f["readyTime"].number(w.readyTime);
        w.zoomFOV = f["zoomFov"].number(w.zoomFOV);
        w.pistolHandling = f["pistolHandling"].flag(w.pistolHandling);
        w.fireVolume = f["volume"].number(w.fireVolume);
        // All fields are read before giving up, so one run reports every unreadable field of the
        // entry. The checks below then work only on values that were read without a fault.
        if (data.problems() != before) continue;
        if (std::find(std::begin(kModels), std::end(kModels), w.model) == std::end(kModels)) {
            f["model"].report("unknown model \"" + w.model + "\" (rifle, carbine, smg, pistol, shotgun)");
            continue;
        }
        if (w.slot < 1 || w.slot > 16) {
            f["slot"].report("must be 1 to 16");
            continue;
        }
        if (w.fireRate <= 0.0f || w.bulletsPerClip < 1 || w.damage < 0 || w.projectileCount < 1) {
            f.report("needs fireRate > 0, magazine >= 1, pellets >= 1 and damage >= 0");
            continue;
        }
        // The first weapon accepted for a slot keeps it. Entries rejected earlier are not in out,
        // so they do not block their slot for a later one.
        const bool taken =
            std::any_of(out.begin(), out.end(), [&](const WeaponData& o) { return o.slot == w.slot; });
        if (taken) {
            f["slot"].report("slot " + std::to_string(w.slot) + " is already taken");
            continue;
        }
        out.push_back(w);
    }
    // Speaks up only when the list itself has no entries. If all entries were rejected, each has
    // already been reported, and a file that did not parse is not reported again here.
    if (list.size() == 0 && data.parsed()) data.report("weapons", "no weapons: the player has none to carry");
    return out;
}

}  // namespace kw
