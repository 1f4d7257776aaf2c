// Sales documents on paper, in the viewing file and as PDF: the layout of an
// invoice or an order on the print document (frame, line tables, VAT summary,
// totals) and the routine that sends it where its caller asks.
#pragma once
#include "common/erreur.h"
#include "platform/document_impression.h"
#include "sales/impression_pieces.h"

#include <QString>

#include <functional>

struct Contexte;
class DocumentImpression;
class QWidget;

// The fixed frame of the current page: letterhead, addressee blocks, title
// box, VAT number, "Page : p / n" and the labels of the totals.
void ImprimerCadrePieceVente(const Contexte& ctx, DocumentImpression& document, const PieceImprimee& piece);
// The whole document on `document`, from its first page to its end.
void MettreEnPagePieceVente(const Contexte& ctx, DocumentImpression& document, const PieceImprimee& piece);

// What a call wrote. `fichier` is the PDF or the viewing file this call has
// written, empty when it wrote none (nothing to print, or the writer failed):
// callers open or load only that file.
struct SortiePieceVente {
    bool vide = false;      // a document without lines: nothing at all
    bool imprime = false;   // printed: the printer took the whole document
    ResultatImpression impression;   // a print asked for: what became of it
    QString fichier;
    Resultat erreur;        // the document could not be read
};

// Document `numero` of headers file 34 (invoice) or 40 (order) with its lines
// file 35 or 41. pdfSeul: PDF only, not printed; sauverVsp: the viewing file
// "piece_vente.vsp" only (an older one is removed first). Neither: printed
// (through the printer of the documents, DefinirImprimanteDocuments), and also
// written as PDF when the commercial dossier asks for it. A print that reaches
// no paper is not said here: the caller says it (SignalerImpressionManquee).
SortiePieceVente ImprimerPieceVente(Contexte& ctx, QWidget* parent, int numero, int fichierEntetes, int fichierLignes,
                                    bool pdfSeul, bool sauverVsp);

// The print and PDF offers after an invoice (`facture`) or an order is saved:
// print copy after copy while the user says Yes (Yes by default after the
// first copy, No after the later ones); a copy that reaches no paper is said,
// and no other copy is offered. When nothing was printed, offer the PDF, open
// the file this call wrote (or say that no program could show it), or tell
// the user that none was made.
// `question` asks one catalogue question (number, text, Yes by default).
using QuestionPiece = std::function<bool(int numero, const QString& texte, bool ouiParDefaut)>;
void OffrirImpressionPiece(Contexte& ctx, QWidget* parent, int numero, bool facture, const QuestionPiece& question);
