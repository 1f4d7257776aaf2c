// The renames of imported files that wait (their rows posted, the file not yet
// rewritten without them): the list that a dossier keeps of them, its
// reading, writing and repair, their retries at each opening, and the end of
// the waits whose file is gone. What an import checks against the lists is in
// controle_attentes_import.h. A list that cannot be read is never taken for a
// damaged one: it is said, left as it is, and keeps every outside file from
// being imported until it can be read; only a list read and found damaged is
// set aside and made again.
#pragma once
#include "common/erreur.h"
#include "storage/journal_annulation.h"

#include <filesystem>
#include <string>
#include <vector>

struct Contexte;

// HP2 messages of the list of renames waiting: damaged, said at each opening
// (words: the list, what is wrong with it); set aside and made again from
// what could be trusted of it (words: the name it is kept under, the files
// whose wait was lost, as far as they could be read), its names all read, or
// not (part of it could not be read: other waits may be lost unnamed).
inline constexpr int kHp2AttentesEndommagees = 1253;
inline constexpr int kHp2AttentesMisesDeCote = 1255;
inline constexpr int kHp2AttentesMisesDeCoteEnPartie = 1280;
// HP2 messages of several renames waiting at once, in one notice (word: the
// files, one a line, each with its reason); the question that ends those
// whose file is not found, which the repair asks (word: the files).
inline constexpr int kHp2ExterieursEnAttente = 1256;
inline constexpr int kHp2ExterieursIntrouvables = 1257;
// HP2 message: the renames of a group made could not join the list, which
// could not be read (words: the list, the system's reason); the group's
// journal is kept, and they join it at the next opening.
inline constexpr int kHp2AttentesNonNotees = 1281;
// HP2 message: an import refused because the list of the dossier could not
// be read, and may name the file (words: the file, the list).
inline constexpr int kHp2ExterieurAttentesIllisibles = 1282;
// HP2 message: the repair stopped on the list, which could not be read; it
// is left as it is (words: the list, the system's reason).
inline constexpr int kHp2AttentesIllisiblesReparation = 1320;

// The outside renames that a stop left unmade and that could not be finished
// when the journal was rolled back (the file's folder not reachable) are kept
// in the dossier folder, beside the journal at `journal` ("S-TVB_RE." and the
// dossier suffix), until they are.
[[nodiscard]] std::filesystem::path CheminListeAttentes(const std::filesystem::path& journal);

// Why the renames waiting are tried again, which decides what is said.
enum class RepriseAttentes {
    // At the opening of the dossier: those still waiting said in one notice
    // (kHp2ExterieurEnAttente for one file, kHp2ExterieursEnAttente for
    // several); a damaged list said (kHp2AttentesEndommagees), left as it is.
    Ouverture,
    // At the repair: a damaged list set aside and made again first
    // (RemettreEnEtatAttentes); then as at the opening, except for the files
    // not found, asked about in one question (kHp2ExterieursIntrouvables). A
    // list that cannot be read is kHp2AttentesIllisiblesReparation.
    Reparation,
    // The user's answer to that question: the waits whose file is still not
    // found end (their rows stay posted); the others are kept, unsaid.
    CesserIntrouvables,
};
// Each rename waiting is tried again, in order (only those of file `seul`
// when given, each still waiting then said by kHp2ExterieurEnAttente): `avis`
// gets, naming the file, those found changed since (kHp2ExterieurModifie,
// then forgotten) and those still out of reach (kept), as `reprise` says. A
// list that cannot be read is that failure, naming it, and stays as it is
// (with `seul`: kHp2ExterieurAttentesIllisibles, the file refused).
[[nodiscard]] Resultat ReprendreRemplacementsExterieurs(const std::filesystem::path& journal,
                                                        std::vector<Erreur>& avis,
                                                        const std::filesystem::path& seul = {},
                                                        RepriseAttentes reprise = RepriseAttentes::Ouverture);

// The list of renames waiting, as read. The program writes it whole or
// removes it (it never writes an empty one): anything else found under its
// name is a damaged list, an empty file among them. Each rename of the list
// carries its own checksum (lists of the previous version carry none: read
// whole, or not trusted), so that what a damaged list still tells is kept:
// the renames that can be trusted, the records that could be read at all
// (their paths and what their group read, to know which files the list may
// name), and whether those are all it names.
struct ListeAttentes {
    enum class Etat { Absente, Entiere, Endommagee };
    Etat etat = Etat::Absente;
    // Whole: every rename. Damaged: those whose own checksum holds.
    std::vector<RemplacementExterieur> remplacements;
    // Damaged: every record read, trusted or not, in order.
    std::vector<RemplacementExterieur> lus;
    // Damaged: `lus` are all the records it holds (a checksum or a signature
    // is wrong, its structure is whole); false when it may name other files.
    bool nomsComplets = false;
    std::string octets;    // damaged: its bytes
    std::string dommage;   // damaged: what is wrong with it, for the notice
};
// A failure to read the list is an error naming it (ErreurDisque), never
// an absent or damaged list.
[[nodiscard]] Resultat LireListeAttentes(const std::filesystem::path& fichier, ListeAttentes& liste);
// Whether a damaged list may name any file at all: part of it could not be
// read, or one of its records cannot be trusted (its path, or what its
// group read, may be other than the bytes say).
[[nodiscard]] bool PeutNommerToutFichier(const ListeAttentes& liste);
// Writes the list whole, or removes it when there is nothing left to wait for.
[[nodiscard]] Resultat EcrireRemplacementsEnAttente(const std::filesystem::path& fichier,
                                                    const std::vector<RemplacementExterieur>& remplacements);
// Sets a damaged list (`endommagee`, as read) aside under its name followed
// by ".endommage" (then "-2"...), never deleting it, and writes in its place
// the renames that can be trusted of it and `ajouts`. `avis` gets
// kHp2AttentesMisesDeCote (kHp2AttentesMisesDeCoteEnPartie when its names
// could not all be read): the name it is kept under and the files whose wait
// is lost, as far as they could be read.
[[nodiscard]] Resultat RemettreEnEtatAttentes(const std::filesystem::path& fichier, const ListeAttentes& endommagee,
                                              const std::vector<RemplacementExterieur>& ajouts,
                                              std::vector<Erreur>* avis);
// Whether the rename `r` stands for rows taken out of its file: the file held
// something when its group read it, and the group changed it. Only such a
// rename tells that a file holding what the group read has rows already posted.
[[nodiscard]] bool RetireDesLignes(const RemplacementExterieur& r);
// The renames of a group made that could not be finished join the list
// (each group once), before the group's journal is spent. A list found
// damaged is set aside and made again for them (said in `avis`): the dossier
// opens, and no wait is lost in silence. A list that cannot be read is left
// as it is, and the failure returned (kHp2AttentesNonNotees): the journal,
// not spent, keeps them for the next opening.
[[nodiscard]] Resultat AjouterAttentes(const std::filesystem::path& journal,
                                       const std::vector<RemplacementExterieur>& ajouts, std::vector<Erreur>* avis);

// The waits of the dossier of ctx whose file is still not found, ended as the
// user asked (RepriseAttentes::CesserIntrouvables): their rows stay posted
// and those files are no longer rewritten. `avis` gets what the other waits
// tried on the way tell.
[[nodiscard]] Resultat CesserAttentesIntrouvables(Contexte& ctx, std::vector<Erreur>& avis);
