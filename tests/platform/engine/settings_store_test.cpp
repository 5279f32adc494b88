/*
 * Tests the settings store from single values up to its file handling. Values are checked in
 * memory, then through the text format, then through files that are damaged, missing or impossible
 * to write. A save keeps the previous file as a backup, and opening falls back to it when the main
 * file cannot be used. Time reaches the store only through flushIfDue, so tests choose the moments
 * themselves. Results on disk are read through a second store, since the first would answer from
 * memory.
 */
#include "platform/engine/settings_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_world.h"

namespace kw {
namespace {

namespace fs = std::filesystem;
using Values = std::map<std::string, SettingsStore::Value, std::less<>>;

// Copying the bytes is the defined way to see a float's bits; reading it through a pointer of
// another type is not.
uint32_t bitsOf(float f) {
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

// The reverse of bitsOf, used to make floats that have no convenient literal, such as a NaN with a
// payload.
float fromBits(uint32_t b) {
    float f;
    std::memcpy(&f, &b, sizeof f);
    return f;
}

// Binary mode keeps line ends and NUL bytes as they are. A file that cannot be opened gives an
// empty string.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Overwrites the file directly, going round the store, so no backup is made and no checksum is
// brought up to date.
void writeAll(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

/// Equal kinds and values, floats compared by their bits (so -0, NaN payloads and denormals count).
::testing::AssertionResult sameValues(const Values& expected, const Values& actual) {
    // With equal sizes, finding each expected key also proves that there is no extra one.
    if (expected.size() != actual.size())
        return ::testing::AssertionFailure()
               << "expected " << expected.size() << " keys, got " << actual.size();
    for (const auto& [key, value] : expected) {
        auto it = actual.find(key);
        if (it == actual.end()) return ::testing::AssertionFailure() << "key '" << key << "' is missing";
        // The kind is compared first because std::get throws when the variant holds another type.
        if (it->second.index() != value.index())
            return ::testing::AssertionFailure() << "key '" << key << "' changed its kind";
        // Ordinary comparison would call a NaN different from itself and -0 equal to 0, so floats
        // are compared by their bits.
        if (const float* f = std::get_if<float>(&value)) {
            if (bitsOf(*f) != bitsOf(std::get<float>(it->second)))
                return ::testing::AssertionFailure() << "float '" << key << "' changed its bits";
        } else if (value != it->second) {
            return ::testing::AssertionFailure() << "key '" << key << "' changed its value";
        }
    }
    return ::testing::AssertionSuccess();
}

/// Files in `folder` whose names start with `prefix`.
std::vector<fs::path> filesStartingWith(const fs::path& folder, const std::string& prefix) {
    // rfind with position 0 tests just the start of the name. "settings.kws.damaged-" therefore
    // does not match a backup named "settings.kws.bak.damaged-".
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path());
    return out;
}

class SettingsStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The log is shared by the whole process and tests count its lines, so it starts empty.
        // Setting KW_TEST_LOG makes it echo while looking into a failure.
        Log::setEcho(std::getenv("KW_TEST_LOG") != nullptr);
        Log::clear();
    }
    test::TempDir dir;
    // Built from dir, which is declared above and so is ready by then. Nothing exists at either
    // path yet.
    fs::path file = dir / "settings.kws";
    fs::path backup = dir / "settings.kws.bak";
};

TEST_F(SettingsStoreTest, ReadsGiveTheDefaultForAbsentKeysAndForAnotherKind) {
    // Made without a path, so this store lives in memory alone.
    SettingsStore s;
    s.setInt("i", 7);
    s.setFloat("f", 2.5f);
    s.setString("s", "text");
    // Every kind read from every key: only the key's own kind gives its value.
    EXPECT_EQ(s.getInt("i", -1), 7);
    EXPECT_EQ(s.getInt("f", -1), -1);
    EXPECT_EQ(s.getInt("s", -1), -1);
    EXPECT_EQ(s.getInt("absent", -1), -1);
    EXPECT_EQ(s.getInt("absent"), 0);
    EXPECT_EQ(s.getFloat("f", -1.0f), 2.5f);
    EXPECT_EQ(s.getFloat("i", -1.0f), -1.0f);
    EXPECT_EQ(s.getFloat("s", -1.0f), -1.0f);
    EXPECT_EQ(s.getFloat("absent"), 0.0f);
    EXPECT_EQ(s.getString("s", "d"), "text");
    EXPECT_EQ(s.getString("i", "d"), "d");
    EXPECT_EQ(s.getString("f", "d"), "d");
    EXPECT_EQ(s.getString("absent"), "");
    // Keys are case-sensitive.
    EXPECT_EQ(s.getInt("I", -1), -1);
    EXPECT_FALSE(s.hasKey("S"));

    // Writing another kind replaces the value and its kind.
    s.setFloat("i", 0.5f);
    // The old integer is not kept beside the float: asking for an int now gives the default.
    EXPECT_EQ(s.getInt("i", -1), -1);
    EXPECT_EQ(s.getFloat("i"), 0.5f);
}

TEST_F(SettingsStoreTest, HasKeyAndDeleteKey) {
    SettingsStore s(file);
    s.setInt("i", 0);
    s.setFloat("f", 0.0f);
    s.setString("s", "");
    for (const char* key : {"i", "f", "s"}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(s.hasKey(key)) << "a stored zero or empty string is still present";
        s.deleteKey(key);
        EXPECT_FALSE(s.hasKey(key));
        EXPECT_EQ(s.getInt(key, 5), 5);
    }
    // Clears the pending state first, so the next check can tell whether deleting an absent key
    // sets it again.
    ASSERT_TRUE(s.save());
    EXPECT_FALSE(s.dirty());
    s.deleteKey("never-there");
    EXPECT_FALSE(s.dirty()) << "deleting an absent key changes nothing";

    s.setInt("kept", 1);
    s.setInt("gone", 2);
    // Puts "gone" into the file, so that the later save has something to remove. After that save
    // the backup still holds it, and the reload must not take it from there.
    ASSERT_TRUE(s.save());
    s.deleteKey("gone");
    ASSERT_TRUE(s.save());
    SettingsStore reloaded(file);
    EXPECT_TRUE(reloaded.hasKey("kept"));
    EXPECT_FALSE(reloaded.hasKey("gone")) << "a deleted key must not come back from the file";
}

TEST_F(SettingsStoreTest, ValuesRoundTripThroughTheFileExactly) {
    // Given as bit patterns because a detour through ordinary decimal text would lose the payloads
    // of the NaNs. Their neighbours test signs, denormals and the ends of the range.
    const uint32_t floatBits[] = {
        0x00000000,  // 0
        0x80000000,  // -0
        0x7fc00000,  // quiet NaN
        0x7fc12345,  // NaN with a payload
        0xffc00001,  // negative NaN with a payload
        0x7f800001,  // signalling NaN
        0x00000001,  // smallest denormal
        0x807fffff,  // largest negative denormal
        0x7f800000,  // infinity
        0xff800000,  // -infinity
        0x7f7fffff,  // largest finite
        0x3dcccccd,  // 0.1
    };
    const int32_t ints[] = {0, -1, 1, INT32_MIN, INT32_MAX, 20000};
    // Both ends of the range are included, since INT32_MIN has no positive counterpart and trips
    // parsers that negate afterwards.
    const std::string strings[] = {
        "",
        "line\nbreak",
        "\r\n\r\n",
        "\n",
        "\"quoted\" and 'single' and \\back\\slash",
        std::string("nul\0inside", 10),
        std::string("\0", 1),
        "\xff\xfe\x80 bytes that are not UTF-8",
        "ünïcødé ✓",
        // The format's own syntax, which must stay data: a header, an entry of another key, an end mark.
        "KWSETTINGS 1\n1\ni 4 1\ncash9\nEND 00000000\n",
        "s 4 3\ncashbad\n",
        "END ",
        std::string(100000, 'x'),
    };
    // Numbering the keys gives a failed comparison a name such as "float4", which leads back to
    // the entry in the array.
    Values expected;
    for (size_t n = 0; n < std::size(floatBits); ++n)
        expected["float" + std::to_string(n)] = fromBits(floatBits[n]);
    for (size_t n = 0; n < std::size(ints); ++n) expected["int" + std::to_string(n)] = ints[n];
    for (size_t n = 0; n < std::size(strings); ++n) expected["string" + std::to_string(n)] = strings[n];
    // Keys can hold the same characters.
    expected[""] = 1;
    expected["key\nwith\nbreaks"] = 2;
    // The length is given explicitly because a plain literal would end at the NUL and leave just
    // "key".
    expected[std::string("key\0nul", 7)] = 3;
    // As raw text this key looks like the start of an entry for "cash". The real "cash" follows
    // with another value, so a parser that mixes them up is noticed.
    expected["i 4 1\ncash"] = 4;
    expected["cash"] = 500;

    {
        SettingsStore s(file);
        for (const auto& [key, value] : expected) {
            // A variant holds one kind at a time, so exactly one of the three pointers is set and
            // one setter runs.
            if (const int32_t* i = std::get_if<int32_t>(&value)) s.setInt(key, *i);
            if (const float* f = std::get_if<float>(&value)) s.setFloat(key, *f);
            if (const std::string* t = std::get_if<std::string>(&value)) s.setString(key, *t);
        }
        ASSERT_TRUE(s.save());
    }
    SettingsStore reloaded;
    // True means the file was read as it stands, without falling back to the backup.
    EXPECT_TRUE(reloaded.open(file));
    EXPECT_TRUE(sameValues(expected, reloaded.values()));
    EXPECT_EQ(reloaded.getInt("cash"), 500) << "a string holding entry syntax changed another key";
    EXPECT_FALSE(Log::contains("damaged")) << test::logText();
}

TEST_F(SettingsStoreTest, RandomStoresSurviveSerializeAndParse) {
    // Random keys and values of random bytes: whatever they hold, parsing gives back the same store.
    std::mt19937 rng(12345);
    auto bytes = [&](size_t maxLength) {
        std::string s(rng() % (maxLength + 1), '\0');
        // One character in four comes from the format's own marks, the others are any byte. The
        // literal has seven characters including the NUL in its middle, hence the 7, and purely
        // random bytes would rarely form such marks.
        for (char& c : s) c = char(rng() % 4 == 0 ? "\n \0ENDi"[rng() % 7] : rng() % 256);
        return s;
    };
    for (int round = 0; round < 200; ++round) {
        Values values;
        // Zero is possible and gives an empty store. Short random keys may also repeat, in which
        // case the later value simply replaces the earlier one.
        const int count = int(rng() % 20);
        for (int n = 0; n < count; ++n) {
            switch (rng() % 3) {
                case 0:
                    values[bytes(12)] = int32_t(rng());
                    break;
                case 1:
                    // Any 32 bits form some float, so NaNs and denormals turn up here as well.
                    values[bytes(12)] = fromBits(uint32_t(rng()));
                    break;
                default:
                    values[bytes(12)] = bytes(40);
                    break;
            }
        }
        Values parsed;
        std::string error;
        // Goes from text straight back to values without a file, so a failure here points at the
        // format and not at the disk.
        ASSERT_TRUE(SettingsStore::parse(SettingsStore::serialize(values), parsed, error)) << error;
        ASSERT_TRUE(sameValues(values, parsed)) << "round " << round;
    }
}

// One way to spoil a file. The same action is applied to the main file and, in some runs, to the
// backup, so it works on whatever path it is given.
struct Damage {
    const char* name;
    std::function<void(const fs::path&)> apply;
    const char* logged;  ///< part of the line that says what is wrong
};

std::vector<Damage> damages() {
    // Turns a change of text into an action on a file. The change is captured by value because the
    // returned action is called long after this function has ended.
    auto rewrite = [](std::function<std::string(std::string)> change) {
        return [change](const fs::path& p) { writeAll(p, change(readAll(p))); };
    };
    return {
        {"empty", rewrite([](std::string) { return std::string(); }), "empty"},
        {"truncated to half", rewrite([](std::string t) { return t.substr(0, t.size() / 2); }), "truncated"},
        {"last byte missing", rewrite([](std::string t) { return t.substr(0, t.size() - 1); }), "truncated"},
        {"one bit flipped", rewrite([](std::string t) {
             // Flipping one bit keeps the length, so this case has to be noticed through the
             // checksum and not as a truncation.
             t[t.size() / 2] ^= 0x01;
             return t;
         }),
         "checksum"},
        {"data after the end", rewrite([](std::string t) { return t + "junk"; }), "after its end"},
        {"not a settings file", rewrite([](std::string) { return std::string("cash=1000000\n"); }), "header"},
        {"unreadable (a folder in its place)",
         [](const fs::path& p) {
             // A file must go first, since a folder cannot be created under a name that is in use.
             fs::remove(p);
             fs::create_directory(p);
         },
         "cannot be read"},
    };
}

TEST_F(SettingsStoreTest, DamagedFileIsReportedKeptAsideAndTheBackupUsed) {
    enum class BackupState { Good, Missing, DamagedToo };
    // Seven kinds of damage with three states of the backup make 21 runs, and the trace names the
    // pair that failed.
    for (const Damage& damage : damages()) {
        for (BackupState backupState : {BackupState::Good, BackupState::Missing, BackupState::DamagedToo}) {
            SCOPED_TRACE(std::string(damage.name) + ", backup " +
                         (backupState == BackupState::Good      ? "good"
                          : backupState == BackupState::Missing ? "missing"
                                                                : "damaged too"));
            // The runs share one folder, so leftovers would spoil the count of files kept aside.
            // remove_all is needed because one kind of damage leaves a folder behind.
            for (const auto& e : fs::directory_iterator(dir.path())) fs::remove_all(e.path());
            Log::clear();
            {
                SettingsStore s(file);
                s.setString("k", "value-a");
                s.setInt("n", 1);
                ASSERT_TRUE(s.save());  // becomes the backup
                // The second save differs in one value and adds one key. Reading value-a without
                // "only-in-b" later proves that the data came from the backup and was not mixed
                // with the main file.
                s.setString("k", "value-b");
                s.setInt("only-in-b", 2);
                ASSERT_TRUE(s.save());
            }
            damage.apply(file);
            if (backupState == BackupState::Missing) fs::remove(backup);
            if (backupState == BackupState::DamagedToo) damage.apply(backup);

            SettingsStore s;
            // False even when the backup saves the day: the result says whether the main file was
            // good, not whether there are values.
            EXPECT_FALSE(s.open(file));
            EXPECT_TRUE(Log::contains(damage.logged)) << test::logText();
            EXPECT_EQ(filesStartingWith(dir.path(), "settings.kws.damaged-").size(), 1u)
                << "the damaged file is kept for a look";
            if (backupState == BackupState::Good) {
                EXPECT_EQ(s.getString("k"), "value-a");
                EXPECT_EQ(s.getInt("n"), 1);
                EXPECT_FALSE(s.hasKey("only-in-b"));
                // Recovered values are written back, and the good backup is not replaced by the damage.
                SettingsStore again;
                // The recovery has already written a new main file, so this time opening succeeds
                // without any help.
                EXPECT_TRUE(again.open(file));
                EXPECT_EQ(again.getString("k"), "value-a");
                SettingsStore fromBackup;
                EXPECT_TRUE(fromBackup.open(backup));
                EXPECT_EQ(fromBackup.getString("k"), "value-a");
            } else {
                EXPECT_EQ(s.size(), 0u) << "nothing of a damaged file is half-used";
                EXPECT_TRUE(Log::contains("starting with an empty store")) << test::logText();
            }
            if (backupState == BackupState::DamagedToo) {
                // The spoiled backup is set aside under its own name, next to the main file and
                // not in place of it.
                EXPECT_EQ(filesStartingWith(dir.path(), "settings.kws.bak.damaged-").size(), 1u);
            }
            // The store is usable all the same.
            s.setInt("after", 3);
            // Also has to work after the folder case, where something other than a file stood at
            // this path.
            EXPECT_TRUE(s.save());
            SettingsStore later;
            EXPECT_TRUE(later.open(file));
            EXPECT_EQ(later.getInt("after"), 3);
        }
    }
}

TEST_F(SettingsStoreTest, MissingMainFileIsRecoveredFromTheBackup) {
    {
        SettingsStore s(file);
        s.setInt("cash", 100);
        ASSERT_TRUE(s.save());
        s.setInt("cash", 200);
        ASSERT_TRUE(s.save());
    }
    fs::remove(file);
    // Constructing with a path opens it at once. The first save, 100, has become the backup, and
    // recovering it creates the main file again.
    SettingsStore s(file);
    EXPECT_EQ(s.getInt("cash"), 100) << "the backup holds the save before the last";
    EXPECT_TRUE(fs::exists(file));
}

// Something that makes saving fail, with the way to set it up and to take it away again. Both work
// on the folder, since each obstacle needs a different change inside it or to it.
struct Obstacle {
    const char* name;
    std::function<void(const fs::path& folder)> place;
    std::function<void(const fs::path& folder)> clear;
    bool needsNonRoot = false;
};

TEST_F(SettingsStoreTest, FailedWriteIsReportedKeepsTheOldFileAndIsRetried) {
    // New contents go to a temporary file first, so blocking that name is enough to stop a save
    // while the real file stays untouched. Writing to /dev/full fails on Linux as if no space were
    // left.
    const Obstacle obstacles[] = {
        {"a folder where the temporary file goes",
         [](const fs::path& d) { fs::create_directory(d / "settings.kws.tmp"); },
         [](const fs::path& d) { fs::remove_all(d / "settings.kws.tmp"); }},
        {"a full disk", [](const fs::path& d) { fs::create_symlink("/dev/full", d / "settings.kws.tmp"); },
         [](const fs::path& d) { fs::remove(d / "settings.kws.tmp"); }},
        {"a read-only folder",
         [](const fs::path& d) { fs::permissions(d, fs::perms::owner_read | fs::perms::owner_exec); },
         [](const fs::path& d) { fs::permissions(d, fs::perms::owner_all); }, true},
    };
    for (const Obstacle& obstacle : obstacles) {
        SCOPED_TRACE(obstacle.name);
        // Permission bits do not hold root back, so the save would succeed and the case would
        // prove nothing.
        if (obstacle.needsNonRoot && ::geteuid() == 0) continue;  // root writes anywhere
        for (const auto& e : fs::directory_iterator(dir.path())) fs::remove_all(e.path());
        Log::clear();
        SettingsStore s(file);
        // Tells the store that it is 10.0 now. The failed save below is dated by this, which makes
        // the first retry due at 11.0.
        s.flushIfDue(10.0);
        s.setInt("cash", 1);
        // This good save provides the old contents that must survive the failures.
        ASSERT_TRUE(s.save());

        obstacle.place(dir.path());
        // A failed attempt may sweep its obstacle away (the unfinished temporary file is removed).
        auto placeAgain = [&] {
            // symlink_status looks at the link itself and not at what it points to. For the
            // read-only folder no such file exists, and setting the permissions once more does no
            // harm.
            if (!fs::exists(fs::symlink_status(dir / "settings.kws.tmp"))) obstacle.place(dir.path());
        };
        s.setInt("cash", 2);
        EXPECT_FALSE(s.save());
        EXPECT_TRUE(s.saveFailing());
        EXPECT_TRUE(s.dirty()) << "an unwritten change stays pending";
        EXPECT_TRUE(Log::contains("cannot save the settings")) << test::logText();
        EXPECT_EQ(s.getInt("cash"), 2) << "the value stays in memory";
        // The temporary store reads the file as the next start of the program would.
        EXPECT_EQ(SettingsStore(file).getInt("cash"), 1) << "the file on disk keeps its last good contents";
        s.flushIfDue(10.5);
        EXPECT_TRUE(s.dirty()) << "not retried before the delay";

        // Retries come a flush delay apart and report only once while the failure lasts.
        for (double t : {11.0, 12.0}) {
            // Needed before each retry, or the attempt could succeed merely because the last one
            // cleaned up.
            placeAgain();
            s.flushIfDue(t);
            EXPECT_TRUE(s.saveFailing());
        }
        // Each match adds 1. Three attempts have failed by now, the save and two retries, yet one
        // report is expected.
        int reports = 0;
        for (const auto& l : Log::lines())
            reports += l.text.find("cannot save the settings") != std::string::npos;
        EXPECT_EQ(reports, 1) << test::logText();

        obstacle.clear(dir.path());
        // The last attempt was at 12.0, so removing the obstacle does not bring the next one
        // forward from 13.0.
        s.flushIfDue(12.5);
        EXPECT_TRUE(s.dirty()) << "not retried before the delay";
        s.flushIfDue(13.0);
        EXPECT_FALSE(s.dirty());
        EXPECT_FALSE(s.saveFailing());
        EXPECT_TRUE(Log::contains("settings saved again")) << test::logText();
        EXPECT_EQ(SettingsStore(file).getInt("cash"), 2);
    }
}

TEST_F(SettingsStoreTest, FlushesOnceTheFirstUnsavedChangeIsOldEnough) {
    SettingsStore s(file);
    // Sets the store's time, so the first change below counts as made at 100.0 and is due at
    // 101.0.
    s.flushIfDue(100.0);
    s.setInt("cash", 1);
    for (double t : {100.25, 100.5, 100.75}) {
        s.flushIfDue(t);
        s.setInt("cash", s.getInt("cash") + 1);  // a stream of changes does not postpone the flush
    }
    // 0.99 s after the first change is still too early.
    s.flushIfDue(100.99);
    EXPECT_FALSE(fs::exists(file));
    s.flushIfDue(101.0);
    EXPECT_FALSE(s.dirty());
    // The value started at 1 and was raised three times. One write carries all of it, including
    // the change made at 100.75.
    EXPECT_EQ(SettingsStore(file).getInt("cash"), 4);

    // With nothing changed there is nothing to write.
    fs::remove(file);
    s.flushIfDue(200.0);
    EXPECT_FALSE(fs::exists(file));
    // The delay counts from the change, not from the last flush.
    s.setInt("cash", 5);
    // The change counts from 200.0, the last time given. Measured from the flush at 101.0 it would
    // be long overdue and written here.
    s.flushIfDue(200.5);
    EXPECT_FALSE(fs::exists(file));
    s.flushIfDue(201.0);
    EXPECT_EQ(SettingsStore(file).getInt("cash"), 5);
}

TEST_F(SettingsStoreTest, TheWorldFlushesSoonAfterAChangeOnSceneLoadAndOnQuit) {
    // One thing done to a world after a change, and whether the change must have reached the disk
    // by then.
    struct Case {
        const char* name;
        std::function<void(test::TestWorld&)> act;
        bool onDisk;
    };
    // 0.9 s and 1.1 s lie clearly on either side of the 1 s delay, so adding up tenths cannot tip
    // the result.
    const Case cases[] = {
        {"0.9 s after the change", [](test::TestWorld& w) { w.step(9, 0.1f); }, false},
        {"1.1 s after the change", [](test::TestWorld& w) { w.step(11, 0.1f); }, true},
        {"a scene load", [](test::TestWorld& w) { w.loadSceneNow(0); }, true},
        {"quit", [](test::TestWorld& w) { w.quit(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder and world per case, so that a value written by one case is not found by the
        // next.
        test::TempDir folder;
        test::TestWorld world(1, folder.path());
        world.setSceneList({{"empty", [](World&) {}}});
        // Lets 0.2 s pass before the change. If the delay ran from the start of the world, the
        // first case would reach 1.1 s and wrongly find the value on disk.
        world.step(2, 0.1f);
        world.settings().setInt("unlocklevel", 3);
        c.act(world);
        // Read while the world is still alive, so its teardown cannot be what wrote the file. The
        // default -1 stands for a value that is not there.
        EXPECT_EQ(SettingsStore(folder / "settings.kws").getInt("unlocklevel", -1), c.onDisk ? 3 : -1);
    }
}

TEST_F(SettingsStoreTest, ReopeningWritesPendingChangesToTheFileTheyWereMadeFor) {
    SettingsStore s(file);
    s.setInt("cash", 7);
    // Opening another file first saves the pending change to the old one, then replaces the values
    // in memory. The new file does not exist, so the store ends up empty.
    s.open(dir / "other.kws");
    EXPECT_FALSE(s.hasKey("cash"));
    EXPECT_EQ(SettingsStore(file).getInt("cash"), 7);
}

TEST_F(SettingsStoreTest, DataFolderComesFromTheFlagThenTheEnvironmentThenThePlatform) {
    // The text is copied because setenv may invalidate the pointer. Afterwards the pointer serves
    // just to tell whether the variable was set at all.
    const char* oldEnv = std::getenv("KESTROWIND_DATA_DIR");
    const std::string savedEnv = oldEnv ? oldEnv : "";
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const std::string savedXdg = oldXdg ? oldXdg : "";
    ::setenv("XDG_DATA_HOME", (dir / "xdg").c_str(), 1);
    // env has three states: a text, an empty text and not set. The last two are different to the
    // system but must lead to the same folder.
    struct Case {
        const char* name;
        fs::path flag;
        std::optional<std::string> env;
        fs::path expected;
    };
    const std::string env = (dir / "env").string();
    // The flag case sets the environment too, which shows that the flag takes precedence and is
    // not merely used when nothing else is there.
    const Case cases[] = {
        {"flag wins", dir / "flag", env, dir / "flag"},
        {"environment", {}, env, dir / "env"},
        {"empty environment", {}, "", dir / "xdg" / "kestrowind"},
        {"platform folder", {}, std::nullopt, dir / "xdg" / "kestrowind"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.env)
            ::setenv("KESTROWIND_DATA_DIR", c.env->c_str(), 1);
        else
            ::unsetenv("KESTROWIND_DATA_DIR");
        const fs::path folder = resolveDataFolder(c.flag);
        EXPECT_TRUE(fs::is_directory(c.expected)) << "the folder is created";
        // Compares the folders themselves, so another spelling of the same path passes. Both must
        // exist, which the line before checks for the expected one.
        EXPECT_TRUE(fs::equivalent(folder, c.expected)) << folder;
    }
    // The environment belongs to the whole process, so later tests would otherwise be sent to a
    // folder that is deleted with this one. A variable that was not set is removed again and not
    // left empty.
    if (oldEnv)
        ::setenv("KESTROWIND_DATA_DIR", savedEnv.c_str(), 1);
    else
        ::unsetenv("KESTROWIND_DATA_DIR");
    if (oldXdg)
        ::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace kw
