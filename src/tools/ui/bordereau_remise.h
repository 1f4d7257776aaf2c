// The printed remittance list of the cheques chosen in the remittance window:
// on each A4 page the dossier as beneficiary, the bank, the piece, the page
// count and a table of 27 cheques.
#pragma once
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

class DocumentImpression;
struct Contexte;

inline constexpr int kChequesParPage = 27;

struct BordereauRemise {
    QString piece;
    QString date;
    QString nomBanque;
    std::array<QString, 3> adresseBanque;
    QString referenceCompte;
    QString total;   // the selected total with its currency, as the window shows it
    // The selected cheques in list order: piece, dossier, source document,
    // drawer, drawer's bank, amount (the list's first six columns).
    std::vector<std::array<QString, 6>> cheques;
};

// Lays the list out on `document` (started here, ended here); nothing when no
// cheque is given.
void ImprimerBordereauRemise(const Contexte& ctx, DocumentImpression& document, const BordereauRemise& bordereau);
