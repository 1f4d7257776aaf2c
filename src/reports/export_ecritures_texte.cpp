/*
 * Builds the text export of entries in memory, then writes it to a newly numbered file. The text
 * is made by walking the year's entries, keeping those in the date range and journal asked for,
 * and writing one line of tab-separated fields per entry line. The writer converts that text to
 * code page 1252, checks that the reads behind it succeeded, and only then touches the disk. A
 * file that cannot be fully written and synchronised is removed.
 */
#include "reports/export_ecritures_texte.h"

#include "common/cp1252.h"
#include "common/dates.h"
#include "common/durabilite.h"
#include "common/texte.h"
#include "ledger/comptabilisation.h"
#include "ledger/lecture_annee.h"
#include "reports/textes_comptes.h"
#include "storage/catalogues.h"
#include "storage/contexte.h"
#include "storage/nom_export.h"

#include <cctype>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

inline constexpr int kMsgEnteteExport = 49;   // HP2: the heading line

// Byte length of the UTF-8 character that starts with byte `c`.
std::size_t longueurCaractere(unsigned char c)
{
    // The high bits of the lead byte give the length: 0xC3, which starts "é", shifted right by 5
    // is 6, so 2 bytes. A byte that leads nothing counts as 1, so a walk still moves forward.
    return c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
}

// An index outside the table gives an empty code instead of reading past its end.
std::string code(const Contexte& ctx, int16_t i, bool secteur)
{
    if (secteur) return i >= 0 && i <= kMaxSecteurs ? droiteSansBlancs(ctx.TableSecteurs[std::size_t(i)].Code) : "";
    return i >= 0 && i <= kMaxJournaux ? droiteSansBlancs(ctx.TableJournaux[std::size_t(i)].Code) : "";
}

std::string montant(double m) { return FormaterNombre(ArrondirCentimes(m), "########0.00"); }

} // namespace

std::string NomExportEcritures(const Contexte& ctx, int16_t journal)
{
    std::string nom = "Ecritures ";
    if (journal != 0) nom += "-" + code(ctx, journal, false);
    // A journal code may hold "/" or other characters a file name cannot.
    NettoyerNomFichier(nom);
    return nom;
}

fs::path DossierExportEcritures(const Contexte& ctx)
{
    return ctx.DossierDocuments / "Ru dorirur" / ctx.SuffixeDossier;
}

std::string PieceExportee(std::string_view piece, std::string_view codeJournal)
{
    std::string p = droiteSansBlancs(piece);
    std::string journal(codeJournal);
    // The code is brought to exactly two characters for the test below, so a one-letter code gets
    // a trailing blank.
    journal.resize(2, ' ');
    if (EstPieceGeneree(piece, journal))
        for (char& c : p) c = char(std::tolower(static_cast<unsigned char>(c)));
    return p;
}

std::string LibelleExporte(std::string_view libelle)
{
    std::string l = droiteSansBlancs(libelle);
    if (l.empty() || l[0] != '-') return l;
    std::size_t position = 0;   // byte offset of the fifth character
    // Steps over four characters, not four bytes: the second dash of "-ABC-" is at offset 4, that
    // of "-ÉAB-" at offset 5. A label that ends sooner, or has no dash there, is returned
    // unchanged.
    for (int i = 0; i < 4 && position < l.size(); ++i) position += longueurCaractere(static_cast<unsigned char>(l[position]));
    if (position >= l.size() || l[position] != '-') return l;
    // The closing dash goes first: "«" takes two bytes, so replacing the opening dash earlier
    // would shift `position`.
    l.replace(position, 1, "»");
    l.replace(0, 1, "«");
    return l;
}

std::string TexteExportEcritures(const Contexte& ctx, const LectureAnnee& annee, const std::string& dateDebut,
                                 const std::string& dateFin, int16_t journal)
{
    // Both limits become offsets from the start of the financial year, the scale of `decalage`;
    // both days are included.
    const int32_t k1 = CleDate(dateDebut) - ctx.CleDebutExercice;
    const int32_t k2 = CleDate(dateFin) - ctx.CleDebutExercice;
    TextesComptes comptes(ctx);
    std::string texte = droiteSansBlancs(TexteMessage(ctx, kMsgEnteteExport, "", ""));
    // A size estimate that spares reallocations, not a limit.
    texte.reserve(std::size_t(ctx.NombreLignesEcritures) * 96 + texte.size());
    for (const LectureAnnee::Entree& e : annee.ordre()) {
        if (e.decalage < k1 || e.decalage > k2) continue;
        if (journal != 0 && annee.journal(e.numero) != journal) continue;
        const Enr_Ecriture ec = annee.ecriture(e.numero);
        const std::string numero = std::to_string(e.numero);
        const std::string codeJournal = code(ctx, ec.Journal, false);
        const std::string piece = PieceExportee(ec.Piece, ec.Journal >= 0 && ec.Journal <= kMaxJournaux
                                                              ? ctx.TableJournaux[std::size_t(ec.Journal)].Code
                                                              : std::string());
        for (int32_t n = ec.PremiereLigne; n <= ec.DerniereLigne; ++n) {
            const Enr_LigneEcriture l = annee.ligne(n);
            // The order here is the column order of the file. The first four fields belong to the
            // entry and repeat on each of its lines.
            const std::string champs[] = {
                numero, ec.Date, codeJournal, piece, comptes.general(l.CompteG).first, LibelleExporte(l.Libelle),
                droiteSansBlancs(l.Reference), montant(l.Debit), montant(l.Credit), droiteSansBlancs(l.Lettrage),
                comptes.analytique(l.CompteA), code(ctx, l.Secteur, true),
            };
            for (std::size_t i = 0; i < std::size(champs); ++i) {
                texte += champs[i];
                // Twelve fields give eleven tabs, then the line end.
                texte += i + 1 < std::size(champs) ? "\t" : "\r\n";
            }
        }
    }
    return texte;
}

Resultat ExporterEcrituresTexte(const Contexte& ctx, const LectureAnnee& annee, const std::string& dateDebut,
                                const std::string& dateFin, int16_t journal, fs::path& chemin)
{
    // Its accounts and heading come from the chart and the catalogue: a read of them that failed exports nothing.
    VeilleLectures veille(ctx);
    const std::string octets = utf8VersCp1252(TexteExportEcritures(ctx, annee, dateDebut, dateFin, journal));
    // Tested after the text is built, since building it does the reads, and before any folder or
    // file is created.
    if (Resultat r = veille.echec()) return r;
    const fs::path dossier = DossierExportEcritures(ctx);
    std::error_code ec;
    // The error code is not tested here: if the folder is missing, opening the file fails and the
    // common error path below handles it.
    fs::create_directories(dossier, ec);
    chemin = CheminExportNumerote(dossier, NomExportEcritures(ctx, journal));
    bool ecrit = false;
    {
        std::ofstream fichier(chemin, std::ios::binary | std::ios::trunc);
        if (fichier) {
            fichier.write(octets.data(), std::streamsize(octets.size()));
            // Closing flushes the buffer, so a full disk may show only now; fail() is therefore
            // asked after it.
            fichier.close();
            ecrit = !fichier.fail();
        }
    }
    // On the disk, and its name too, before the export is said made.
    ecrit = ecrit && synchroniserFichier(chemin) == 0 && synchroniserDossierDisque(dossier) == 0;
    if (!ecrit) {
        // The error_code overload does not throw, so the export error is still returned when there
        // is nothing to remove.
        fs::remove(chemin, ec);
        return ErreurHP2(kMsgExportEcrituresImpossible, {chemin.string()});
    }
    return std::nullopt;
}
