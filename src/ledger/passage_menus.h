// What the shared pop-up menus offer and what their commands open: which items
// of an entry line's menu are enabled, which window a chosen tag brings
// forward and with which hand-over values, and the states of the customer and
// sales-document menus. Pure decisions on records and the context; the
// windows only apply them to their QActions and open what they are told.
#pragma once
#include "storage/enr_ecriture.h"

#include <cstdint>
#include <string>
#include <string_view>

struct Contexte;

// A piece "letter + number" that a sales, association or depreciation record
// generated: the letter is one of F R A T D I V and the last five characters
// of the 6-character piece a number from 1 to 32767 (record numbers are
// 16-bit: a larger number cannot come from a record and counts as not
// generated). numero is 0 for any other piece.
struct PieceEcriture {
    char lettre = ' ';
    int32_t numero = 0;
};
[[nodiscard]] PieceEcriture AnalyserPiece(std::string_view piece);
[[nodiscard]] bool EstPieceGeneree(const PieceEcriture& p);   // letter of the set and numero > 0

// The label of an entry generated in the current commercial dossier begins with
// "-" and that dossier's code (its first four characters).
[[nodiscard]] bool LibelleDuDossierCommercial(std::string_view libelle, std::string_view codeDossierCommercial);

// The items of the entry pop-up (Saisie_Des_Ecritures) for one entry line.
struct EtatMenuEcriture {
    bool modifier = true;
    bool contrepasser = true;
    bool dupliquer = true;
    bool supprimer = true;
    std::string legendeConsulterCompteG = "Consulter le compte";
    std::string legendeSoldeCompteG = "Solde du compte";
    bool analytiqueVisible = true;   // Barre2_Ecriture, ConsulterCompteA_Ecriture, SoldeCompteA_Ecriture
    std::string legendeConsulterCompteA = "Consulter le compte";
    std::string legendeSoldeCompteA = "Solde du compte";
};

// What the decision needs besides the records: the texts that name the line's
// accounts and the state of the context.
struct EntreesMenuEcriture {
    std::string codeDossierCommercial;   // DossierCommercialCourant.Code, untrimmed
    bool saisieEnCours = false;
    std::string numeroLibelleCompteG;    // NumeroLibelleCompteG(line's CompteG)
    std::string libelleCompteA;          // LibelleCompteA(line's CompteA)
};
[[nodiscard]] EtatMenuEcriture DecisionMenuEcriture(const Enr_Ecriture& ecriture, const Enr_LigneEcriture& ligne,
                                                    const EntreesMenuEcriture& entrees);
// Empties CommandeFeuille and decides from the context and the chart
// (NumeroLibelleCompteG, LibelleCompteA for the captions).
[[nodiscard]] EtatMenuEcriture PreparerMenuEcriture(Contexte& ctx, const Enr_Ecriture& ecriture,
                                                    const Enr_LigneEcriture& ligne);

// Which window a tag of the entry menu brings forward, and the hand-over values
// it finds. fenetre empty: nothing opens (and both values are empty/0).
struct OuvertureFenetre {
    std::string fenetre;
    bool modale = false;          // shown modal rather than brought forward
    std::string commandeFeuille;  // CommandeFeuille for the target
    int32_t numeroAOuvrir = 0;    // NumeroAOuvrir for the target
};
struct EntreesExecution {
    std::string codeDossierCommercial;
    std::string numeroCompteCourt;   // NumeroCompteCourt(NumeroCompteG(line's CompteG))
    std::string referenceCompteA;    // ReferenceCompteA(line's CompteA), right-trimmed
};
[[nodiscard]] OuvertureFenetre DecisionExecuterMenuEcriture(std::string_view commande, const Enr_Ecriture& ecriture,
                                                            const Enr_LigneEcriture& ligne,
                                                            const EntreesExecution& entrees);
// Reads the tag from CommandeFeuille, decides, and leaves the hand-over values
// in the context (CommandeFeuille, NumeroAOuvrir) for the window returned; when
// nothing opens, CommandeFeuille is emptied. The caller opens the window
// (ExecuterMenuEcriture of the windows does both).
[[nodiscard]] OuvertureFenetre ExecutionMenuEcriture(Contexte& ctx, const Enr_Ecriture& ecriture,
                                                    const Enr_LigneEcriture& ligne);

// The customer pop-up (Clients): the editing items follow SaisieEnCours; the
// notes, history and statement items are always enabled.
struct EtatMenuClient {
    bool ajouterDon = true;
    bool facturer = true;
    bool commande = true;
    bool modifierDonateur = true;
    bool modifierClient = true;
};
[[nodiscard]] EtatMenuClient DecisionMenuClient(bool saisieEnCours);
[[nodiscard]] EtatMenuClient PreparerMenuClient(Contexte& ctx);   // empties CommandeFeuille

// The sales-document pop-up (Pieces_Vente). Delete stays disabled: only the
// order transfer list enables it, for its own rows.
struct EtatMenuPieceVente {
    bool voir = true;
    bool modifier = true;
    bool contrepasser = true;
    bool dupliquer = true;
    bool supprimer = false;
    bool recouvrer = true;
    bool compteClient = true;
};
[[nodiscard]] EtatMenuPieceVente DecisionMenuPieceVente(bool saisieEnCours, bool estFacture);
[[nodiscard]] EtatMenuPieceVente PreparerMenuPieceVente(Contexte& ctx, bool estFacture);   // empties CommandeFeuille
