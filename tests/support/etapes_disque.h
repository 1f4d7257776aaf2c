// Tests of the order in which copies reach the disk: the steps that the
// backup, the restore, the copy of a file and the duplication take (syncs,
// renames, removals), recorded as text, made to fail, or used as the points
// where a child process is killed.
#pragma once
#include "common/durabilite.h"

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

// The errno that a kind of step fails with (the step not made).
using RefusEtapes = std::map<EtapeDisque, int>;

// Records the steps while it lives, each as "<kind> <path>" or "<kind>
// <path> > <target>", paths relative to `base`; kinds: "fichier", "système",
// "dossier", "renommage", "échange", "suppression". The steps of a kind in
// `refus` fail as told.
class EtapesEnregistrees {
public:
    explicit EtapesEnregistrees(const std::filesystem::path& base, RefusEtapes refus = {});
    ~EtapesEnregistrees();
    EtapesEnregistrees(const EtapesEnregistrees&) = delete;
    EtapesEnregistrees& operator=(const EtapesEnregistrees&) = delete;
    [[nodiscard]] const std::vector<std::string>& etapes() const;
    // Adds a step of the test's own (a callback reached, say) to the record.
    void noter(const std::string& etape);
};

// The disk steps that `operation` takes in this process.
[[nodiscard]] int CompterEtapesDisque(const std::function<void()>& operation, const RefusEtapes& refus = {});
// Runs `operation` in a child process killed by SIGKILL just before its disk
// step `arret` (from 1); true when it was killed, false when it ended first.
[[nodiscard]] bool ExecuterTueALEtape(const std::function<void()>& operation, int arret, const RefusEtapes& refus = {});
