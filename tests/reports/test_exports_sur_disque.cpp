// The text exports (entries of the journals, synthesis documents, lists) are
// on the disk, their names too, when they are said made; a sync that fails
// is a failed export that leaves no file to be taken for a finished one.
#include "ledger/lecture_annee.h"
#include "reports/calcul_synthese.h"
#include "reports/definitions_synthese.h"
#include "reports/export_ecritures_texte.h"
#include "storage/export_texte.h"
#include "support/dossier_exemple.h"
#include "support/etapes_disque.h"

#include <cerrno>
#include <functional>

namespace fs = std::filesystem;

using ExportsSurDisque = DossierExemple;

TEST_F(ExportsSurDisque, ChaqueExportEstSurLeDisqueAvantDEtreAnnonce)
{
    LectureAnnee annee;
    ASSERT_FALSE(annee.lire(ctx()).has_value());
    Enr_LigneSynthese ligne;
    ligne.Libelle = "Clients";
    ligne.Code1 = "A41";
    Enr_DocumentSynthese document;
    document.Nom = "Bilan";
    ASSERT_FALSE(EnregistrerDocumentSynthese(ctx(), 1, document, {ligne}).has_value());
    struct Cas {
        const char* nom;
        std::function<Resultat(fs::path&)> exporter;
    };
    const Cas cas[] = {
        {"écritures", [&](fs::path& c) { return ExporterEcrituresTexte(ctx(), annee, "01/01/05", "31/12/05", 0, c); }},
        {"document de synthèse", [&](fs::path& c) { return ExporterSynthese(ctx(), 1, 12, c); }},
        {"liste", [&](fs::path& c) { return EcrireExportTexte(DossierExportsTexte(ctx()), "Liste", "texte\r\n", c); }},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        fs::path chemin;
        {
            const EtapesEnregistrees panne(m_home, {{EtapeDisque::SynchroFichier, EIO}});
            EXPECT_TRUE(c.exporter(chemin).has_value());
        }
        EXPECT_FALSE(fs::exists(chemin));
        const EtapesEnregistrees enregistrees(m_home);
        ASSERT_FALSE(c.exporter(chemin).has_value());
        EXPECT_EQ(enregistrees.etapes(),
                  (std::vector<std::string>{"fichier " + chemin.lexically_relative(m_home).string(),
                                            "dossier " + chemin.parent_path().lexically_relative(m_home).string()}));
    }
}
