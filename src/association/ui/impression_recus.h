// The two printed pages of the association: a tax receipt, drawn on the
// current page of a document its caller has started (one receipt or a series,
// one a page), and the attestation of one donation or fee, a whole document in
// the print preview.
#pragma once
#include "common/erreur.h"
#include "storage/enr_recu_fiscal.h"

#include <cstdint>
#include <string>

#include <QImage>
#include <QString>

class DocumentImpression;
struct Contexte;

// What every receipt of a document shares: the catalogue's fixed texts, the
// dossier's free text and the signature picture (null: none), read once.
struct FormulaireRecu {
    QString titre;
    QString articles;
    QString somme;
    QString texteLibre;
    QImage signature;
};
// Reads the texts of the form (LireTextesRecu), the signature left null: a
// text that cannot be read is that failure, naming its file, and nothing is
// to be laid out. Read before a receipt is numbered, so that none is
// recorded that could not be printed.
[[nodiscard]] Resultat LireFormulaireRecu(const Contexte& ctx, FormulaireRecu& formulaire);
// The signature picture chosen for the receipts (null: none).
[[nodiscard]] QImage SignatureRecus();

// Draws receipt `numero` from the receipt read (file 52) and its detail
// ("Détail : [...]...", from files 51 and 60): the caller reads them first and
// says a read that fails; a series reads the files once for all its receipts.
void ImprimerRecuFiscal(const Contexte& ctx, DocumentImpression& document, int16_t numero,
                        const Enr_RecuFiscal& recu, const std::string& detail, const FormulaireRecu& formulaire);
// The size in cm the signature picture is drawn at: 2.8 cm high for a tall
// picture, 4.8 cm wide otherwise, each to one decimal.
void TailleSignature(const QImage& image, double& largeur, double& hauteur);

// The attestation of donation `numero` laid out in the print preview, whose
// caption names it; `numero` is then 0. Nothing for 0. CommandeFeuille is
// emptied first. A number that no donation has is refused (210), a donation
// or a free text ("AT_TEXTE." and the commercial code) that cannot be read is
// that failure, naming its file: no page is shown.
[[nodiscard]] Resultat ImprimerAttestation(Contexte& ctx, int16_t& numero);
// The attestation's page drawn into a started document (the preview and
// tests), with the same refusals, nothing drawn.
[[nodiscard]] Resultat DessinerAttestation(Contexte& ctx, DocumentImpression& document, int16_t numero);
