/*
 * Binds the shared text editor to the current dossier's notes template, whose path and window
 * title both come from that dossier's code.
 */
#include "storage/ui/masque_saisie.h"

#include "storage/contexte.h"
#include "storage/registre.h"

namespace {
// The text a dossier without a notes template starts from.
constexpr int kTexteMasqueParDefaut = 54;
} // namespace

Masque_saisie::Masque_saisie(Contexte& ctx, QWidget* parent)
    : EditeurTexteDossier(ctx, QStringLiteral("Text_masque"), 6390, 4350, parent)
{
    Text_masque = boite();
    setWindowFlag(Qt::Tool);
    const std::string code = m_ctx.DossierCommercialCourant.Code;
    setWindowTitle(QStringLiteral("Masque de saisie - Dossier ") + QString::fromStdString(code));
    // A template not yet on disk shows message 54, which closing the window then saves.
    charger(CheminFichierCode(m_ctx, "MASQU_62.", code), kTexteMasqueParDefaut);
}
