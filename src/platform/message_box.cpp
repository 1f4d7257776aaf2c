#include "platform/message_box.h"

#include "storage/contexte.h"
#include "common/erreur.h"
#include "platform/appel_noyau.h"
#include "platform/frm_message.h"
#include "storage/catalogues.h"

#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <algorithm>
#include <iostream>
#include <utility>
#include <vector>

namespace {

QString versQ(const std::string& s) { return QString::fromStdString(s); }

class GardeSuppressions;

// The boxes running now, the innermost last.
QList<GardeSuppressions*>& gardesActives()
{
    static QList<GardeSuppressions*> gardes;
    return gardes;
}

void supprimerAuRetour(QObject* objet);

// While a box runs, the widgets that hold it (its parent and the parent's
// ancestors) are not deleted by a deferred delete (a window closed meanwhile,
// its frame): the code that opened the box runs inside one of them and resumes
// when the box returns. Their deletion is asked again once the box is gone.
class GardeSuppressions : public QObject {
public:
    explicit GardeSuppressions(QWidget* parent)
    {
        for (QWidget* w = parent; w; w = w->parentWidget()) {
            w->installEventFilter(this);
            m_gardes.append(w);
        }
        gardesActives().append(this);
    }
    ~GardeSuppressions() override
    {
        gardesActives().removeOne(this);
        for (const QPointer<QObject>& objet : std::as_const(m_gardes))
            if (objet) objet->removeEventFilter(this);
        for (const QPointer<QObject>& objet : std::as_const(m_differes))
            if (objet) supprimerAuRetour(objet);
    }
    GardeSuppressions(const GardeSuppressions&) = delete;
    GardeSuppressions& operator=(const GardeSuppressions&) = delete;

    [[nodiscard]] bool garde(const QObject* objet) const { return m_gardes.contains(objet); }
    void differer(QObject* objet)
    {
        if (!m_differes.contains(objet)) m_differes.append(objet);
    }

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override
    {
        if (evenement->type() != QEvent::DeferredDelete) return false;
        differer(objet);
        return true;
    }

private:
    QList<QPointer<QObject>> m_gardes;
    QList<QPointer<QObject>> m_differes;
};

// A deletion that a box still running over the object must hold back.
bool confierALaGarde(QObject* objet)
{
    const QList<GardeSuppressions*>& gardes = gardesActives();
    for (auto it = gardes.crbegin(); it != gardes.crend(); ++it) {
        if ((*it)->garde(objet)) {
            (*it)->differer(objet);
            return true;
        }
    }
    return false;
}

// Deleted later itself, from the scope of the code that opened the box, it
// deletes its target then: once that code has returned to its event loop.
class SuppressionAuRetour : public QObject {
public:
    explicit SuppressionAuRetour(QObject* cible) : m_cible(cible) { deleteLater(); }
    ~SuppressionAuRetour() override
    {
        if (m_cible && !confierALaGarde(m_cible)) delete m_cible.data();
    }
    SuppressionAuRetour(const SuppressionAuRetour&) = delete;
    SuppressionAuRetour& operator=(const SuppressionAuRetour&) = delete;

private:
    QPointer<QObject> m_cible;
};

void supprimerAuRetour(QObject* objet)
{
    if (!confierALaGarde(objet)) new SuppressionAuRetour(objet);
}

// The width that Qt gives the text of a long message (half the screen, 500
// pixels at most), less what its icon and margins may take: a text that
// wraps no wider than this gives the tallest box Qt would make.
constexpr int kLargeurMessageQt = 500;
constexpr int kMargeIconeQt = 100;

// A standard box whose text would make it taller than its screen gets that
// text in a scrolled area of the height left, its buttons kept in view: the
// box's own label moves into the area, so that the box still gives its text.
// Qt sizes the box from the area's fixed size when it shows; the area, as
// wide as Qt's limit for a message, makes the box wider than that limit,
// which is what keeps Qt wrapping the text.
void tenirDansLEcran(QMessageBox* boite)
{
    auto* texte = boite->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"), Qt::FindDirectChildrenOnly);
    auto* grille = qobject_cast<QGridLayout*>(boite->layout());
    const int index = texte && grille ? grille->indexOf(texte) : -1;
    if (index < 0) return;
    const QWidget* reference = boite->parentWidget() ? boite->parentWidget()->window() : boite;
    const QScreen* ecran = reference->screen() ? reference->screen() : QGuiApplication::primaryScreen();
    if (!ecran) return;
    boite->ensurePolished();
    const int largeur = std::min(ecran->availableGeometry().width() / 2, kLargeurMessageQt);
    const int disponible = HauteurDisponibleBoite(boite);
    const bool repliee = texte->wordWrap();
    texte->setWordWrap(true);
    const int hauteurTexte = texte->heightForWidth(largeur - kMargeIconeQt);
    texte->setWordWrap(repliee);
    grille->activate();
    const int hauteurSansTexte = grille->totalMinimumSize().height() - texte->minimumSizeHint().height();
    if (hauteurTexte + hauteurSansTexte <= disponible) return;

    int ligne = 0, colonne = 0, lignes = 1, colonnes = 1;
    grille->getItemPosition(index, &ligne, &colonne, &lignes, &colonnes);
    // A question that ends the text stays in view under the scrolled part,
    // beside the buttons that answer it.
    const QString tout = texte->text();
    const qsizetype coupe = tout.lastIndexOf(QLatin1Char('\n'));
    if (coupe > 0 && tout.trimmed().endsWith(QLatin1Char('?')) && !grille->itemAtPosition(ligne + 1, colonne)) {
        auto* question = new QLabel(tout.mid(coupe + 1).trimmed(), boite);
        question->setObjectName(QStringLiteral("QuestionMessage"));
        question->setWordWrap(true);
        question->setTextFormat(texte->textFormat());
        texte->setText(tout.left(coupe));
        grille->addWidget(question, ligne + 1, colonne);
    }
    delete grille->takeAt(index);   // the layout's item, not the label
    auto* defilement = new QScrollArea(boite);
    defilement->setObjectName(QStringLiteral("DefilementMessage"));
    defilement->setFrameShape(QFrame::NoFrame);
    defilement->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    defilement->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    defilement->setWidgetResizable(true);
    defilement->setFocusPolicy(Qt::StrongFocus);
    texte->setWordWrap(true);
    defilement->setWidget(texte);
    // The rest of the box measured with the area in place, at a height that
    // no icon reaches.
    defilement->setFixedSize(largeur, disponible);
    grille->addWidget(defilement, ligne, colonne, lignes, colonnes);
    grille->activate();
    const int reste = grille->totalMinimumSize().height() - disponible;
    defilement->setFixedHeight(std::max(texte->fontMetrics().height() * 3, disponible - reste));
}

void montrer(QWidget* parent, const MessageAAfficher& m)
{
    switch (m.genre) {
    case MessageAAfficher::Genre::Rien: return;
    case MessageAAfficher::Genre::BoiteStandard:
        ExecuterBoite(new QMessageBox(QMessageBox::Warning, versQ(m.titre), versQ(m.texte), QMessageBox::Ok, parent));
        return;
    case MessageAAfficher::Genre::BoiteMessage:
        AfficherBoiteMessage(parent, versQ(m.texte), m.icone, versQ(m.titre));
        return;
    }
}

} // namespace

void AfficherRefusNoyau(QWidget* parent, Contexte& ctx, const Erreur& erreur)
{
    const Erreur montree = ctx.EchecLecture ? *ctx.EchecLecture : erreur;
    AfficherErreur(parent, ctx, montree);
}

void journaliser(const char* texte)
{
    std::cerr << "tarvo: " << (texte ? texte : "") << std::endl;
}

void AfficherBoiteMessage(QWidget* parent, const QString& texte, int icone, const QString& titre)
{
    if (texte.isEmpty()) return;
    auto* boite = new FrmMessage(parent);
    boite->setTitre(titre);
    boite->setMessage(texte);
    boite->setIcone(icone);
    ExecuterBoite(boite);
}

int ExecuterBoite(QDialog* boite)
{
    const QPointer<QDialog> vivante(boite);
    int resultat = QDialog::Rejected;
    if (auto* standard = qobject_cast<QMessageBox*>(boite)) tenirDansLEcran(standard);
    {
        GardeSuppressions garde(boite->parentWidget());
        resultat = boite->exec();
    }
    delete vivante.data();   // nothing when its parent has taken it along
    return resultat;
}

void AfficherMessage(QWidget* parent, Contexte& ctx, int numero)
{
    montrer(parent, PreparerMessage(ctx, numero));
}

namespace {

// The failures whose box is up, the innermost last.
std::vector<Erreur>& erreursAffichees()
{
    static std::vector<Erreur> erreurs;
    return erreurs;
}

} // namespace

void AfficherErreur(QWidget* parent, Contexte& ctx, const Erreur& erreur)
{
    if (!erreur.detail.empty()) journaliser(erreur.detail.c_str());
    // What a box sets off as it shows (the window under it deactivated, its
    // index sorted then) may meet the failure that it is saying: the same
    // failure is said once, by the box already up.
    std::vector<Erreur>& affichees = erreursAffichees();
    if (std::any_of(affichees.begin(), affichees.end(), [&](const Erreur& e) {
            return e.message == erreur.message && e.mots == erreur.mots;
        }))
        return;
    affichees.push_back(erreur);
    struct Retrait {
        std::vector<Erreur>& affichees;
        ~Retrait() { affichees.pop_back(); }
    } retrait{affichees};
    montrer(parent, PreparerErreur(ctx, erreur));
}

void InstallerAfficheurMessages(QWidget* parent, Contexte& ctx)
{
    QPointer<QWidget> fenetre(parent);
    ctx.SignalerMessage = [fenetre, &ctx](int numero) { AfficherMessage(fenetre.data(), ctx, numero); };
}

QString TexteMessageQ(const Contexte& ctx, int numero, const QString& parametre1, const QString& parametre2)
{
    return versQ(TexteMessageOuNumero(ctx, numero, parametre1.toStdString(), parametre2.toStdString()));
}

Resultat LireTexteQuestionQ(const Contexte& ctx, int numero, QString& texte, const QString& parametre1,
                            const QString& parametre2)
{
    texte.clear();
    const std::string p1 = parametre1.toStdString();
    const std::string p2 = parametre2.toStdString();
    std::string lu;
    if (Resultat r = TexteMessage(ctx, numero, p1, p2, lu)) return r;
    // A catalogue older than the program: the question shows its number and words.
    texte = versQ(lu.empty() ? TexteMessageAbsent(numero, "Messages.HP2", {p1, p2}) : lu);
    return std::nullopt;
}

bool TexteQuestionQ(QWidget* parent, Contexte& ctx, int numero, QString& texte, const QString& parametre1,
                    const QString& parametre2)
{
    if (const Resultat r = LireTexteQuestionQ(ctx, numero, texte, parametre1, parametre2)) {
        AfficherErreur(parent, ctx, *r);
        return false;
    }
    return true;
}

bool DemanderOuiNonMessage(QWidget* parent, Contexte& ctx, int numero, const QString& parametre1,
                           const QString& parametre2, QMessageBox::Icon icone, bool ouiParDefaut)
{
    QString question;
    return TexteQuestionQ(parent, ctx, numero, question, parametre1, parametre2) &&
           DemanderOuiNon(parent, ctx, question, icone, ouiParDefaut);
}

bool DemanderSortieSansEnregistrer(QWidget* parent, const Contexte& ctx, const QString& constat,
                                   const QString& sortie)
{
    return DemanderOuiNon(parent, ctx, constat + QStringLiteral("\n\n") + sortie + QStringLiteral(" sans les enregistrer ?"),
                          QMessageBox::Warning, false);
}

bool DemanderAbandonMessage(QWidget* parent, Contexte& ctx, int numero, const QString& constat, const QString& sortie,
                            QMessageBox::Icon icone, bool ouiParDefaut)
{
    QString question;
    if (!TexteQuestionQ(parent, ctx, numero, question)) return DemanderSortieSansEnregistrer(parent, ctx, constat, sortie);
    return DemanderOuiNon(parent, ctx, question, icone, ouiParDefaut);
}

bool DemanderOuiNon(QWidget* parent, const Contexte& ctx, const QString& question, QMessageBox::Icon icone,
                    bool ouiParDefaut)
{
    auto* boite = new QMessageBox(icone, versQ(ctx.TitreApplication), QString(question).replace("\r\n", "\n"),
                                  QMessageBox::Yes | QMessageBox::No, parent);
    boite->setDefaultButton(ouiParDefaut ? QMessageBox::Yes : QMessageBox::No);
    return ExecuterBoite(boite) == QMessageBox::Yes;
}
