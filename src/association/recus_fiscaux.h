// Tax receipts (file 52): the gifts of one donor over a period of one
// calendar year, listed for a receipt, linked to it when it is validated and
// freed when the last receipt is deleted; the receipts of every donor of a
// period generated at once; and what a printed receipt says about them.
#pragma once
#include "common/erreur.h"
#include "storage/enr_recu_fiscal.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

struct Contexte;

// Catalogue messages of the receipt windows.
inline constexpr int kMsgRecuSaisieEnCours = 19;
inline constexpr int kMsgPeriodeRecuDeuxAnnees = 20;
inline constexpr int kMsgRecuPasLeDernier = 21;
inline constexpr int kMsgDateRecuIncorrecte = 35;
inline constexpr int kMsgDonateurInconnu = 83;
inline constexpr int kMsgNumeroRecuHorsFichier = 211;
// HP2 texts: confirm the deletion; print the signature of (signatory); the
// note of the series window; the three fixed texts of the receipt form.
inline constexpr int kHp2ConfirmerSuppressionRecu = 115;
inline constexpr int kHp2SignatureRecu = 148;
inline constexpr int kHp2InfoRecusSerie = 166;
inline constexpr int kHp2TexteRecuTitre = 34;
inline constexpr int kHp2TexteRecuArticles = 35;
inline constexpr int kHp2TexteRecuSomme = 36;
// HP2 text: the codes of the series no customer has any more (the codes).
inline constexpr int kHp2CodesSerieIgnores = 970;

inline constexpr int kMaxRecusFiscaux = 32767;

// A period of receipt: both dates "dd/mm/yy" and their keys.
struct PeriodeRecu {
    std::string du;
    std::string au;
    int32_t cleDu = 0;
    int32_t cleAu = 0;
};
// Which field a refusal is about, for the focus.
enum class ChampRecu { Aucun, Debut, Fin, DateRecu };

// The period typed: each bound must be a date (35), the bounds are swapped
// when the end comes first, and both must lie in one calendar year (20).
[[nodiscard]] Resultat LirePeriodeRecu(std::string_view du, std::string_view au, PeriodeRecu& periode,
                                       ChampRecu& champ);
// The whole year before the one of `dateDuJour`: "01/01/yy" and "31/12/yy".
[[nodiscard]] PeriodeRecu PeriodeRecuParDefaut(std::string_view dateDuJour);

// One gift of the single-donor window: a donation paid at once ('D') or a
// later payment of a deferred donation or fee ('V').
struct ElementRecu {
    char genre = 'D';
    int16_t numero = 0;
    std::string date;          // "dd/mm/yy"
    std::string libelle;       // right-trimmed (of the donation for a payment)
    double montant = 0.0;
    char typeReglement = 'A';  // 'C' cheque or transfer, 'E' cash, 'A' other
    bool base = true;          // its donation counts for receipts (the tick)
    bool marque = false;       // covered by the receipt
    bool marqueInitiale = false;
};

// The gifts of customer `client` in the period that are free or covered by
// receipt `numero`, donations first then payments, in record order; marked
// when covered by it, or, for a new receipt, when their donation counts.
[[nodiscard]] Resultat ListerElementsRecu(Contexte& ctx, int16_t client, const PeriodeRecu& periode,
                                          int16_t numero, std::vector<ElementRecu>& elements);
// The total of the marked gifts, to the cent.
[[nodiscard]] double TotalElementsRecu(const std::vector<ElementRecu>& elements);
// "NNN" with "O" at the position of each kind of payment met (1 other,
// 2 cheque or transfer, 3 cash).
void MarquerTypeVersement(std::string& types, char typeReglement);

// What the single-donor window validates: the receipt as typed (number,
// Client, code, identity, period, date, signatory) and its listed gifts.
struct SaisieRecu {
    int16_t numero = 0;   // NombreRecusFiscaux + 1 for a new receipt
    Enr_RecuFiscal recu;
    std::vector<ElementRecu> elements;
};
// Writes the identity into the donor's record, links the marked gifts to the
// receipt and frees the others, and writes the receipt with its total and
// kinds of payment, all or nothing. Only a row whose mark the user changed
// gets a new "counts for receipts" flag. A new receipt is refused when file
// 52 is full.
[[nodiscard]] Resultat EnregistrerRecu(Contexte& ctx, SaisieRecu& saisie);

// Deletes receipt `numero`, which must be the last (21): its gifts are freed
// and the file cut to the receipts before it, all or nothing.
[[nodiscard]] Resultat SupprimerDernierRecu(Contexte& ctx, int16_t numero);

// One row of the series window: a donor still to receipt (recu 0) or a
// receipt already issued for the period and signatory.
struct LigneSerieRecus {
    std::string code;   // right-trimmed
    std::string nom;
    double montant = 0.0;
    int16_t recu = 0;
};
// Every customer whose free gifts of the period that count for receipts add
// up to more than 0, then every receipt of exactly that period and signatory
// (TextesEgaux), sorted by code as the list shows them.
[[nodiscard]] Resultat ListerSerieRecus(Contexte& ctx, const PeriodeRecu& periode, std::string_view signataire,
                                        std::vector<LigneSerieRecus>& lignes);

// What a generation did: the receipts to print in order (existing ones and
// the new), the codes skipped because no customer has them any more, and
// whether it stopped on a full file 52.
struct GenerationSerieRecus {
    std::vector<int16_t> aImprimer;
    std::vector<int16_t> nouveaux;
    std::vector<std::string> codesIgnores;
    bool fichierPlein = false;
};
// Generates a receipt for each selected row without one, in the given
// order, from one pass over the donations and the payments; the receipts are
// numbered on from NombreRecusFiscaux. Written all or nothing.
[[nodiscard]] Resultat GenererSerieRecus(Contexte& ctx, const PeriodeRecu& periode, std::string_view dateRecu,
                                         std::string_view signataire, const std::vector<LigneSerieRecus>& choisies,
                                         GenerationSerieRecus& generation);

// The printed detail of each receipt of `numeros` ("[date * label *
// amount]" for every covered gift, donations then payments), from one pass
// over files 51 and 60.
[[nodiscard]] Resultat DetailsRecus(Contexte& ctx, const std::vector<int16_t>& numeros,
                                    std::map<int16_t, std::string>& details);
// The kinds of payment printed: "Chèque (ou virement) *** ", "Numéraire *** ",
// "Autre", in that order, as TypesVersement says.
[[nodiscard]] std::string TexteTypesVersement(std::string_view typesVersement);
// "Du 01/01/24 au 31/12/24", or the date alone for a one-day period.
[[nodiscard]] std::string TextePeriodeRecu(const Enr_RecuFiscal& recu);

// The texts that every printed receipt carries: the three fixed texts of the
// catalogue and the dossier's free text ("RF_TEXTE." and the commercial code).
struct TextesRecu {
    std::string titre;
    std::string articles;
    std::string somme;
    std::string texteLibre;
};
// Reads them, for the receipts to be laid out with. A catalogue or a free
// text that is there but cannot be read is that failure, naming the file: a
// receipt is never printed without its texts. A free text that is missing
// is empty, as are the catalogue's texts when the catalogue is missing (said
// through message 129).
[[nodiscard]] Resultat LireTextesRecu(const Contexte& ctx, TextesRecu& textes);
// Record n of file 52.
[[nodiscard]] Resultat LireRecu(Contexte& ctx, int16_t numero, Enr_RecuFiscal& recu);
