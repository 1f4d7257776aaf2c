// A PDF export, whatever window makes it, is on the disk when it is said
// made: its bytes synced before it takes its name (over an older file of that
// name), its folder after. A sync that fails is a failed export, and the
// older file stays.
#include "platform/document_impression.h"
#include "platform/services_impression.h"
#include "support/dossier_temporaire.h"
#include "support/etapes_disque.h"

#include <algorithm>
#include <cerrno>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

class PdfSurDisque : public DossierTemporaire {};

TEST_F(PdfSurDisque, LExportEstSurLeDisqueAvantDEtreAnnonce)
{
    DocumentImpression doc;
    PreparerImpression(ctx(), doc, "1cm", 1, true);
    doc.TexteDansCadre("Nouveau", 2, 3, 8, 1);
    doc.TerminerDocument();
    const fs::path pdf = m_home / "export.pdf";
    const QString chemin = QString::fromStdString(pdf.string());
    ecrireTexteBrut(pdf, "l'export précédent");
    {
        const EtapesEnregistrees panne(m_home, {{EtapeDisque::SynchroFichier, EIO}});
        EXPECT_FALSE(EcrirePDF(doc, chemin, "x"));
    }
    EXPECT_EQ(lireTexteBrut(pdf), "l'export précédent");
    std::vector<std::string> noms;
    for (const auto& e : fs::directory_iterator(m_home)) noms.push_back(e.path().filename().string());
    std::sort(noms.begin(), noms.end());
    EXPECT_EQ(noms, (std::vector<std::string>{"Documents", "export.pdf"}));

    const EtapesEnregistrees enregistrees(m_home);
    ASSERT_TRUE(EcrirePDF(doc, chemin, "x"));
    EXPECT_EQ(enregistrees.etapes(), (std::vector<std::string>{"fichier export.pdf", "dossier ."}));
    EXPECT_EQ(lireTexteBrut(pdf).substr(0, 5), "%PDF-");
}
