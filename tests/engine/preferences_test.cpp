/*
 * Checks the preferences store from its values in memory to the bytes on disk. Most tests follow
 * one path: fill a store, save it, then open a second store on the same file and compare, so that
 * what is read back comes from the file and not from memory. Damaged files are written by hand,
 * and the tests then look at the values loaded, the log line and the files left in the folder. The
 * fixture gives each of its tests a temporary folder of its own, while tests without it use a
 * store in memory. Where permissions would not stop root, failures are brought about by files in
 * the way or by the store's fault hook, which is process-wide and must be reset after use.
 */
#include "engine/scene/preferences.h"

#include "engine/base/log.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <sstream>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace rl {
namespace {
namespace fs = std::filesystem;
using nlohmann::json;

// Read in binary so that no byte is changed on the way. A file that cannot be opened also gives an
// empty string, so tests that care check separately whether it exists.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces what was there. The length is passed along, so contents with zero bytes in them arrive
// whole.
void writeBytes(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Directory order is unspecified, so the names are sorted to allow comparing them with a fixed
// list.
std::vector<std::string> listFolder(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

int countLines(const LogCapture& capture, LogLevel level) {
    return static_cast<int>(std::count_if(capture.lines().begin(), capture.lines().end(),
                                          [&](const LogLine& l) { return l.level == level; }));
}

// Values compared bit for bit, so NaN equals NaN and -0 differs from 0.
bool sameValue(const Preferences::Value& a, const Preferences::Value& b) {
    // Rules out different types first; without it std::get<float>(b) would throw when only a holds
    // a float.
    if (a.index() != b.index()) return false;
    if (const float* f = std::get_if<float>(&a))
        return std::bit_cast<std::uint32_t>(*f) == std::bit_cast<std::uint32_t>(std::get<float>(b));
    // Reached with two ints or two strings, for which plain equality is exact.
    return a == b;
}

// Turns whichever type the value holds into text for failure messages only; 1 and 1.0f both print
// as "1", so it is no basis for comparing.
std::string describe(const Preferences::Value& v) {
    std::ostringstream out;
    std::visit([&](const auto& x) { out << x; }, v);
    return out.str();
}

class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "ridgeline-preferences-XXXXXX").string();
        // mkdtemp fills in the X's of the string it is given. If it fails, the fatal assertion
        // keeps the test body from running without a folder.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        // The overload with an error code does not throw, so a clean-up that fails cannot turn a
        // passed test into a failed one.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Only names the file. It does not exist until a test writes or saves it, so a store opened on
    // it beforehand starts empty.
    fs::path file() const { return dir_ / "preferences.json"; }

    fs::path dir_;
};

TEST_F(PreferencesTest, ValuesOfEveryTypeSurviveSaveAndReload) {
    // The values sit at the edges of their types: the limits of int, the largest, smallest normal
    // and smallest float, both zeros and infinities. The texts try quotes, line breaks and other
    // scripts. Strings with a zero byte are given a length (10 and 3), because a plain literal
    // would end at the zero.
    const std::vector<std::pair<std::string, Preferences::Value>> entries = {
        {"level1:2", 1},
        {"Aim Status", std::string("on")},
        {"", 7},
        {"int max", INT_MAX},
        {"int min", INT_MIN},
        {"minus one", -1},
        {"tenth", 0.1f},
        {"third", 1.0f / 3.0f},
        {"negative zero", -0.0f},
        {"float max", FLT_MAX},
        {"lowest", -FLT_MAX},
        {"smallest normal", FLT_MIN},
        {"smallest", FLT_TRUE_MIN},
        {"odd above 2^24", 16777218.0f},
        {"infinity", std::numeric_limits<float>::infinity()},
        {"minus infinity", -std::numeric_limits<float>::infinity()},
        {"not a number", std::numeric_limits<float>::quiet_NaN()},
        {"MusicValue", std::string("0.8")},
        {"empty string", std::string()},
        {"ünïcødé 🎯 ключ", std::string("значение ✓")},
        {"quote\" back\\slash\ttab\nline", std::string("{\"looks\": \"like json\"}")},
        {std::string("nul\0inside", 10), std::string("a\0b", 3)},
    };
    {
        // The inner scope ends the first store before the second opens, so nothing but the file
        // can carry the values across.
        Preferences p(file());
        for (const auto& [key, value] : entries) {
            if (const auto* i = std::get_if<std::int32_t>(&value)) p.setInt(key, *i);
            else if (const auto* f = std::get_if<float>(&value)) p.setFloat(key, *f);
            else p.setString(key, std::get<std::string>(value));
        }
        ASSERT_TRUE(p.save());
    }
    Preferences reloaded(file());
    EXPECT_TRUE(reloaded.writable());
    // Loading fills the store without counting as a change; otherwise each start would lead to a
    // needless write.
    EXPECT_FALSE(reloaded.dirty());
    ASSERT_EQ(reloaded.entries().size(), entries.size());
    for (const auto& [key, value] : entries) {
        auto it = reloaded.entries().find(key);
        ASSERT_NE(it, reloaded.entries().end()) << key;
        // Compared by bits: with == the NaN entry would fail against itself, and a lost minus sign
        // on zero would go unseen.
        EXPECT_TRUE(sameValue(it->second, value)) << key << ": " << describe(it->second) << " vs " << describe(value);
    }
    EXPECT_EQ(reloaded.getInt("level1:2"), 1);
    EXPECT_EQ(reloaded.getInt("int min"), INT_MIN);
    EXPECT_EQ(reloaded.getFloat("tenth"), 0.1f);
    EXPECT_EQ(reloaded.getString("Aim Status"), "on");
}

TEST_F(PreferencesTest, FileIsTypedVersionedReadableJson) {
    Preferences p(file());
    p.setInt("level1:2", 1);
    p.setFloat("Aim", 0.5f);
    p.setFloat("Sensitivity", 0.1f);
    p.setString("MusicValue", "0.8");
    ASSERT_TRUE(p.save());

    std::string text = readBytes(file());
    // Parsed before comparing, so spacing and key order do not matter here; the exact layout has a
    // test of its own.
    EXPECT_EQ(json::parse(text), json::parse(R"({"format": "ridgeline-preferences", "version": 1, "values": {
        "level1:2": {"int": 1}, "Aim": {"float": 0.5}, "Sensitivity": {"float": 0.1},
        "MusicValue": {"string": "0.8"}}})"));
    // Floats are written with as few digits as read back exactly, not as their double expansion.
    EXPECT_NE(text.find("0.1"), std::string::npos);
    EXPECT_EQ(text.find("0.100000001"), std::string::npos);
}

// Written out by hand for speed, the file keeps the layout it has always had (two-space indents,
// keys in order), escapes included, so files written before and after compare byte for byte.
TEST_F(PreferencesTest, TheFileKeepsItsLayout) {
    Preferences p(file());
    // Nothing was ever set, yet save writes a complete file, with the empty values object on a
    // single line.
    ASSERT_TRUE(p.save());
    EXPECT_EQ(readBytes(file()), "{\n  \"format\": \"ridgeline-preferences\",\n  \"version\": 1,\n  \"values\": {}\n}\n");
    // The quote in the key must be escaped just as in a value, and the three keys are already in
    // the order in which they are written.
    p.setInt("a\"b", -3);
    // JSON has no number for infinity, so the float is written as the text "inf" under its "float"
    // kind.
    p.setFloat("f", std::numeric_limits<float>::infinity());
    // The line break becomes an escape, while the accented letter stays as its UTF-8 bytes.
    p.setString("s", "line\nnext \u00e9");
    ASSERT_TRUE(p.save());
    EXPECT_EQ(readBytes(file()), "{\n  \"format\": \"ridgeline-preferences\",\n  \"version\": 1,\n  \"values\": {\n"
                                 "    \"a\\\"b\": {\n      \"int\": -3\n    },\n"
                                 "    \"f\": {\n      \"float\": \"inf\"\n    },\n"
                                 "    \"s\": {\n      \"string\": \"line\\nnext \u00e9\"\n    }\n  }\n}\n");
}

TEST_F(PreferencesTest, LoadsAHandWrittenFile) {
    // "Whole" has a JSON integer under "float" and must still load as 2.0f, and "Best" uses the
    // text form of infinity. The kind decides the type, not the way the number is written.
    writeBytes(file(), R"({"format": "ridgeline-preferences", "version": 1, "values": {
        "level1:2": {"int": 1}, "Aim": {"float": 0.5}, "Whole": {"float": 2}, "Big": {"int": 2147483647},
        "MusicValue": {"string": "0.8"}, "Best": {"float": "inf"}}})");
    LogCapture log(LogLevel::Warn);
    Preferences p(file());
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(p.getInt("level1:2"), 1);
    EXPECT_EQ(p.getFloat("Aim"), 0.5f);
    EXPECT_EQ(p.getFloat("Whole"), 2.0f);
    EXPECT_EQ(p.getInt("Big"), INT_MAX);
    EXPECT_EQ(p.getString("MusicValue"), "0.8");
    EXPECT_EQ(p.getFloat("Best"), std::numeric_limits<float>::infinity());
    // Reading a file laid out differently from what save would write does not count as a change.
    EXPECT_FALSE(p.dirty());
}

// A value is never converted between types: a read of the wrong type behaves as if the key were
// missing and gives the fallback, or 0 or empty text if none was passed.
TEST(Preferences, TypeMismatchReadsTheFallbackAndSettingReplacesTheType) {
    Preferences p;
    p.setInt("n", 3);
    p.setFloat("f", 1.5f);
    p.setString("s", "text");
    // Key "n" holds the int 3, but asked for as a float it gives 7.5 and not 3.0.
    EXPECT_EQ(p.getFloat("n", 7.5f), 7.5f);
    EXPECT_EQ(p.getString("n", "fallback"), "fallback");
    EXPECT_EQ(p.getInt("f", -4), -4);
    EXPECT_EQ(p.getString("f"), "");
    EXPECT_EQ(p.getInt("s", 9), 9);
    EXPECT_EQ(p.getFloat("s"), 0.0f);
    EXPECT_EQ(p.getInt("missing", 11), 11);
    EXPECT_FALSE(p.hasKey("missing"));

    // Setting "n" as a float replaces the int. A later read as int gets its fallback -1 though the
    // number would fit, and the store still has three entries, not four.
    p.setFloat("n", 2.0f);
    EXPECT_TRUE(p.hasKey("n"));
    EXPECT_EQ(p.getInt("n", -1), -1);
    EXPECT_EQ(p.getFloat("n"), 2.0f);
    p.setString("f", "now text");
    EXPECT_EQ(p.getString("f"), "now text");
    EXPECT_EQ(p.entries().size(), 3u);
}

// The flag decides whether a save is written, so setting a value again must leave it alone, and a
// change however slight must raise it.
TEST_F(PreferencesTest, OnlyRealChangesMakeTheStoreDirty) {
    {
        Preferences base(file());
        base.setInt("i", 1);
        base.setFloat("f", 2.5f);
        base.setFloat("zero", -0.0f);
        // A NaN differs from itself under ==, so a plain comparison would take each repeated set
        // for a change and have the file written over and over.
        base.setFloat("nan", std::numeric_limits<float>::quiet_NaN());
        base.setString("s", "x");
        ASSERT_TRUE(base.save());
    }
    struct Case {
        const char* name;
        std::function<void(Preferences&)> change;
        bool dirty;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The int 1 set as the float 1.0 counts, since the type is part of what is stored; so does 0.0
    // over -0.0, where == would see no difference.
    const std::vector<Case> cases = {
        {"same int", [](Preferences& p) { p.setInt("i", 1); }, false},
        {"same float", [](Preferences& p) { p.setFloat("f", 2.5f); }, false},
        {"same NaN", [&](Preferences& p) { p.setFloat("nan", nan); }, false},
        {"same string", [](Preferences& p) { p.setString("s", "x"); }, false},
        {"delete a missing key", [](Preferences& p) { p.deleteKey("missing"); }, false},
        {"other int", [](Preferences& p) { p.setInt("i", 2); }, true},
        {"same number as another type", [](Preferences& p) { p.setFloat("i", 1.0f); }, true},
        {"zero of the other sign", [](Preferences& p) { p.setFloat("zero", 0.0f); }, true},
        {"other string", [](Preferences& p) { p.setString("s", "y"); }, true},
        {"new key", [](Preferences& p) { p.setInt("new", 0); }, true},
        {"delete a key", [](Preferences& p) { p.deleteKey("s"); }, true},
        {"delete all", [](Preferences& p) { p.deleteAll(); }, true},
    };
    for (const Case& c : cases) {
        // Loaded anew from the same file for each case, since a flag raised by one change would
        // hide the effect of the next.
        Preferences p(file());
        ASSERT_FALSE(p.dirty()) << c.name;
        c.change(p);
        EXPECT_EQ(p.dirty(), c.dirty) << c.name;
    }
    Preferences empty;
    // Clearing a store that is already empty removes nothing, so it is no change.
    empty.deleteAll();
    EXPECT_FALSE(empty.dirty());
}

TEST_F(PreferencesTest, SaveIfDirtyWritesOnlyAfterAChange) {
    Preferences p(file());
    // Returns true when there is nothing to do: the result tells whether the file is up to date,
    // not whether a write took place.
    EXPECT_TRUE(p.saveIfDirty());
    EXPECT_FALSE(fs::exists(file())) << "nothing changed, nothing to write";

    p.setInt("score", 10);
    EXPECT_TRUE(p.dirty());
    EXPECT_TRUE(p.saveIfDirty());
    EXPECT_FALSE(p.dirty());
    EXPECT_EQ(Preferences(file()).getInt("score"), 10);

    // A marker shows whether the file is written again.
    writeBytes(file(), "marker");
    // The store does not look at the file again. It goes by its own flag, so the marker put there
    // from outside stays.
    EXPECT_TRUE(p.saveIfDirty());
    EXPECT_EQ(readBytes(file()), "marker");
    p.setInt("score", 10);
    EXPECT_TRUE(p.saveIfDirty());
    EXPECT_EQ(readBytes(file()), "marker") << "setting the same value is not a change";

    // Now there is a change. The whole file is written from memory, which replaces the marker
    // without reading it.
    p.setInt("score", 11);
    EXPECT_TRUE(p.saveIfDirty());
    EXPECT_EQ(Preferences(file()).getInt("score"), 11);

    writeBytes(file(), "marker");
    EXPECT_TRUE(p.save()) << "save writes even when nothing changed";
    EXPECT_EQ(Preferences(file()).getInt("score"), 11);
}

// One damaged file and what the log should say about it. The bytes are a std::string because one
// case contains a zero byte.
struct CorruptCase {
    const char* name;
    std::string bytes;
    const char* reason;  // a fragment of the logged reason
};

TEST_F(PreferencesTest, FilesNotInOurFormatAreMovedAsideIntact) {
    // Wraps the given text in a correct header, so that a case goes wrong in its values and
    // nowhere else.
    auto doc = [](std::string_view values) {
        return R"({"format": "ridgeline-preferences", "version": 1, "values": )" + std::string(values) + "}";
    };
    // The cases go from the outside in: the syntax, the header, the shape of an entry, the range
    // of its value. Cutting at 60 characters ends the text right after "values": with nothing
    // following. 2147483648 is one more than an int holds, while the 30-digit number fits no
    // 64-bit integer and is parsed as a floating-point number, hence the other reason. 1e39 is
    // valid JSON but beyond the largest float, about 3.4e38.
    const std::vector<CorruptCase> cases = {
        {"empty file", "", "not valid JSON"},
        {"truncated", doc(R"({"a": {"int": 1})").substr(0, 60), "not valid JSON"},
        {"not JSON", "volume=0.5\n", "not valid JSON"},
        {"invalid UTF-8", doc("{\"\xff\xfe\": {\"int\": 1}}"), "not valid JSON"},
        {"binary", std::string("\0\x01\x02\xff", 4), "not valid JSON"},
        {"null", "null", "not a JSON object"},
        {"array", "[1, 2]", "not a JSON object"},
        {"empty object", "{}", "\"format\""},
        {"other format", R"({"format": "other-game", "version": 1, "values": {}})", "\"format\""},
        {"newer version", R"({"format": "ridgeline-preferences", "version": 2, "values": {}})", "unsupported version 2"},
        {"version as text", R"({"format": "ridgeline-preferences", "version": "1", "values": {}})", "\"version\""},
        {"values as array", doc("[]"), "\"values\""},
        {"values missing", R"({"format": "ridgeline-preferences", "version": 1})", "\"values\""},
        {"unexpected member", R"({"format": "ridgeline-preferences", "version": 1, "values": {}, "extra": 1})",
         "unexpected member \"extra\""},
        {"bare value", doc(R"({"a": 1})"), "\"a\""},
        {"two kinds", doc(R"({"a": {"int": 1, "float": 1.0}})"), "\"a\""},
        {"no kind", doc(R"({"a": {}})"), "\"a\""},
        {"unknown kind", doc(R"({"a": {"bool": true}})"), "unknown kind \"bool\""},
        {"int with a fraction", doc(R"({"a": {"int": 1.5}})"), "not a JSON integer"},
        {"int as text", doc(R"({"a": {"int": "1"}})"), "not a JSON integer"},
        {"int above int32", doc(R"({"a": {"int": 2147483648}})"), "out of range"},
        {"int below int32", doc(R"({"a": {"int": -2147483649}})"), "out of range"},
        {"int beyond 64 bits", doc(R"({"a": {"int": 123456789012345678901234567890}})"), "not a JSON integer"},
        {"float as text", doc(R"({"a": {"float": "fast"}})"), "not a float"},
        {"float beyond float range", doc(R"({"a": {"float": 1e39}})"), "not a float"},
        {"string as number", doc(R"({"a": {"string": 5}})"), "not a JSON string"},
    };
    for (const CorruptCase& c : cases) {
        SCOPED_TRACE(c.name);
        // With a folder per case the aside name is still free each time, so the plain
        // ".unreadable" can be expected without a number.
        fs::path folder = dir_ / c.name;
        fs::create_directory(folder);
        fs::path path = folder / "preferences.json";
        fs::path aside = folder / "preferences.json.unreadable";
        writeBytes(path, c.bytes);

        LogCapture log;
        Preferences p(path);
        // A bad file is refused as a whole: no entry is taken from it, not even a sound one. The
        // store stays writable because the file is out of the way.
        EXPECT_TRUE(p.entries().empty());
        EXPECT_TRUE(p.writable());
        EXPECT_FALSE(fs::exists(path));
        EXPECT_EQ(readBytes(aside), c.bytes);
        // One line has to name the file, where it went and the reason; the assertion also guards
        // the read of the first line.
        ASSERT_EQ(log.lines().size(), 1u);
        const LogLine& line = log.lines()[0];
        EXPECT_EQ(line.level, LogLevel::Warn);
        EXPECT_NE(line.text.find(path.string()), std::string::npos) << line.text;
        EXPECT_NE(line.text.find(aside.string()), std::string::npos) << line.text;
        EXPECT_NE(line.text.find(c.reason), std::string::npos) << line.text;

        p.setInt("after", 1);
        EXPECT_TRUE(p.save());
        EXPECT_EQ(readBytes(aside), c.bytes) << "saving must leave the moved-aside file alone";
        EXPECT_EQ(Preferences(path).getInt("after"), 1);
        // No backup is in the list: the bad file had been moved away, so the save had nothing to
        // replace.
        EXPECT_EQ(listFolder(folder), (std::vector<std::string>{"preferences.json", "preferences.json.unreadable"}));
    }
}

TEST_F(PreferencesTest, AFolderInPlaceOfTheFileIsMovedAside) {
    // A folder cannot be read as a file, and with something in it it cannot simply be replaced by
    // one either, so it has to be moved with its contents.
    fs::create_directories(file() / "inside");
    LogCapture log;
    Preferences p(file());
    EXPECT_EQ(countLines(log, LogLevel::Warn), 1);
    EXPECT_TRUE(fs::is_directory(dir_ / "preferences.json.unreadable" / "inside"));
    p.setString("k", "v");
    EXPECT_TRUE(p.save());
    EXPECT_EQ(Preferences(file()).getString("k"), "v");
}

// The plain name and number 2 are taken, so the third file gets 3. The earlier ones must keep
// their bytes, since each may be the last copy of somebody's values.
TEST_F(PreferencesTest, MovingAsideNeverOverwritesEarlierAsideFiles) {
    writeBytes(dir_ / "preferences.json.unreadable", "first");
    writeBytes(dir_ / "preferences.json.unreadable-2", "second");
    writeBytes(file(), "third {");
    LogCapture log;
    Preferences p(file());
    EXPECT_TRUE(log.contains((dir_ / "preferences.json.unreadable-3").string()));
    EXPECT_EQ(readBytes(dir_ / "preferences.json.unreadable"), "first");
    EXPECT_EQ(readBytes(dir_ / "preferences.json.unreadable-2"), "second");
    EXPECT_EQ(readBytes(dir_ / "preferences.json.unreadable-3"), "third {");
    EXPECT_FALSE(fs::exists(file()));
}

TEST_F(PreferencesTest, AFileThatCannotBeMovedAsideIsNeverWritten) {
    // Running as root defeats permissions, so every name the file could be moved to is taken.
    writeBytes(dir_ / "preferences.json.unreadable", "taken");
    // Together with the plain name this fills 100 names, up to 100 itself. The test relies on the
    // load giving up there; if it tried more names, the file would be moved after all.
    for (int i = 2; i <= 100; ++i) writeBytes(dir_ / ("preferences.json.unreadable-" + std::to_string(i)), "taken");
    const std::string bytes = "{ precious but unreadable";
    writeBytes(file(), bytes);
    const std::vector<std::string> before = listFolder(dir_);

    LogCapture log;
    Preferences p(file());
    // If the file can be neither read nor moved, a save would destroy it, so the store gives up
    // writing instead. That is logged as an error, where a file moved aside gives a warning.
    EXPECT_FALSE(p.writable());
    EXPECT_TRUE(p.entries().empty());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
    EXPECT_TRUE(log.contains(file().string()));

    // Changes still work in memory.
    p.setInt("volume", 3);
    EXPECT_EQ(p.getInt("volume"), 3);
    EXPECT_TRUE(p.dirty());
    log.clear();
    // The quiet call fails without a line, as it may come every frame; the explicit save below
    // fails as well but does log, since somebody asked for it.
    EXPECT_FALSE(p.saveIfDirty());
    EXPECT_TRUE(log.lines().empty()) << "the load already said changes stay in memory";
    EXPECT_FALSE(p.save());
    EXPECT_EQ(countLines(log, LogLevel::Error), 1);
    // The change has not reached a file, so it still counts as unsaved.
    EXPECT_TRUE(p.dirty());
    EXPECT_EQ(readBytes(file()), bytes);
    // The folder still has the names it had before the load: no temporary file, no backup, nothing
    // moved.
    EXPECT_EQ(listFolder(dir_), before);
}

TEST_F(PreferencesTest, SaveCreatesMissingFoldersAndLeavesNoTemporaryFile) {
    // Neither folder exists yet, and one has a space in its name.
    fs::path nested = dir_ / "data home" / "ridgeline" / "preferences.json";
    Preferences p(nested);
    p.setInt("a", 1);
    ASSERT_TRUE(p.save());
    p.setInt("a", 2);
    ASSERT_TRUE(p.save());
    // The third save has no change to write but still replaces the file. The first left 1 in the
    // file, the second 2 with 1 in the backup, and the third moves that 2 into the backup, which
    // is why both read 2 below.
    ASSERT_TRUE(p.save());
    // Beside the file only the backup of the one it replaced, no temporary file.
    EXPECT_EQ(listFolder(nested.parent_path()), (std::vector<std::string>{"preferences.json", "preferences.json.backup"}));
    EXPECT_EQ(Preferences(nested).getInt("a"), 2);
    EXPECT_EQ(Preferences(nested.string() + ".backup").getInt("a"), 2);
}

TEST_F(PreferencesTest, AFailedSaveKeepsTheValuesAndReportsOnce) {
    struct Case {
        const char* name;
        fs::path file;
        // One callable puts the obstacle in place, the other takes it away, so the same store can
        // be seen failing and then succeeding.
        std::function<void()> block, unblock;
    };
    // Root can write anywhere, so saves are made to fail by what is in the way, not by permissions.
    const fs::path underAFile = dir_ / "plain file" / "preferences.json";
    const fs::path ontoAFolder = dir_ / "folder target" / "preferences.json";
    const std::vector<Case> cases = {
        {"parent folder is a file", underAFile, [&] { writeBytes(underAFile.parent_path(), "x"); },
         [&] { fs::remove(underAFile.parent_path()); }},
        {"target is a folder", ontoAFolder, [&] { fs::create_directories(ontoAFolder / "content"); },
         [&] { fs::remove_all(ontoAFolder); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Opened before the obstacle is there. The other way round, the load would meet the folder
        // and move it aside, and the save would not fail.
        Preferences p(c.file);
        c.block();
        p.setInt("kept", 5);

        LogCapture log;
        EXPECT_FALSE(p.saveIfDirty());
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
        EXPECT_TRUE(log.contains(c.file.string()));
        // A failed save must leave the flag up and the values in place, or the change would be
        // lost without a later attempt.
        EXPECT_TRUE(p.dirty());
        EXPECT_EQ(p.getInt("kept"), 5);
        // In the first case the parent is a plain file and cannot be listed. In the second the
        // only name left is the folder that stands in the way.
        if (fs::is_directory(c.file.parent_path())) {
            EXPECT_EQ(listFolder(c.file.parent_path()), std::vector<std::string>{"preferences.json"}) << "no temporary file";
        }

        // Every frame calls saveIfDirty: a failure is not retried (nor logged) until something changes.
        EXPECT_FALSE(p.saveIfDirty());
        EXPECT_EQ(log.lines().size(), 1u);
        // A new change allows one more attempt and with it one more line, making two; the explicit
        // save then tries without waiting for a change and adds the third.
        p.setInt("more", 6);
        EXPECT_FALSE(p.saveIfDirty());
        EXPECT_EQ(log.lines().size(), 2u);
        EXPECT_FALSE(p.save());
        EXPECT_EQ(log.lines().size(), 3u);

        // With the way free, the values set during the failures are written together, both the
        // first and the later one.
        c.unblock();
        EXPECT_TRUE(p.save());
        EXPECT_FALSE(p.dirty());
        Preferences reloaded(c.file);
        EXPECT_EQ(reloaded.getInt("kept"), 5);
        EXPECT_EQ(reloaded.getInt("more"), 6);
    }
}

// Without a path there is nowhere to write, but saving still succeeds and clears the flag, so
// calling code need not treat such a store differently.
TEST(Preferences, AStoreInMemoryWritesNothing) {
    Preferences p;
    EXPECT_TRUE(p.file().empty());
    EXPECT_TRUE(p.writable());
    p.setString("k", "v");
    EXPECT_TRUE(p.dirty());
    EXPECT_TRUE(p.saveIfDirty());
    EXPECT_FALSE(p.dirty());
    EXPECT_TRUE(p.save());
    EXPECT_EQ(p.getString("k"), "v");
}

TEST(Preferences, RefusesTextThatIsNotUtf8) {
    Preferences p;
    // Each text breaks another rule of UTF-8: a byte that never occurs, a slash in an overlong
    // form, a surrogate half, a code point above U+10FFFF, and a three-byte character cut off
    // after two.
    const std::vector<std::string> bad = {"\xff", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "abc\xe2\x82"};
    for (const std::string& text : bad) {
        LogCapture log;
        // The bad text is tried as a key and then as a value, which gives two errors per round.
        // Both are refused when set, so the text cannot spoil a later save of the other entries.
        p.setInt(text, 1);
        p.setString("key", text);
        EXPECT_EQ(countLines(log, LogLevel::Error), 2);
    }
    EXPECT_TRUE(p.entries().empty());
    EXPECT_FALSE(p.dirty());
}

TEST(Preferences, ReportsEntriesInKeyOrderAsTypedJson) {
    Preferences p;
    p.setString("level1:2", "done");
    p.setFloat("Aim Status", 0.25f);
    p.setInt("b", -3);
    p.setInt("a", 4);

    std::vector<std::string> keys;
    for (const auto& [key, value] : p.entries()) keys.push_back(key);
    // Keys are ordered by their bytes: the capital A comes before the small letters, so "Aim
    // Status" stands ahead of "a".
    EXPECT_EQ(keys, (std::vector<std::string>{"Aim Status", "a", "b", "level1:2"}));
    // The position in the variant tells the type: 0 is the int, 1 the float.
    EXPECT_EQ(p.entries().at("b").index(), 0u);
    EXPECT_EQ(p.entries().at("Aim Status").index(), 1u);

    // Gives the bare values, without the kind that the file wraps around each of them. The float
    // is 0.25, which binary holds exactly, so comparing with the parsed number is sound.
    json j = p.toJson();
    EXPECT_EQ(j, json::parse(R"({"Aim Status": 0.25, "a": 4, "b": -3, "level1:2": "done"})"));
    EXPECT_TRUE(j["a"].is_number_integer());
    EXPECT_TRUE(j["Aim Status"].is_number_float());
    EXPECT_TRUE(j["level1:2"].is_string());
}

TEST_F(PreferencesTest, BackgroundSavesReachTheFileAndTheLatestValuesWin) {
    {
        Preferences p(file());
        p.setInt("score", 1);
        // Hands over the values as they are now. Changes made afterwards belong to the next save,
        // and the store can be read and changed without waiting for the write.
        p.saveInBackground();
        // Changed while the first write may still be in flight: read at once, written next.
        p.setInt("score", 2);
        p.setString("name", "kept aside");
        p.deleteKey("missing");
        EXPECT_EQ(p.getInt("score"), 2);
        EXPECT_EQ(p.getString("name"), "kept aside");
        // Waits for the write and reports how it went. It does not hand over the newer changes
        // itself, so the store stays dirty until saveInBackground is called again.
        EXPECT_TRUE(p.flush());
        EXPECT_TRUE(p.dirty()) << "the second change is not in the file yet";
        p.saveInBackground();
        EXPECT_TRUE(p.flush());
        EXPECT_FALSE(p.dirty());
        Preferences reloaded(file());
        EXPECT_EQ(reloaded.getInt("score"), 2);
        EXPECT_EQ(reloaded.getString("name"), "kept aside");

        // A snapshot handed over is written before the store goes away.
        p.setInt("score", 3);
        p.saveInBackground();
        // Deleted after the hand-over, so the key is gone from memory but still part of what is
        // being written. The store ends here without another save, and the file is expected to
        // have score 3 together with the name.
        p.deleteKey("name");
        EXPECT_FALSE(p.hasKey("name"));
        EXPECT_EQ(p.entries().size(), 1u);
    }
    Preferences last(file());
    EXPECT_EQ(last.getInt("score"), 3);
    EXPECT_EQ(last.getString("name"), "kept aside") << "a change never handed over is not written by the destructor";
}

// The caller may ask for a save every frame, so a lasting failure must not be tried and logged
// each time; it waits until a value changes.
TEST_F(PreferencesTest, ABackgroundSaveThatFailsIsReportedOnceAndWaitsForAChange) {
    Preferences p(dir_ / "plain file" / "preferences.json");
    // Put there after the store was opened, so the load has nothing to complain about and the
    // failure belongs to the save alone.
    writeBytes(dir_ / "plain file", "x");
    p.setInt("kept", 5);
    LogCapture log;
    p.saveInBackground();
    EXPECT_FALSE(p.flush());
    EXPECT_EQ(countLines(log, LogLevel::Error), 1);
    for (int frame = 0; frame < 3; ++frame) p.saveInBackground();
    // The three calls before it handed nothing over, so this flush has no failed write to report.
    // It says nothing about the earlier change, which is still unsaved, as the flag shows.
    EXPECT_TRUE(p.flush());
    EXPECT_EQ(countLines(log, LogLevel::Error), 1);
    EXPECT_TRUE(p.dirty());
    EXPECT_EQ(p.getInt("kept"), 5);
}

// A correct file whose level1:2 is 1. A missing key reads 0, so this one number tells whether a
// load took the file or fell back to defaults.
const std::string kGood = R"({"format": "ridgeline-preferences", "version": 1, "values": {"level1:2": {"int": 1}}})";

TEST_F(PreferencesTest, AGoodFileIsKeptAsTheBackupWhenASaveReplacesIt) {
    const fs::path backup = dir_ / "preferences.json.backup";
    {
        Preferences p(file());
        p.setInt("level1:2", 1);
        ASSERT_TRUE(p.save());
        EXPECT_FALSE(fs::exists(backup)) << "the first save replaces nothing";
        // Kept to show that the backup is byte for byte the file that the second save replaced,
        // not a newly written version of it.
        const std::string first = readBytes(file());
        p.setInt("level1:3", 1);
        ASSERT_TRUE(p.save());
        EXPECT_EQ(readBytes(backup), first);
    }
    // A file moved aside is not good: saving after it keeps the last good backup.
    const std::string lastGood = readBytes(backup);
    // The load moves this file away, so the next save finds nothing to replace. Had the garbage
    // been kept as the backup, the last good values would be gone.
    writeBytes(file(), "{ garbage");
    Preferences p(file());
    p.setInt("more", 1);
    ASSERT_TRUE(p.save());
    EXPECT_EQ(readBytes(backup), lastGood);
    EXPECT_EQ(readBytes(dir_ / "preferences.json.unreadable"), "{ garbage");
}

// Two things are decided for each case: where the values come from, and whether the file may be
// written afterwards. A broken file is moved and replaced, while one that may not be opened could
// still be good, so it stays and the store is not writable even if the backup supplied the values.
TEST_F(PreferencesTest, ABadFileFallsBackToItsBackupThenToDefaults) {
    struct Case {
        const char* name;
        std::optional<std::string> main;  // nullopt: a file the load may not open (its bytes: kGood)
        std::optional<std::string> backup;
        int expectedLevel;                // "level1:2" as loaded (0: defaults)
        LogLevel lineLevel;
        const char* says;                 // a fragment of the one line
        bool writable;
    };
    const std::vector<Case> cases = {
        {"corrupt, good backup", "{ broken", kGood, 1, LogLevel::Warn, "starting with the values of the backup", true},
        {"corrupt, no backup", "{ broken", std::nullopt, 0, LogLevel::Warn, "starting with defaults", true},
        {"corrupt, corrupt backup", "{ broken", "also broken", 0, LogLevel::Warn, "could not be loaded either", true},
        {"not ours, good backup", R"({"format": "x"})", kGood, 1, LogLevel::Warn, ".backup", true},
        {"denied, good backup", std::nullopt, kGood, 1, LogLevel::Error, "left it in place", false},
        {"denied, no backup", std::nullopt, std::nullopt, 0, LogLevel::Error, "are not saved", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path folder = dir_ / c.name;
        fs::create_directory(folder);
        const fs::path path = folder / "preferences.json";
        // For the denied cases the file is sound and only its opening is refused, so its bytes can
        // be compared afterwards to show it was left alone.
        const std::string mainBytes = c.main.value_or(kGood);
        writeBytes(path, mainBytes);
        if (c.backup) writeBytes(folder / "preferences.json.backup", *c.backup);
        // Root opens anything, so a refused open is made by the hook.
        Preferences::faults().openError = [&](const fs::path& p) { return !c.main && p == path ? EACCES : 0; };

        LogCapture log;
        Preferences p(path);
        // Reset right after the load: the hook is shared by the stores that follow and holds
        // references to this round's variables, which are gone when the round ends.
        Preferences::faults().openError = nullptr;
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].level, c.lineLevel);
        EXPECT_TRUE(log.contains(path.string()));
        EXPECT_TRUE(log.contains(c.says)) << log.lines()[0].text;
        EXPECT_EQ(p.getInt("level1:2"), c.expectedLevel);
        EXPECT_EQ(p.writable(), c.writable);

        p.setInt("played", 1);
        log.clear();
        // Stands for three frames of play. In the writable cases the new value is saved; in the
        // denied ones nothing is, and neither may log anything further.
        for (int frame = 0; frame < 3; ++frame) p.saveInBackground();
        p.flush();
        EXPECT_TRUE(log.lines().empty()) << "said once, at the load";
        if (!c.main) {
            EXPECT_EQ(readBytes(path), mainBytes) << "a file that may not be opened stays as it is";
            EXPECT_FALSE(fs::exists(folder / "preferences.json.unreadable"));
        } else {
            EXPECT_EQ(readBytes(folder / "preferences.json.unreadable"), mainBytes);
            Preferences reloaded(path);
            // The values taken from the backup must have gone into the new file along with the new
            // entry; with a broken backup, or none, the level stays 0.
            EXPECT_EQ(reloaded.getInt("level1:2"), c.expectedLevel);
            EXPECT_EQ(reloaded.getInt("played"), 1);
        }
        if (c.backup) {
            // The save that follows a bad load replaces no file, so it must not touch the backup
            // either, not even a broken one.
            EXPECT_EQ(readBytes(folder / "preferences.json.backup"), *c.backup) << "the backup is kept";
        }
    }
}

TEST_F(PreferencesTest, TemporaryFilesOfKilledSavesAreRemovedAtTheNextStart) {
    // Forked only to get a process id that was in use and no longer is: the child exits at once
    // and is waited for.
    pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    // The process id in the name tells whose temporary file it is. The writer being gone marks the
    // file as a leftover.
    const std::string dead = "preferences.json.tmp-" + std::to_string(gone) + "-7";
    const std::string running = "preferences.json.tmp-1-0";  // process 1 is always alive
    writeBytes(dir_ / dead, "half a sa");
    writeBytes(dir_ / running, "being written");
    // Belongs to another file by its name, so it has to stay whatever process it mentions.
    writeBytes(dir_ / "other.json.tmp-1-0", "not ours");
    writeBytes(file(), kGood);
    Preferences p(file());
    EXPECT_EQ(p.getInt("level1:2"), 1);
    EXPECT_EQ(listFolder(dir_), (std::vector<std::string>{"other.json.tmp-1-0", "preferences.json", running}));
}

TEST_F(PreferencesTest, ABadFileGivesOneShortLineWithItsPlaceAndReason) {
    auto doc = [](std::string_view values) {
        return R"({"format": "ridgeline-preferences", "version": 1, "values": )" + std::string(values) + "}";
    };
    // A million characters, to see that neither a value, a key nor plain garbage of that size is
    // copied into the log.
    const std::string huge(1'000'000, 'x');
    struct Case {
        const char* name;
        std::string bytes;
        const char* place;
        const char* reason;
    };
    // The place is a JSON pointer, in which a slash inside a key is written ~1 and a tilde ~0, so
    // the key "a/~b" appears as "a~1~0b". In the syntax case the closing brace added by the helper
    // stands where the value of b's int should be, so the place is "/values/b/int". For the huge
    // key only its beginning is looked for, as the rest must be cut.
    const std::vector<Case> cases = {
        {"syntax", doc(R"({"a": {"int": 1}, "b": {"int": })"), "/values/b/int", "syntax error"},
        {"number overflow", doc(R"({"a": {"float": 1e400}})"), "/values/a/float", "number overflow"},
        {"wrong type", doc(R"({"a": {"string": 5}})"), "/values/a/string", "not a JSON string"},
        {"key with a slash", doc(R"({"a/~b": {"int": true}})"), "/values/a~1~0b/int", "not a JSON integer"},
        {"garbage", huge, "the top", "not valid JSON"},
        {"huge string in a float", doc(R"({"a": {"float": ")" + huge + "\"}}"), "/values/a/float", "not a float"},
        {"huge unterminated string", doc(R"({"a": {"string": ")" + huge), "/values/a/string", "not valid JSON"},
        {"huge key", doc("{\"" + huge + R"(": {"int": "1"}})"), "/values/xxxx", "not a JSON integer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path folder = dir_ / c.name;
        fs::create_directory(folder);
        const fs::path path = folder / "preferences.json";
        writeBytes(path, c.bytes);
        LogCapture log;
        Preferences p(path);
        ASSERT_EQ(log.lines().size(), 1u);
        const std::string& line = log.lines()[0].text;
        EXPECT_NE(line.find(path.string()), std::string::npos) << line;
        EXPECT_NE(line.find(c.place), std::string::npos) << line;
        EXPECT_NE(line.find(c.reason), std::string::npos) << line;
        // The limit covers the whole line, paths included, so it leaves room for the folder names
        // but not for a million characters.
        EXPECT_LT(line.size(), 700u) << "quotes only a short excerpt";
    }
}

// Sets (or, given nullopt, unsets) an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        // Copied into a string at once, because the pointer from getenv may no longer be valid
        // after the variable is set.
        if (const char* old = std::getenv(name)) old_ = old;
        // The final 1 makes setenv replace an existing value; with 0 a variable that was already
        // set would keep its old one.
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }
    // Puts back what was found. A variable that did not exist is removed again and not left behind
    // as an empty one, since the two are not the same to a program reading it.
    ~ScopedEnv() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }
    // A copy would restore the variable a second time, possibly after somebody else had set it, so
    // copying is ruled out.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; the uses below pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(Preferences, DefaultPathFollowsTheXdgDataHome) {
    struct Case {
        std::optional<std::string> dataHome;
        std::string expected;
    };
    // Only the absolute path is followed. In the other three rows the result has to come from
    // HOME, and the relative path must not lead to a file that depends on the folder the game was
    // started in.
    const std::vector<Case> cases = {
        {"/data/home", "/data/home/ridgeline/preferences.json"},
        {std::nullopt, "/home/player/.local/share/ridgeline/preferences.json"},
        {"", "/home/player/.local/share/ridgeline/preferences.json"},
        {"relative/data", "/home/player/.local/share/ridgeline/preferences.json"},
    };
    // Set for the whole test so that the expected paths do not depend on who runs it.
    ScopedEnv home("HOME", "/home/player");
    for (const Case& c : cases) {
        // Lives for one round, so the variable is back at its earlier state before the next row
        // sets it.
        ScopedEnv data("XDG_DATA_HOME", c.dataHome);
        EXPECT_EQ(Preferences::defaultPath(), fs::path(c.expected)) << c.dataHome.value_or("(unset)");
    }
}

}  // namespace
}  // namespace rl
