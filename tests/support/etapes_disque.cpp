/*
 * Puts a callback in crochetEtapeDisque that either writes each disk step down as text or counts
 * it and kills the process at a chosen one. Both callbacks share one static state, so a recording
 * and a count must not overlap: starting or ending either one replaces the state and the hook.
 * What a callback returns is the errno for the step, 0 to let it go on.
 */
#include "support/etapes_disque.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct Etat {
    fs::path base;
    std::vector<std::string> etapes;
    RefusEtapes refus;
    int compte = 0;
    int arret = 0;   // never when 0
};

Etat& etat()
{
    static Etat e;
    return e;
}

const char* genre(EtapeDisque e)
{
    switch (e) {
    case EtapeDisque::SynchroFichier: return "fichier";
    case EtapeDisque::SynchroSysteme: return "système";
    case EtapeDisque::SynchroDossier: return "dossier";
    case EtapeDisque::Renommage: return "renommage";
    case EtapeDisque::Echange: return "échange";
    case EtapeDisque::Suppression: return "suppression";
    }
    return "?";
}

int refus(EtapeDisque e)
{
    const auto r = etat().refus.find(e);
    return r == etat().refus.end() ? 0 : r->second;
}

int enregistrer(EtapeDisque e, const fs::path& chemin, const fs::path& cible)
{
    // Worked out from the text of the paths alone, so a file that is not there yet, or no longer,
    // still gets its name.
    std::string t = std::string(genre(e)) + " " + chemin.lexically_relative(etat().base).string();
    if (!cible.empty()) t += " > " + cible.lexically_relative(etat().base).string();
    etat().etapes.push_back(std::move(t));
    return refus(e);
}

int compter(EtapeDisque e, const fs::path&, const fs::path&)
{
    // Counted before the comparison: with arret 3, two steps pass and the third kills. With 0 it
    // never matches, the count being 1 at the first step.
    if (++etat().compte == etat().arret) ::raise(SIGKILL);
    return refus(e);
}

} // namespace

EtapesEnregistrees::EtapesEnregistrees(const fs::path& base, RefusEtapes refus)
{
    etat() = Etat{base, {}, std::move(refus)};
    crochetEtapeDisque = enregistrer;
}

EtapesEnregistrees::~EtapesEnregistrees()
{
    crochetEtapeDisque = nullptr;
    etat() = Etat{};
}

const std::vector<std::string>& EtapesEnregistrees::etapes() const { return etat().etapes; }

void EtapesEnregistrees::noter(const std::string& etape) { etat().etapes.push_back(etape); }

int CompterEtapesDisque(const std::function<void()>& operation, const RefusEtapes& refus)
{
    etat() = Etat{{}, {}, refus};
    crochetEtapeDisque = compter;
    operation();
    crochetEtapeDisque = nullptr;
    const int n = etat().compte;
    etat() = Etat{};
    return n;
}

bool ExecuterTueALEtape(const std::function<void()>& operation, int arret, const RefusEtapes& refus)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Set in the child only, so the parent's state and hook stay as they were.
        etat() = Etat{{}, {}, refus, 0, arret};
        crochetEtapeDisque = compter;
        operation();
        ::_exit(0);
    }
    int statut = 0;
    ::waitpid(pid, &statut, 0);
    return WIFSIGNALED(statut) && WTERMSIG(statut) == SIGKILL;
}
