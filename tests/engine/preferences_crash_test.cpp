// A save killed at any of its moments, as by a crash or a power cut: the next start finds the
// old values or the new ones, never a mix, never defaults in place of saved data, and no
// temporary file left over.
#include "engine/scene/preferences.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace rl {
namespace {
namespace fs = std::filesystem;
using Step = Preferences::SaveStep;

using Values = std::vector<std::pair<std::string, int>>;

void setAll(Preferences& p, const Values& values) {
    for (const auto& [key, value] : values) p.setInt(key, value);
}

// True only for exactly these values. The size check rules out extra entries, and value + 1 as the
// fallback means an entry of another type cannot pass: an "Aim" stored as text would read 4 where
// 3 is wanted.
bool holds(const Preferences& p, const Values& values) {
    if (p.entries().size() != values.size()) return false;
    for (const auto& [key, value] : values)
        if (!p.hasKey(key) || p.getInt(key, value + 1) != value) return false;
    return true;
}

TEST(PreferencesCrash, ASaveKilledAtAnyMomentLosesNothing) {
    const Values oldValues = {{"level1:2", 1}, {"level1:3", 1}, {"Aim", 3}};
    // Differs from the old set by one added key and one changed number, so a file with only part
    // of the changes matches neither set.
    const Values newValues = {{"level1:2", 1}, {"level1:3", 1}, {"level1:4", 1}, {"Aim", 7}};
    // The last entry names no step: that child is not killed and its save runs to the end.
    const std::vector<std::optional<Step>> steps = {
        Step::CreatedTemporary, Step::WroteHalf, Step::Wrote,    Step::Synced, Step::Closed,
        Step::LinkedBackup,     Step::ReplacedBackup, Step::Renamed, Step::Done, std::nullopt};
    struct Scenario {
        const char* name;
        bool fileBefore;    // a good file with the old values is there (else: the first save)
        bool backupBefore;  // and a backup of it from an earlier save
    };
    const std::vector<Scenario> scenarios = {
        {"first save", false, false},
        {"overwrite", true, false},
        {"overwrite with a backup", true, true},
    };

    // mkdtemp writes the final name over the X's in place, so it needs a string of its own that
    // can be changed.
    std::string pattern = (fs::temp_directory_path() / "ridgeline-crash-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path root = pattern;
    for (const Scenario& s : scenarios) {
        for (std::size_t k = 0; k < steps.size(); ++k) {
            SCOPED_TRACE(std::string(s.name) + ", killed at step " + (steps[k] ? std::to_string(static_cast<int>(*steps[k])) : "none"));
            const fs::path folder = root / (std::string(s.name) + std::to_string(k));
            fs::create_directories(folder);
            const fs::path file = folder / "preferences.json";
            if (s.fileBefore) {
                Preferences before(file);
                setAll(before, oldValues);
                ASSERT_TRUE(before.save());
                if (s.backupBefore) {
                    // The same value again changes nothing, but save writes regardless, and this
                    // second save is what leaves a backup. File and backup then both hold the old
                    // values.
                    before.setInt("Aim", 3);
                    ASSERT_TRUE(before.save());
                    ASSERT_TRUE(fs::exists(folder / "preferences.json.backup"));
                }
            }

            // The save runs in a process of its own, so it can really be cut off while this one
            // lives on to inspect the folder.
            pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                const std::optional<Step> at = steps[k];
                // Set in the child only; the parent's own stores run without the hook.
                Preferences::faults().atSaveStep = [at](Step step) {
                    // _exit ends the process on the spot, without destructors or buffered output
                    // being finished. Status 3 is set apart from the 0 and 1 a completed save
                    // reports.
                    if (at && step == *at) ::_exit(3);
                };
                Preferences p(file);
                // The child has loaded the old values, so they are cleared to make the saved set
                // exactly the new one.
                p.deleteAll();
                setAll(p, newValues);
                ::_exit(p.save() ? 0 : 1);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status));
            const bool stepReached = WEXITSTATUS(status) == 3;
            // Only the backup's steps may pass unreached: a first save has nothing to keep.
            EXPECT_TRUE(stepReached || !steps[k] || (!s.fileBefore && (*steps[k] == Step::LinkedBackup ||
                                                                          *steps[k] == Step::ReplacedBackup)))
                << "exit status " << WEXITSTATUS(status);
            if (!steps[k]) {
                EXPECT_EQ(WEXITSTATUS(status), 0);
            }

            Preferences after(file);
            // Before a first save there are no old values, so an empty store is what "old" means
            // there.
            const bool isOld = s.fileBefore ? holds(after, oldValues) : after.entries().empty();
            const bool isNew = holds(after, newValues);
            EXPECT_TRUE(isOld || isNew) << "a mix, or saved values lost";
            // A child that was not stopped has finished its save, and then the old values are no
            // longer good enough.
            if (!stepReached) {
                EXPECT_TRUE(isNew);
            }
            // A backup present at any of the moments must be complete; it is read by opening it as
            // a store of its own.
            if (fs::exists(folder / "preferences.json.backup")) {
                EXPECT_TRUE(holds(Preferences(folder / "preferences.json.backup"), oldValues));
            }
            // Looked at after the load above, because it is that load which has to clear away what
            // the killed child left.
            for (const auto& entry : fs::directory_iterator(folder)) {
                EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
            }
        }
    }
    std::error_code ec;
    fs::remove_all(root, ec);
}

}  // namespace
}  // namespace rl
