// The list of the imported files' renames waiting, as it is read back: whole,
// as the previous version wrote it, or damaged, with what can still be
// trusted of it and which files it may name.
#include "support/dossier_temporaire.h"

#include "storage/attentes_exterieures.h"
#include "storage/journal_annulation.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

template <class T>
void ajouter(std::string& o, T v)
{
    for (std::size_t k = 0; k < sizeof(T); ++k) o += char((uint64_t(v) >> (8 * k)) & 0xFF);
}

const RemplacementExterieur kBanque{"/dehors/banque.txt", 120, 0x1234, "reste\r\n"};
const RemplacementExterieur kCaisse{"/dehors/caisse.txt", 80, 0x5678, "rien\r\n"};

// A list as the previous version wrote it: no checksum of each rename.
std::string listeSansEmpreintes(const std::vector<RemplacementExterieur>& attentes)
{
    std::string o = "TVBEXTAT";
    ajouter(o, uint32_t(1));
    ajouter(o, uint32_t(attentes.size()));
    for (const RemplacementExterieur& r : attentes) {
        ajouter(o, uint16_t(r.chemin.size()));
        o += r.chemin;
        ajouter(o, r.ancienneLongueur);
        ajouter(o, r.ancienneEmpreinte);
        ajouter(o, uint32_t(r.contenu.size()));
        o += r.contenu;
    }
    ajouter(o, EmpreinteOctets(o));
    return o;
}

std::vector<std::string> chemins(const std::vector<RemplacementExterieur>& attentes)
{
    std::vector<std::string> c;
    for (const RemplacementExterieur& r : attentes) c.push_back(r.chemin);
    return c;
}

class ListeAttentesLue : public DossierTemporaire {
protected:
    ListeAttentes lire(const std::string& octets)
    {
        ecrireTexteBrut(m_fichier, octets);
        ListeAttentes l;
        EXPECT_FALSE(LireListeAttentes(m_fichier, l));
        return l;
    }
    fs::path m_fichier;
    void SetUp() override
    {
        DossierTemporaire::SetUp();
        m_fichier = m_programme / "S-TVB_RE.EXE";
    }
};

} // namespace

// A list of the previous version reads whole; with one byte changed it is
// damaged, its names all read but none of its renames trusted.
TEST_F(ListeAttentesLue, UneListeDeLaVersionPrecedenteSeLitEncore)
{
    const std::string octets = listeSansEmpreintes({kBanque, kCaisse});
    ListeAttentes l = lire(octets);
    ASSERT_EQ(l.etat, ListeAttentes::Etat::Entiere);
    ASSERT_EQ(l.remplacements.size(), 2u);
    EXPECT_EQ(l.remplacements[0].chemin, kBanque.chemin);
    EXPECT_EQ(l.remplacements[0].ancienneLongueur, kBanque.ancienneLongueur);
    EXPECT_EQ(l.remplacements[0].ancienneEmpreinte, kBanque.ancienneEmpreinte);
    EXPECT_EQ(l.remplacements[1].contenu, kCaisse.contenu);

    std::string altere = octets;
    altere[octets.size() - 10] ^= 0x01;   // in the last rename's content
    l = lire(altere);
    EXPECT_EQ(l.etat, ListeAttentes::Etat::Endommagee);
    EXPECT_TRUE(l.nomsComplets);
    EXPECT_TRUE(l.remplacements.empty());
    EXPECT_EQ(chemins(l.lus), (std::vector<std::string>{kBanque.chemin, kCaisse.chemin}));
}

// Every cut of a list, as a crash or a damaged disk leaves it: damaged, the
// renames wholly before the cut trusted, its names all known only once the
// last rename is whole.
TEST_F(ListeAttentesLue, UneListeCoupeeGardeLesAttentesEntieresAvantLaCoupure)
{
    ASSERT_FALSE(EcrireRemplacementsEnAttente(m_fichier, {kBanque, kCaisse}));
    const std::string octets = lireTexteBrut(m_fichier);
    const std::size_t finBanque = 16 + 2 + kBanque.chemin.size() + 8 + 8 + 4 + kBanque.contenu.size() + 8;
    for (std::size_t n = 0; n < octets.size(); ++n) {
        SCOPED_TRACE(n);
        const ListeAttentes l = lire(octets.substr(0, n));
        ASSERT_EQ(l.etat, ListeAttentes::Etat::Endommagee);
        EXPECT_EQ(l.nomsComplets, n >= octets.size() - 8);
        std::vector<std::string> attendus;
        if (n >= finBanque) attendus.push_back(kBanque.chemin);
        if (n >= octets.size() - 8) attendus.push_back(kCaisse.chemin);
        EXPECT_EQ(chemins(l.remplacements), attendus);
    }
    EXPECT_EQ(lire(octets).etat, ListeAttentes::Etat::Entiere);
}
