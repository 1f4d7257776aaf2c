#include "platform/message_box.h"

#include "storage/contexte.h"
#include "common/erreur.h"
#include "platform/appel_noyau.h"
#include "platform/frm_message.h"
#include "storage/catalogues.h"

#include <QPointer>
#include <QPushButton>
#include <iostream>

namespace {

QString versQ(const std::string& s) { return QString::fromStdString(s); }

void montrer(QWidget* parent, const MessageAAfficher& m)
{
    switch (m.genre) {
    case MessageAAfficher::Genre::Rien: return;
    case MessageAAfficher::Genre::BoiteStandard:
        QMessageBox::warning(parent, versQ(m.titre), versQ(m.texte));
        return;
    case MessageAAfficher::Genre::BoiteMessage:
        AfficherBoiteMessage(parent, versQ(m.texte), m.icone, versQ(m.titre));
        return;
    }
}

} // namespace

void journaliser(const char* texte)
{
    std::cerr << "tarvo: " << (texte ? texte : "") << std::endl;
}

void AfficherBoiteMessage(QWidget* parent, const QString& texte, int icone, const QString& titre)
{
    if (texte.isEmpty()) return;
    FrmMessage boite(parent);
    boite.setTitre(titre);
    boite.setMessage(texte);
    boite.setIcone(icone);
    boite.exec();
}

void AfficherMessage(QWidget* parent, Contexte& ctx, int numero)
{
    montrer(parent, PreparerMessage(ctx, numero));
}

void AfficherErreur(QWidget* parent, Contexte& ctx, const Erreur& erreur)
{
    if (!erreur.detail.empty()) journaliser(erreur.detail.c_str());
    MessageAAfficher m = PreparerErreur(ctx, erreur);
    if (m.genre == MessageAAfficher::Genre::Rien) {
        // A catalogue older than the program lacks the number: the failure
        // must still be seen, never pass for a success.
        m.genre = MessageAAfficher::Genre::BoiteMessage;
        m.icone = kIconeErreur;
        m.titre = ctx.TitreApplication;
        m.texte = "Erreur n° " + std::to_string(erreur.message);
        for (const std::string& mot : erreur.mots) m.texte += "\r\n" + mot;
    }
    montrer(parent, m);
}

void InstallerAfficheurMessages(QWidget* parent, Contexte& ctx)
{
    QPointer<QWidget> fenetre(parent);
    ctx.SignalerMessage = [fenetre, &ctx](int numero) { AfficherMessage(fenetre.data(), ctx, numero); };
}

QString TexteMessageQ(const Contexte& ctx, int numero, const QString& parametre1, const QString& parametre2)
{
    return versQ(TexteMessage(ctx, numero, parametre1.toStdString(), parametre2.toStdString()));
}

bool DemanderOuiNon(QWidget* parent, const Contexte& ctx, const QString& question, QMessageBox::Icon icone,
                    bool ouiParDefaut)
{
    QMessageBox boite(icone, versQ(ctx.TitreApplication), QString(question).replace("\r\n", "\n"),
                      QMessageBox::Yes | QMessageBox::No, parent);
    boite.setDefaultButton(ouiParDefaut ? QMessageBox::Yes : QMessageBox::No);
    return boite.exec() == QMessageBox::Yes;
}
