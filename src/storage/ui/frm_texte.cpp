#include "storage/ui/frm_texte.h"

#include "storage/contexte.h"
#include "common/texte.h"

namespace {
// The text a missing complementary text (tax receipts, attestations) starts from.
constexpr int kTexteComplementaireParDefaut = 168;
} // namespace

Frm_Texte::Frm_Texte(Contexte& ctx, QWidget* parent)
    : EditeurTexteDossier(ctx, QStringLiteral("Text_texte"), 9030, 4350, parent)
{
    Text_texte = boite();
}

void Frm_Texte::setNomFichier(const std::filesystem::path& chemin)
{
    // A missing complementary text starts from its default text, the others empty.
    charger(chemin, TexteContientMots(chemin.string(), "_TEXTE.") ? kTexteComplementaireParDefaut : 0);
}
