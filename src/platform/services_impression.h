// Shared print services of every report: page set-up and default font, the
// report frame, the commercial letterhead, the addressee blocks and the PDF
// export through a save dialog. The texts they print are built in the core
// (common/textes_impression.h); these functions only place them.
#pragma once
#include "storage/textes_impression.h"
#include "platform/document_impression.h"

#include <QString>

struct Contexte;
class QWidget;

// A print that reached no paper: no printer to print on, or the printer
// (named) refused the document; the series forms name the document at which
// a series stopped.
inline constexpr int kHp2ImpressionSansImprimante = 1215;
inline constexpr int kHp2ImpressionRefusee = 1216;
inline constexpr int kHp2SerieSansImprimante = 1217;
inline constexpr int kHp2SerieRefusee = 1218;
// The print system refused the document for the printer (named), in its own
// words; or it did not say what it did with a document it was given.
inline constexpr int kHp2ImpressionRefuseeParLeSysteme = 1225;
inline constexpr int kHp2ImpressionNonConfirmee = 1226;
// A PDF file written, that no program of the computer could show (word: the file).
inline constexpr int kHp2PdfNonAffiche = 1227;

// Starts a new document on `imprimante`: orientation, A4, margins (top as given,
// left 1cm; right 1cm and bottom 1.5cm in portrait, 1.5cm and 1cm in landscape),
// page columns, then the default font. `entetePage` ("left|centre|right",
// "%d" the page number) is drawn on every page in the print font, bold.
void PreparerImpression(const Contexte& ctx, DocumentImpression& imprimante, const QString& margeHaut,
                        int colonnes, bool portrait, const QString& entetePage = {});
// The print font of the settings, 10 pt, plain, left at the top.
void AppliquerPoliceParDefaut(const Contexte& ctx, DocumentImpression& imprimante);
// The report frame of the current page (dossier, address, print data, footer).
void ImprimerEnTeteEtat(const Contexte& ctx, DocumentImpression& imprimante, bool avecSecteur);
// The letterhead of the commercial dossier; nothing when its flag is "N".
void ImprimerPapierEnTete(const Contexte& ctx, DocumentImpression& imprimante, const PapierEnTete& entete,
                          bool avecContacts);
void ImprimerPapierEnTete(const Contexte& ctx, DocumentImpression& imprimante, bool avecContacts);
// The addressee block of a customer or of a sales document (same fields).
void ImprimerAdresse(const Contexte& ctx, DocumentImpression& imprimante, const AdressesDestinataire& adresses);
template <class Client>
void ImprimerAdresseClient(const Contexte& ctx, DocumentImpression& imprimante, const Client& client)
{
    ImprimerAdresse(ctx, imprimante, AdressesDe(client));
}
template <class Piece>
void ImprimerAdressePiece(const Contexte& ctx, DocumentImpression& imprimante, const Piece& piece)
{
    ImprimerAdresse(ctx, imprimante, AdressesDe(piece));
}

// Saves the document as a PDF through the save dialog (default name from
// `titre`, in "Ru dorirur/<suffix>" of the documents folder); asks whether to
// open it (OuvrirPdfOuDire). Returns the file written, empty when cancelled or failed.
QString ExporterPDF(Contexte& ctx, QWidget* parent, const DocumentImpression& document,
                    const QString& titre);
// The same without a dialog (tests and callers that know the file): true only
// when the writer succeeded.
[[nodiscard]] bool EcrirePDF(const DocumentImpression& document, const QString& chemin, const QString& titre);

// Opens the PDF file `chemin` on the desktop; when nothing can, says so over
// `parent`, naming the file: silence would leave the user waiting for it.
void OuvrirPdfOuDire(QWidget* parent, Contexte& ctx, const QString& chemin);

// Says in a box why a print reached no paper (no printer, or the printer that
// refused it, with the print system's words when it gave some) or may not
// have (the print system did not say); nothing for a document printed or a
// print dialog cancelled.
void SignalerImpressionManquee(Contexte& ctx, QWidget* parent, const ResultatImpression& resultat);
// Sends `document` to the printer (through the print dialog when
// `avecDialogue`) and says so when it reached no paper; true only when printed.
bool ImprimerDocument(Contexte& ctx, QWidget* parent, const DocumentImpression& document, bool avecDialogue);
