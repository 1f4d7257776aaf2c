#include "storage/ui/frm_texte.h"

#include "storage/contexte.h"
#include "common/texte.h"
#include "storage/catalogues.h"

Frm_Texte::Frm_Texte(Contexte& ctx, QWidget* parent)
    : EditeurTexteDossier(ctx, QStringLiteral("Text_texte"), 9030, 4350, parent)
{
    Text_texte = boite();
}

void Frm_Texte::setNomFichier(const std::filesystem::path& chemin)
{
    // A missing complementary text (tax receipts, attestations) starts from the
    // catalogue's default text; the other texts start empty.
    QString parDefaut;
    if (TexteContientMots(chemin.string(), "_TEXTE.")) parDefaut = QString::fromStdString(TexteMessage(m_ctx, 168, "", ""));
    charger(chemin, parDefaut);
}
