/*
 * Shows and saves the sales settings of the current dossier in a dialog of six tabs. The
 * constructor builds the widgets, then afficher reads the settings into m_saisie and copies them
 * to the boxes. OK runs valider, which brings the boxes back into m_saisie, has them checked and
 * applied to copies of the two current records, and saves those copies; a refusal leads back to
 * the box concerned. Accounts, sectors and journals are numbered across tabs, and compteSaisi
 * relies on account n going with sector n - 5 from account 5 on. The function at the end opens the
 * dialog and holds the context's entry counter raised meanwhile.
 */
#include "sales/ui/configuration_facturation.h"

#include "common/texte.h"
#include "ledger/comptes.h"
#include "ledger/ui/feuille_popup_menus.h"
#include "platform/appel_noyau.h"
#include "platform/message_box.h"
#include "platform/recherche_par_touche.h"
#include "storage/catalogues.h"
#include "storage/contexte.h"
#include "storage/passage.h"
#include "storage/registre.h"
#include "platform/filtre_saisie.h"
#include "storage/ui/frm_texte.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }
std::string s(const QString& t) { return t.toStdString(); }
// The colour is held with red in the lowest byte, then green, then blue, the reverse of the usual
// RRGGBB writing: 255 is pure red and 16711680 (0xFF0000) pure blue.
QColor couleurVb(int32_t v) { return QColor(v & 0xff, (v >> 8) & 0xff, (v >> 16) & 0xff); }
// The inverse of couleurVb. Transparency is dropped and the top byte stays 0, so the result is not
// negative.
int32_t vbCouleur(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }
const QString kFondInfo = QStringLiteral("background-color: rgb(255, 233, 186);");

// Makes a named box of limited length. The capitals filter is a child of the box and is destroyed
// with it. The accessible name matters beyond screen readers here: the search button of the box
// builds its own name from it.
QLineEdit* champ(QWidget* parent, const QString& nom, int longueur, bool majuscules, const QString& accessible)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(nom);
    e->setMaxLength(longueur);
    if (majuscules) e->setValidator(new FiltreSaisie(MettreEnMajuscule, e));
    e->setAccessibleName(accessible);
    return e;
}

// With a companion, the letter after "&" in the text moves the focus to that field; a null
// companion gives a plain label.
QLabel* etiquette(QWidget* parent, const QString& texte, QWidget* compagnon)
{
    auto* l = new QLabel(texte, parent);
    if (compagnon) l->setBuddy(compagnon);
    return l;
}

} // namespace

// Creates the tabs in the order of their index, which valider uses to bring forward the tab of a
// refused value: a tab inserted or moved here changes what that index means. The widgets must all
// exist before the closing call to afficher, which fills them without testing for null.
ConfigurationFacturation::ConfigurationFacturation(Contexte& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    Feuille_PopUpMenus& fm = Feuille_PopUpMenus::charger(ctx);
    setObjectName(QStringLiteral("ConfigurationFacturation"));
    setWindowTitle(QStringLiteral("Configuration du dossier ") + q(ctx.DossierCommercialCourant.Code));
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    // Makes the search button of a box that already exists, since its accessible name is read at
    // once. The button takes no focus, so a click leaves the cursor where it was and Tab goes from
    // box to box. The key and mode are captured by value because the click comes long after the
    // constructor has returned.
    auto recherche = [&](QWidget* p, const QString& nom, QLineEdit* cible, int16_t touche, int16_t mode) {
        auto* b = new QToolButton(p);
        b->setObjectName(nom);
        b->setIcon(fm.icone(QStringLiteral("Chercher")));
        b->setToolTip(QStringLiteral("Rechercher"));
        b->setAccessibleName(QStringLiteral("Rechercher ") + cible->accessibleName());
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QToolButton::clicked, this, [this, cible, touche, mode] { RechercherPourChamp(m_ctx, cible, touche, mode); });
        return b;
    };
    // Creates account box `n` and its button in their array slots; the caller places them in its
    // own grid. The signal is textEdited, which setText does not emit, so filling the boxes from
    // m_saisie does not run compteSaisi: afficher calls it itself.
    auto boiteCompte = [&](QWidget* p, int n, const QString& nom) {
        Compte[std::size_t(n)] = champ(p, QStringLiteral("Compte_%1").arg(n), 8, true, nom);
        InterroCompteG[std::size_t(n)] = recherche(p, QStringLiteral("InterroCompteG_%1").arg(n), Compte[std::size_t(n)], kToucheComptesG, 5);
        connect(Compte[std::size_t(n)], &QLineEdit::textEdited, this, [this, n] { compteSaisi(n); });
    };
    // Creates sector box `n` and its button. Typing shows the sector's label in the information
    // line; index 0 from the lookup stands for no sector found and empties the line instead of
    // showing row 0 of the table.
    auto boiteSecteur = [&](QWidget* p, int n, const QString& nom) {
        LeSecteur[std::size_t(n)] = champ(p, QStringLiteral("LeSecteur_%1").arg(n), 2, true, nom);
        InterroSecteur[std::size_t(n)] = recherche(p, QStringLiteral("InterroSecteur_%1").arg(n), LeSecteur[std::size_t(n)], kToucheSecteurs, 0);
        connect(LeSecteur[std::size_t(n)], &QLineEdit::textEdited, this, [this, n] {
            const int16_t i = IndexSecteur(m_ctx, s(LeSecteur[std::size_t(n)]->text()));
            InfoComptable->setText(i ? q(droiteSansBlancs(m_ctx.TableSecteurs[std::size_t(i)].Libelle)) : QString());
        });
    };
    // Same arrangement as the sector boxes, on the journal table: index 0 empties the information
    // line.
    auto boiteJournal = [&](QWidget* p, int n, const QString& nom) {
        LeJournal[std::size_t(n)] = champ(p, QStringLiteral("LeJournal_%1").arg(n), 2, true, nom);
        InterroJournal[std::size_t(n)] = recherche(p, QStringLiteral("InterroJournal_%1").arg(n), LeJournal[std::size_t(n)], kToucheJournaux, 0);
        connect(LeJournal[std::size_t(n)], &QLineEdit::textEdited, this, [this, n] {
            const int16_t i = IndexJournal(m_ctx, s(LeJournal[std::size_t(n)]->text()));
            InfoComptable->setText(i ? q(droiteSansBlancs(m_ctx.TableJournaux[std::size_t(i)].Libelle)) : QString());
        });
    };

    // ---- 0 "Coordonnées" ----
    auto* o0 = new QWidget(SSTab1);
    auto* g0 = new QGridLayout(o0);
    Nom = champ(o0, "Nom", 40, true, "Nom");
    Adresse1 = champ(o0, "Adresse1", 40, false, "Adresse ligne 1");
    Adresse2 = champ(o0, "Adresse2", 40, false, "Adresse ligne 2");
    Adresse3 = champ(o0, "Adresse3", 40, true, "Adresse ligne 3");
    RC = champ(o0, "RC", 25, true, "R.C.");
    NumTVA = champ(o0, "NumTVA", 20, true, "N° TVA");
    SIRET = champ(o0, "SIRET", 19, true, "SIRET");
    APE = champ(o0, "APE", 5, true, "APE");
    Telephone = champ(o0, "Telephone", 15, true, "Tél");
    Fax = champ(o0, "Fax", 15, true, "Fax");
    Commentaire = champ(o0, "Commentaire", 40, false, "Commentaire");
    Courriel = champ(o0, "Courriel", 45, false, "Courriel");
    SiteInternet = champ(o0, "SiteInternet", 45, false, "Site");
    ImprimEntete = new QCheckBox(q(TexteMessage(ctx, 165, {}, {})), o0);
    ImprimEntete->setObjectName(QStringLiteral("ImprimEntete"));
    NotePiedDeFacture = new QPlainTextEdit(o0);
    NotePiedDeFacture->setObjectName(QStringLiteral("NotePiedDeFacture"));
    NotePiedDeFacture->setAccessibleName(QStringLiteral("Note de pied de facture ou de commande"));
    // Tab goes on to the next field instead of entering a tab character in the note, so the
    // keyboard can leave it.
    NotePiedDeFacture->setTabChangesFocus(true);
    NotePiedDeFacture->setFixedHeight(NotePiedDeFacture->fontMetrics().lineSpacing() * 3 + 12);
    // Current grid row. It is incremented with the last widget of a row, so that a label and its
    // fields share the same value; the fifth row, for instance, takes four widgets before it moves
    // on.
    int l = 0;
    g0->addWidget(etiquette(o0, "&Nom", Nom), l, 0);
    g0->addWidget(Nom, l++, 1, 1, 3);
    g0->addWidget(etiquette(o0, "&Adresse", Adresse1), l, 0);
    g0->addWidget(Adresse1, l++, 1, 1, 3);
    g0->addWidget(Adresse2, l++, 1, 1, 3);
    g0->addWidget(Adresse3, l++, 1, 1, 3);
    g0->addWidget(etiquette(o0, "&R.C.", RC), l, 0);
    g0->addWidget(RC, l, 1);
    g0->addWidget(etiquette(o0, "N° TVA", NumTVA), l, 2);
    g0->addWidget(NumTVA, l++, 3);
    g0->addWidget(etiquette(o0, "&SIRET", SIRET), l, 0);
    g0->addWidget(SIRET, l, 1);
    g0->addWidget(etiquette(o0, "APE", APE), l, 2);
    g0->addWidget(APE, l++, 3);
    g0->addWidget(etiquette(o0, "&Tél", Telephone), l, 0);
    g0->addWidget(Telephone, l, 1);
    g0->addWidget(etiquette(o0, "Fax", Fax), l, 2);
    g0->addWidget(Fax, l++, 3);
    g0->addWidget(etiquette(o0, "Courriel", Courriel), l, 0);
    g0->addWidget(Courriel, l, 1);
    g0->addWidget(etiquette(o0, "Site", SiteInternet), l, 2);
    g0->addWidget(SiteInternet, l++, 3);
    g0->addWidget(etiquette(o0, "&Commentaire", Commentaire), l, 0);
    g0->addWidget(Commentaire, l++, 1, 1, 3);
    g0->addWidget(ImprimEntete, l++, 1, 1, 3);
    g0->addWidget(etiquette(o0, "Note de pied de facture ou de commande", NotePiedDeFacture), l++, 0, 1, 4);
    g0->addWidget(NotePiedDeFacture, l++, 0, 1, 4);
    // The row after the last one absorbs the spare height and keeps the fields together at the
    // top.
    g0->setRowStretch(l, 1);
    SSTab1->addTab(o0, QStringLiteral("Coordonnées"));

    // ---- 1 "Reçus fiscaux" ----
    auto* o1 = new QWidget(SSTab1);
    auto* g1 = new QGridLayout(o1);
    auto* titre1 = new QLabel(QStringLiteral("Données apparaissant sur les reçus fiscaux"), o1);
    titre1->setStyleSheet(kFondInfo);
    NomComplet = champ(o1, "NomComplet", 70, false, "Nom complet de l'association");
    g1->addWidget(titre1, 0, 0, 1, 3);
    g1->addWidget(etiquette(o1, "&Nom complet de l'association", NomComplet), 1, 0);
    g1->addWidget(NomComplet, 1, 1, 1, 2);
    for (int k = 0; k < 6; ++k) {
        ObjetSocial[std::size_t(k)] = champ(o1, QStringLiteral("ObjetSocial_%1").arg(k), 90, false,
                                            QStringLiteral("Objet de l'association, ligne %1").arg(k + 1));
        ObjetEnGras[std::size_t(k)] = new QCheckBox(QStringLiteral("Gras"), o1);
        ObjetEnGras[std::size_t(k)]->setObjectName(QStringLiteral("ObjetEnGras_%1").arg(k));
        ObjetEnGras[std::size_t(k)]->setAccessibleName(QStringLiteral("Ligne %1 en gras").arg(k + 1));
        QLineEdit* ligne = ObjetSocial[std::size_t(k)];
        // The box itself previews the bold type. toggled is also emitted by setChecked, so the
        // stored choice shows as soon as afficher ticks the box, without a click.
        connect(ObjetEnGras[std::size_t(k)], &QCheckBox::toggled, ligne, [ligne](bool gras) {
            QFont f = ligne->font();
            f.setBold(gras);
            ligne->setFont(f);
        });
        // One visible label serves the six lines; the others are told apart by their accessible
        // names.
        if (k == 0) g1->addWidget(etiquette(o1, "&Objet de l'association", ligne), 2, 0);
        g1->addWidget(ligne, 2 + k, 1);
        g1->addWidget(ObjetEnGras[std::size_t(k)], 2 + k, 2);
    }
    Text_NomQualiteSignataire = champ(o1, "Text_NomQualiteSignataire", 48, false, "Nom et qualité du signataire des reçus");
    g1->addWidget(etiquette(o1, "Nom et qualité du signataire des reçus", Text_NomQualiteSignataire), 8, 0);
    g1->addWidget(Text_NomQualiteSignataire, 8, 1, 1, 2);
    Cmd_Texte_recus_fiscaux = new QPushButton(QStringLiteral("Texte complémentaire sur reçus fiscaux"), o1);
    Cmd_Texte_recus_fiscaux->setObjectName(QStringLiteral("Cmd_Texte_recus_fiscaux"));
    // In a dialog, a push button becomes the default one when it takes the focus. Without this,
    // Enter would open the text editor instead of confirming with OK.
    Cmd_Texte_recus_fiscaux->setAutoDefault(false);
    g1->addWidget(Cmd_Texte_recus_fiscaux, 9, 1);
    g1->setRowStretch(10, 1);
    SSTab1->addTab(o1, QStringLiteral("Reçus fiscaux"));

    // ---- 2 "Dons et cotisations" ----
    auto* o2 = new QWidget(SSTab1);
    auto* g2 = new QGridLayout(o2);
    auto* titre2 = new QLabel(QStringLiteral("Types de dons et cotisations : par défaut..."), o2);
    g2->addWidget(titre2, 0, 0, 1, 10);
    const QStringList titres2 = {"Libellé", "Montant", "Compte crédité", "", "Sc.", "", "Cpt.A", "Règlt immédiat", "Reçus fiscaux"};
    for (int c = 0; c < titres2.size(); ++c) g2->addWidget(new QLabel(titres2[c], o2), 1, c);
    // Row k uses account 11 + k and sector 6 + k, which keeps the distance of 5 that compteSaisi
    // expects: the third kind (k = 2) has account 13 and sector 8. The analytic accounts, amounts
    // and boxes to tick are numbered from 0 in their own arrays.
    for (int k = 0; k < 6; ++k) {
        const auto i = std::size_t(k);
        const QString n = QStringLiteral(" du type %1").arg(k + 1);
        Libelle[i] = champ(o2, QStringLiteral("Libelle_%1").arg(k), 22, false, QStringLiteral("Libellé") + n);
        LeMontant[i] = champ(o2, QStringLiteral("LeMontant_%1").arg(k), 15, false, QStringLiteral("Montant") + n);
        LeMontant[i]->setValidator(new FiltreSaisie(FiltrerMontant, LeMontant[i]));
        LeMontant[i]->setAlignment(Qt::AlignRight);
        boiteCompte(o2, 11 + k, QStringLiteral("Compte crédité") + n);
        boiteSecteur(o2, 6 + k, QStringLiteral("Secteur") + n);
        LeCompteA[i] = champ(o2, QStringLiteral("LeCompteA_%1").arg(k), 3, true, QStringLiteral("Compte analytique") + n);
        auto* ia = recherche(o2, QStringLiteral("InterroCompteA_%1").arg(k), LeCompteA[i], kToucheComptesA, 0);
        Check_ReglementImmediat[i] = new QCheckBox(o2);
        Check_ReglementImmediat[i]->setObjectName(QStringLiteral("Check_ReglementImmediat_%1").arg(k));
        Check_ReglementImmediat[i]->setAccessibleName(QStringLiteral("Règlement immédiat") + n);
        RF[i] = new QCheckBox(o2);
        RF[i]->setObjectName(QStringLiteral("RF_%1").arg(k));
        RF[i]->setAccessibleName(QStringLiteral("Reçus fiscaux") + n);
        QWidget* ligne[] = {Libelle[i], LeMontant[i], Compte[11 + i], InterroCompteG[11 + i], LeSecteur[6 + i],
                            InterroSecteur[6 + i], LeCompteA[i], ia, Check_ReglementImmediat[i], RF[i]};
        for (int c = 0; c < 10; ++c) g2->addWidget(ligne[c], 2 + k, c == 0 ? 0 : c < 7 ? c : c, Qt::Alignment());
        QLineEdit* m = LeMontant[i];
        // Leaving the box rewrites a numeric amount with two decimals. Any other text stays as
        // typed, so the user sees it again and can correct it.
        connect(m, &QLineEdit::editingFinished, m, [m] {
            if (EstNumerique(m->text().toStdString())) m->setText(q(FormaterNombre(LireMontant(m->text().toStdString()), "0.00")));
        });
    }
    Cmd_texte_attestations = new QPushButton(QStringLiteral("Texte complémentaire sur attestations"), o2);
    Cmd_texte_attestations->setObjectName(QStringLiteral("Cmd_texte_attestations"));
    Cmd_texte_attestations->setAutoDefault(false);
    g2->addWidget(Cmd_texte_attestations, 8, 0, 1, 3);
    g2->setRowStretch(9, 1);
    SSTab1->addTab(o2, QStringLiteral("&Dons et cotisations"));

    // ---- 3 "Règlements perçus" ----
    auto* o3 = new QWidget(SSTab1);
    auto* g3 = new QGridLayout(o3);
    const QStringList titres3 = {"Libellé", "Compte", "", "Sc.", "", "Jrnl", "", "Type de règlement"};
    for (int c = 0; c < titres3.size(); ++c) g3->addWidget(new QLabel(titres3[c], o3), 0, c);
    // Row k uses account 5 + k with sector k and journal k: the third payment mode (k = 2) has
    // account 7, sector 2 and journal 2.
    for (int k = 0; k < 5; ++k) {
        const auto i = std::size_t(k);
        const QString n = QStringLiteral(" du règlement %1").arg(k + 1);
        LibelleReglt[i] = champ(o3, QStringLiteral("LibelleReglt_%1").arg(k), 12, false, QStringLiteral("Libellé") + n);
        boiteCompte(o3, 5 + k, QStringLiteral("Compte") + n);
        boiteSecteur(o3, k, QStringLiteral("Secteur") + n);
        boiteJournal(o3, k, QStringLiteral("Journal") + n);
        ModeRglt[i] = new QComboBox(o3);
        ModeRglt[i]->setObjectName(QStringLiteral("ModeRglt_%1").arg(k));
        // The order counts: afficher and lire translate positions 0, 1 and 2 to the letters A, C
        // and E. An entry inserted in the middle would shift the stored types.
        ModeRglt[i]->addItems({QStringLiteral("Autre"), QStringLiteral("Chèque / virement"), QStringLiteral("Espèces")});
        ModeRglt[i]->setAccessibleName(QStringLiteral("Type") + n);
        QWidget* ligne[] = {LibelleReglt[i], Compte[5 + i], InterroCompteG[5 + i], LeSecteur[i], InterroSecteur[i],
                            LeJournal[i], InterroJournal[i], ModeRglt[i]};
        for (int c = 0; c < 8; ++c) g3->addWidget(ligne[c], 1 + k, c);
    }
    g3->setRowStretch(6, 1);
    SSTab1->addTab(o3, QStringLiteral("Règlements perçus"));

    // ---- 4 "TVA" ----
    auto* o4 = new QWidget(SSTab1);
    auto* g4 = new QGridLayout(o4);
    const QStringList titres4 = {"Code", "Taux", "Compte"};
    for (int c = 0; c < titres4.size(); ++c) g4->addWidget(new QLabel(titres4[c], o4), 0, c);
    // The VAT accounts take numbers 0 to 4, below the first account tied to a sector, which is why
    // this tab has no sector box.
    for (int k = 0; k < 5; ++k) {
        const auto i = std::size_t(k);
        const QString n = QStringLiteral(" de TVA %1").arg(k + 1);
        CodeTVA[i] = champ(o4, QStringLiteral("CodeTVA_%1").arg(k), 5, true, QStringLiteral("Code") + n);
        TauxTVA[i] = champ(o4, QStringLiteral("TauxTVA_%1").arg(k), 6, false, QStringLiteral("Taux") + n);
        TauxTVA[i]->setValidator(new FiltreSaisie(FiltrerMontant, TauxTVA[i]));
        TauxTVA[i]->setAlignment(Qt::AlignRight);
        boiteCompte(o4, k, QStringLiteral("Compte") + n);
        g4->addWidget(CodeTVA[i], 1 + k, 0);
        g4->addWidget(TauxTVA[i], 1 + k, 1);
        g4->addWidget(Compte[i], 1 + k, 2);
        g4->addWidget(InterroCompteG[i], 1 + k, 3);
    }
    g4->setColumnStretch(4, 1);
    g4->setRowStretch(6, 1);
    SSTab1->addTab(o4, QStringLiteral("TVA"));

    // ---- 5 "Autres" ----
    auto* o5 = new QWidget(SSTab1);
    auto* g5 = new QGridLayout(o5);
    // The single accounts complete the numbering: customers 10 with sector 5, members and donors
    // 17 with sector 12. Sales use journal 5, and dues and gifts journal 6, after the five of the
    // payment modes.
    boiteCompte(o5, 10, QStringLiteral("Compte clients"));
    boiteSecteur(o5, 5, QStringLiteral("Sct ventes"));
    boiteJournal(o5, 5, QStringLiteral("Jrnl ventes"));
    LeTypeClient = champ(o5, "LeTypeClient", 15, true, "Type clients");
    LeTypeFactures = champ(o5, "LeTypeFactures", 22, true, "Type factures");
    LeTypeCommandes = champ(o5, "LeTypeCommandes", 22, true, "Type commandes");
    boiteJournal(o5, 6, QStringLiteral("Journal des cotisations et dons"));
    boiteCompte(o5, 17, QStringLiteral("Compte collectif des membres et donateurs"));
    boiteSecteur(o5, 12, QStringLiteral("Secteur des membres et donateurs"));
    CouleurDeFond = new QPushButton(QStringLiteral("Couleur de fond"), o5);
    CouleurDeFond->setObjectName(QStringLiteral("CouleurDeFond"));
    CouleurEcriture = new QPushButton(QStringLiteral("Couleur de l'écriture"), o5);
    CouleurEcriture->setObjectName(QStringLiteral("CouleurEcriture"));
    for (QPushButton* b : {CouleurDeFond, CouleurEcriture}) b->setAutoDefault(false);
    ExempleCouleur = new QLabel(QStringLiteral("Tableaux des pièces de vente"), o5);
    ExempleCouleur->setObjectName(QStringLiteral("ExempleCouleur"));
    ExempleCouleur->setAlignment(Qt::AlignCenter);
    ExempleCouleur->setAutoFillBackground(true);
    Check_ExportPDF = new QCheckBox(QStringLiteral("Exporter systématiquement les pièces de vente sous format PDF"), o5);
    Check_ExportPDF->setObjectName(QStringLiteral("Check_ExportPDF"));
    // The row counter of the first tab starts again for this grid.
    l = 0;
    g5->addWidget(etiquette(o5, "Compte clients", Compte[10]), l, 0);
    g5->addWidget(Compte[10], l, 1);
    g5->addWidget(InterroCompteG[10], l++, 2);
    g5->addWidget(etiquette(o5, "Sct ventes", LeSecteur[5]), l, 0);
    g5->addWidget(LeSecteur[5], l, 1);
    g5->addWidget(InterroSecteur[5], l++, 2);
    g5->addWidget(etiquette(o5, "Jrnl ventes", LeJournal[5]), l, 0);
    g5->addWidget(LeJournal[5], l, 1);
    g5->addWidget(InterroJournal[5], l++, 2);
    g5->addWidget(etiquette(o5, "Type clients", LeTypeClient), l, 0);
    g5->addWidget(LeTypeClient, l++, 1);
    g5->addWidget(etiquette(o5, "Type factures", LeTypeFactures), l, 0);
    g5->addWidget(LeTypeFactures, l++, 1);
    g5->addWidget(etiquette(o5, "Type commandes", LeTypeCommandes), l, 0);
    g5->addWidget(LeTypeCommandes, l++, 1);
    g5->addWidget(CouleurDeFond, l, 0);
    g5->addWidget(CouleurEcriture, l, 1);
    g5->addWidget(ExempleCouleur, l++, 2, 1, 3);
    g5->addWidget(Check_ExportPDF, l++, 0, 1, 5);
    g5->addWidget(etiquette(o5, "Journal des cotisations et dons", LeJournal[6]), l, 0);
    g5->addWidget(LeJournal[6], l, 1);
    g5->addWidget(InterroJournal[6], l++, 2);
    g5->addWidget(etiquette(o5, "Compte collectif des membres et donateurs et secteur", Compte[17]), l, 0);
    g5->addWidget(Compte[17], l, 1);
    g5->addWidget(InterroCompteG[17], l, 2);
    g5->addWidget(LeSecteur[12], l, 3);
    g5->addWidget(InterroSecteur[12], l++, 4);
    g5->setRowStretch(l, 1);
    g5->setColumnStretch(5, 1);
    SSTab1->addTab(o5, QStringLiteral("Autres"));

    OK = new QPushButton(QStringLiteral("&OK"), this);
    OK->setObjectName(QStringLiteral("OK"));
    OK->setDefault(true);
    Annuler = new QPushButton(QStringLiteral("Annuler"), this);
    Annuler->setObjectName(QStringLiteral("Annuler"));
    Annuler->setAutoDefault(false);
    // Shared by the account, sector and journal boxes of the different tabs, hence its place below
    // them. The handlers connected above use it when they run, so it has to exist before afficher
    // calls compteSaisi.
    InfoComptable = new QLabel(this);
    InfoComptable->setObjectName(QStringLiteral("InfoComptable"));
    InfoComptable->setStyleSheet(kFondInfo);
    InfoComptable->setAccessibleName(QStringLiteral("Information comptable"));
    auto* bas = new QHBoxLayout;
    bas->addWidget(InfoComptable, 1);
    bas->addWidget(OK);
    bas->addWidget(Annuler);
    auto* racine = new QVBoxLayout(this);
    racine->addWidget(SSTab1, 1);
    racine->addLayout(bas);

    connect(OK, &QPushButton::clicked, this, &ConfigurationFacturation::valider);
    connect(Annuler, &QPushButton::clicked, this, &QDialog::reject);
    // The colour dialog opens on the current colour and returns an invalid one when it is
    // cancelled, in which case nothing changes. The choice goes to m_saisie and to the sample; it
    // reaches the dossier with OK.
    connect(CouleurDeFond, &QPushButton::clicked, this, [this] {
        const QColor c = QColorDialog::getColor(couleurVb(m_saisie.couleurFond), this);
        if (c.isValid()) definirCouleurs(vbCouleur(c), m_saisie.couleurTexte);
    });
    connect(CouleurEcriture, &QPushButton::clicked, this, [this] {
        const QColor c = QColorDialog::getColor(couleurVb(m_saisie.couleurTexte), this);
        if (c.isValid()) definirCouleurs(m_saisie.couleurFond, vbCouleur(c));
    });
    connect(Cmd_Texte_recus_fiscaux, &QPushButton::clicked, this, [this] { editerTexte(true); });
    connect(Cmd_texte_attestations, &QPushButton::clicked, this, [this] { editerTexte(false); });
    // Enter makes a new line in the note: OK stops being the default button meanwhile.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* maintenant) {
        // The signal covers the whole application, and the widget is null when the focus leaves
        // it; OK is then the default button again.
        OK->setDefault(maintenant != NotePiedDeFacture);
    });
    // Must stay after the creation of the widgets and of the bottom bar, as it writes to nearly
    // all of them.
    afficher();
}

ConfigurationFacturation::~ConfigurationFacturation() = default;

// Reads the settings into m_saisie and copies them to the boxes. When the read fails, the error is
// shown and m_lue becomes false; the boxes are still filled with what m_saisie holds, but the
// opening function then does not run the dialog.
void ConfigurationFacturation::afficher()
{
    m_lue = true;
    if (Resultat r = LireConfiguration(m_ctx, m_saisie)) {
        m_lue = false;
        // This runs within the constructor, before the dialog is on screen, so the message is
        // attached to the parent window when there is one.
        AfficherErreur(parentWidget() ? parentWidget() : this, m_ctx, *r);
    }
    const SaisieConfiguration& c = m_saisie;
    // The same pairs stand in lire, and the two tables have to change together. A field missing
    // here would open empty and be saved empty; one missing in lire would show its value but lose
    // what the user types.
    const std::pair<QLineEdit*, const std::string*> textes[] = {
        {Nom, &c.nom}, {Adresse1, &c.adresse1}, {Adresse2, &c.adresse2}, {Adresse3, &c.adresse3}, {RC, &c.rc},
        {NumTVA, &c.numeroTVA}, {SIRET, &c.siret}, {APE, &c.ape}, {Telephone, &c.telephone}, {Fax, &c.fax},
        {Commentaire, &c.commentaire}, {Courriel, &c.courriel}, {SiteInternet, &c.siteInternet},
        {NomComplet, &c.nomComplet}, {Text_NomQualiteSignataire, &c.signataire}, {LeTypeClient, &c.typeClient},
        {LeTypeFactures, &c.typeFactures}, {LeTypeCommandes, &c.typeCommandes}};
    for (const auto& [e, t] : textes) e->setText(q(*t));
    ImprimEntete->setChecked(c.imprimerEntete);
    NotePiedDeFacture->setPlainText(q(c.notePied));
    for (std::size_t k = 0; k < 6; ++k) {
        ObjetSocial[k]->setText(q(c.objet[k]));
        ObjetEnGras[k]->setChecked(c.objetEnGras[k]);
        Libelle[k]->setText(q(c.libellesTypes[k]));
        LeMontant[k]->setText(q(c.montants[k]));
        LeCompteA[k]->setText(q(c.analytiques[k]));
        Check_ReglementImmediat[k]->setChecked(c.reglementImmediat[k]);
        RF[k]->setChecked(c.recuFiscal[k]);
    }
    for (std::size_t i = 0; i < 5; ++i) {
        LibelleReglt[i]->setText(q(c.libellesReglement[i]));
        // A letter other than C or E shows as the first entry, which lire writes back as A.
        ModeRglt[i]->setCurrentIndex(c.typesReglement[i] == 'C' ? 1 : c.typesReglement[i] == 'E' ? 2 : 0);
        CodeTVA[i]->setText(q(c.codesTVA[i]));
        TauxTVA[i]->setText(q(c.tauxTVA[i]));
    }
    for (std::size_t n = 0; n < 18; ++n) Compte[n]->setText(q(c.comptes[n]));
    for (std::size_t n = 0; n < 13; ++n) LeSecteur[n]->setText(q(c.secteurs[n]));
    for (std::size_t n = 0; n < 7; ++n) LeJournal[n]->setText(q(c.journaux[n]));
    // After a failed read there is nothing reliable to look up, and the user has already been told
    // of one error.
    if (m_lue) {
        // The sectors that the accounts impose: a chart that cannot be read is said once.
        VeilleLectures veille(m_ctx);
        // Starts at 5 because the VAT accounts impose no sector. It comes after the sector boxes
        // are filled: in the other order, the stored codes would overwrite the sectors that the
        // accounts impose.
        for (int n = 5; n < 18; ++n) compteSaisi(n);
        if (Resultat r = veille.echec()) AfficherErreur(this, m_ctx, *r);
    }
    // The lookups above left the text of the last account, which the user has not touched.
    InfoComptable->clear();
    Check_ExportPDF->setChecked(c.exportPDF);
    montrerCouleurs();
}

// Copies the boxes into m_saisie without checking anything; AppliquerConfiguration judges the
// values afterwards. A locked sector box is read like the others, so a sector imposed by an
// account is saved too. The colours are absent because definirCouleurs has already put them in
// m_saisie.
void ConfigurationFacturation::lire()
{
    SaisieConfiguration& c = m_saisie;
    const std::pair<QLineEdit*, std::string*> textes[] = {
        {Nom, &c.nom}, {Adresse1, &c.adresse1}, {Adresse2, &c.adresse2}, {Adresse3, &c.adresse3}, {RC, &c.rc},
        {NumTVA, &c.numeroTVA}, {SIRET, &c.siret}, {APE, &c.ape}, {Telephone, &c.telephone}, {Fax, &c.fax},
        {Commentaire, &c.commentaire}, {Courriel, &c.courriel}, {SiteInternet, &c.siteInternet},
        {NomComplet, &c.nomComplet}, {Text_NomQualiteSignataire, &c.signataire}, {LeTypeClient, &c.typeClient},
        {LeTypeFactures, &c.typeFactures}, {LeTypeCommandes, &c.typeCommandes}};
    for (const auto& [e, t] : textes) *t = s(e->text());
    c.imprimerEntete = ImprimEntete->isChecked();
    c.notePied = s(NotePiedDeFacture->toPlainText());
    for (std::size_t k = 0; k < 6; ++k) {
        c.objet[k] = s(ObjetSocial[k]->text());
        c.objetEnGras[k] = ObjetEnGras[k]->isChecked();
        c.libellesTypes[k] = s(Libelle[k]->text());
        c.montants[k] = s(LeMontant[k]->text());
        c.analytiques[k] = s(LeCompteA[k]->text());
        c.reglementImmediat[k] = Check_ReglementImmediat[k]->isChecked();
        c.recuFiscal[k] = RF[k]->isChecked();
    }
    for (std::size_t i = 0; i < 5; ++i) {
        c.libellesReglement[i] = s(LibelleReglt[i]->text());
        const int t = ModeRglt[i]->currentIndex();
        // The counterpart of the choice made in afficher: position 1 gives C, position 2 gives E,
        // and the first entry, or no selection, gives A.
        c.typesReglement[i] = t == 1 ? 'C' : t == 2 ? 'E' : 'A';
        c.codesTVA[i] = s(CodeTVA[i]->text());
        c.tauxTVA[i] = s(TauxTVA[i]->text());
    }
    // The limits 18, 13 and 7 are the sizes of the shared numbering used when the tabs are built.
    // An account, sector or journal box added there needs these limits, and those of afficher,
    // raised as well.
    for (std::size_t n = 0; n < 18; ++n) c.comptes[n] = s(Compte[n]->text());
    for (std::size_t n = 0; n < 13; ++n) c.secteurs[n] = s(LeSecteur[n]->text());
    for (std::size_t n = 0; n < 7; ++n) c.journaux[n] = s(LeJournal[n]->text());
    c.exportPDF = Check_ExportPDF->isChecked();
}

// Both colour buttons go through here, each passing the other colour unchanged, so that the sample
// and m_saisie stay in agreement.
void ConfigurationFacturation::definirCouleurs(int32_t fond, int32_t texte)
{
    m_saisie.couleurFond = fond;
    m_saisie.couleurTexte = texte;
    montrerCouleurs();
}

// Goes through QColor to write the colours as the style sheet wants them, red first: a stored 255
// becomes "#ff0000".
void ConfigurationFacturation::montrerCouleurs()
{
    ExempleCouleur->setStyleSheet(QStringLiteral("background-color: %1; color: %2;")
                                      .arg(couleurVb(m_saisie.couleurFond).name(), couleurVb(m_saisie.couleurTexte).name()));
}

// An account typed: its number and label in the information line; the sector
// box that goes with a payment-mode, customer, kind or member account is
// filled and locked when the account imposes its sector.
void ConfigurationFacturation::compteSaisi(int n)
{
    // A chart that cannot be read is said: the box then imposes nothing, and the save looks it up again.
    CompteGSaisi lu;
    // A failed read may have left part of an account in `lu`; it is emptied so that the lines
    // below find no text and no sector.
    if (!lireAuChangement(this, m_ctx, [&] { return LireCompteGSaisi(m_ctx, s(Compte[std::size_t(n)]->text()), lu); }))
        lu = CompteGSaisi{};
    InfoComptable->setText(q(lu.texte));
    if (n < 5) return;
    // Follows the numbering set by the constructor: payment mode account 7 leads to sector box 2,
    // the customer account 10 to box 5, the members' account 17 to box 12.
    const int secteur = n - 5;
    QLineEdit* boite = LeSecteur[std::size_t(secteur)];
    QToolButton* bouton = InterroSecteur[std::size_t(secteur)];
    // An unknown account has index 0 and imposes nothing, just like an account without a sector.
    // The upper bound in the test below keeps a stored number from reading past the end of the
    // sector table.
    const int16_t impose = lu.index ? lu.compte.Secteur : 0;
    if (impose > 0 && impose < int16_t(m_ctx.TableSecteurs.size()))
        boite->setText(q(droiteSansBlancs(m_ctx.TableSecteurs[std::size_t(impose)].Code)));
    // The box and its search button are locked together; otherwise the search could still change
    // an imposed sector. When the account no longer imposes one, both open again and the code
    // already in the box stays there for the user to keep or change.
    boite->setEnabled(impose == 0);
    bouton->setEnabled(impose == 0);
}

// Opens the text editor on a file of its own for the dossier, one prefix for the receipts and
// another for the certificates. The text does not pass through m_saisie, and the result of the
// editor is not used here, so the OK and Annuler buttons of this dialog do not act on it.
void ConfigurationFacturation::editerTexte(bool recus)
{
    const std::string code = m_ctx.DossierCommercialCourant.Code;
    Frm_Texte f(m_ctx, this);
    f.setWindowTitle((recus ? QStringLiteral("Texte complémentaire sur les reçus ficaux - Dossier ")
                            : QStringLiteral("Texte complémentaire sur attestations - Dossier "))
                     + q(code));
    f.setNomFichier(CheminFichierCode(m_ctx, recus ? "RF_TEXTE." : "AT_TEXTE.", code));
    f.exec();
}

// Finds the box that a refusal names. For accounts, sectors and journals the index is the number
// shared across tabs, for instance 17 for the members' account; for the other fields it is the row
// within their tab.
QLineEdit* ConfigurationFacturation::champRefuse(const RefusConfiguration& r) const
{
    const auto i = std::size_t(r.index);
    switch (r.champ) {
    case ChampConfiguration::CodeTVA: return CodeTVA[i];
    case ChampConfiguration::TauxTVA: return TauxTVA[i];
    case ChampConfiguration::Compte: return Compte[i];
    case ChampConfiguration::Secteur: return LeSecteur[i];
    case ChampConfiguration::Journal: return LeJournal[i];
    case ChampConfiguration::Montant: return LeMontant[i];
    case ChampConfiguration::CompteA: return LeCompteA[i];
    // The note is not a line edit: null tells valider to put the focus there itself.
    case ChampConfiguration::NotePied: return nullptr;
    }
    return nullptr;
}

// Runs in a fixed order: read the boxes, check and apply, then save. The dialog closes when all
// three have passed; a refusal or a failed save returns early and leaves it open with the user's
// input.
void ConfigurationFacturation::valider()
{
    lire();
    // The check fills copies, which are dropped on a refusal: a value accepted before the refused
    // one is then not left behind in the current records.
    Enr_DossierCommercial dossier = m_ctx.DossierCommercialCourant;
    Enr_ConfigAssociation association = m_ctx.ConfigAssociationCourante;
    if (const auto refus = AppliquerConfiguration(m_ctx, m_saisie, dossier, association)) {
        // The tab comes forward first, so that the message appears over the value it speaks of and
        // the box is visible when it receives the focus.
        SSTab1->setCurrentIndex(refus->onglet);
        // A refusal has two forms: a read that failed during the check, shown as an error, or a
        // value that is not accepted, shown as a message.
        if (refus->lecture) AfficherErreur(this, m_ctx, *refus->lecture);
        else AfficherMessage(this, m_ctx, refus->message);
        if (QLineEdit* e = champRefuse(*refus)) {
            e->setFocus();
            e->selectAll();
        } else {
            NotePiedDeFacture->setFocus();
        }
        return;
    }
    // The check received m_saisie itself, so the three types are shown again as it left them. If
    // the save then fails, the boxes match what was about to be written.
    LeTypeClient->setText(q(m_saisie.typeClient));
    LeTypeFactures->setText(q(m_saisie.typeFactures));
    LeTypeCommandes->setText(q(m_saisie.typeCommandes));
    // The note travels separately from the two records, taken directly from m_saisie.
    if (Resultat r = EnregistrerConfiguration(m_ctx, dossier, association, m_saisie.notePied)) {
        AfficherErreur(this, m_ctx, *r);
        return;
    }
    accept();
}

// Returns the dialog's result, Accepted after a successful save. Rejected stands for a cancelled
// dialog and also for settings that could not be read, so a caller cannot tell these two apart.
int AfficherConfigurationFacturation(Contexte& ctx, QWidget* parent)
{
    // Added and subtracted rather than set, so that an outer entry keeps its own count: from 100
    // it goes to 200 and returns to 100. The three ways out, normal end, unread settings and
    // exception, must each take the 100 off once, or the context would go on counting an entry
    // that is over.
    ctx.SaisieEnCours += 100;
    int resultat = QDialog::Rejected;
    try {
        ConfigurationFacturation f(ctx, parent);
        // afficher has already reported the failed read. Running the dialog would let the user
        // save boxes that do not reflect the stored settings.
        if (f.configurationLue()) resultat = f.exec();
    } catch (...) {
        ctx.SaisieEnCours -= 100;
        // The exception goes on to the caller once the counter is restored; by then the dialog has
        // been destroyed, as it belongs to the try block.
        throw;
    }
    ctx.SaisieEnCours -= 100;
    return resultat;
}
