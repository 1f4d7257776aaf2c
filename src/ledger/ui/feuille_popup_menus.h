// The hidden window that holds the shared pop-up menus and pictures. It is
// never shown: windows borrow its menus (right click on a row), its pictures
// (search buttons, check cells, side bar and toolbar icons) and its hand
// cursor. Every item does one thing when clicked: it puts its tag into
// CommandeFeuille; the window that showed the menu acts on it afterwards.
#pragma once
#include "storage/enr_ecriture.h"

#include <QCursor>
#include <QHash>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <string_view>

class QAction;
class QLineEdit;
class QMenu;
struct Contexte;

class Feuille_PopUpMenus : public QWidget {
    Q_OBJECT
public:
    explicit Feuille_PopUpMenus(Contexte& ctx, QWidget* parent = nullptr);
    ~Feuille_PopUpMenus() override;

    // The program-wide instance, created hidden at its first use.
    static Feuille_PopUpMenus& charger(Contexte& ctx);
    // The program-wide instance, or nullptr before the first charger().
    static Feuille_PopUpMenus* instance();

    // The pop-up menus by name: "Saisie_Des_Ecritures", "Les_Comptes",
    // "Impression_Compte", "Saisie_Lignes", "Pieces_Vente", "Clients",
    // "Lettrage_auto", "Libelle_standard", "Mnu_Budget", "Mnu_ViewPrint",
    // "Mnu_Doc_synthese" and the submenus "Mnu_Doc_synthese_Retrait",
    // "Mnu_Doc_synthese_Taille". nullptr for an unknown name.
    [[nodiscard]] QMenu* menu(const QString& nom) const;
    // An item by name ("Modifier_Ecriture", "Barre2_Ecriture", ...); its data() is its tag.
    [[nodiscard]] QAction* element(const QString& nom) const;

    // The synthesis submenus' item i (indent 1-9, size 1-11), created on
    // demand with its tag; DocSynthese sets the captions.
    QAction* elementRetrait(int index);
    QAction* elementTaille(int index);

    // The shared pictures by name ("Chercher", "ImageChecked", "IconeSaisie", ...).
    [[nodiscard]] QPixmap image(const QString& nom) const;
    [[nodiscard]] QIcon icone(const QString& nom) const;
    [[nodiscard]] static QStringList nomsImages();
    // Puts the picture of file `chemin` in place of picture `nom` (the
    // signature of the tax receipts); false, nothing changed, when it cannot
    // be read.
    bool chargerImage(const QString& nom, const QString& chemin);
    // The hand pointer of link cells and link labels (Picture_hand).
    [[nodiscard]] QCursor curseurMain() const;

    // Shows `menu` at the global position `position` with its default item,
    // and returns when it closes: the tag of the chosen item, also left in
    // CommandeFeuille; empty when the menu was closed without a choice.
    QString afficher(QMenu* menu, const QPoint& position);

    // Start from the defaults (ReinitialiserMenusContextuels after every show)
    // and only disable or hide; each empties CommandeFeuille. The entry's
    // menu is false, the failure said over `fenetre` and no menu to show, when
    // the chart cannot be read.
    [[nodiscard]] bool PreparerMenuEcriture(QWidget* fenetre, const Enr_Ecriture& ecriture,
                                            const Enr_LigneEcriture& ligne);
    void PreparerMenuClient();
    void PreparerMenuPieceVente(bool estFacture);
    void ReinitialiserMenusContextuels();

private:
    void construireImages();
    void construireMenus();
    QMenu* nouveauMenu(const QString& nom, const QString& titre, QMenu* parent = nullptr);
    QAction* nouvelElement(QMenu* menu, const QString& nom, const QString& legende, std::string_view balise);
    QAction* nouveauSeparateur(QMenu* menu, const QString& nom = {});
    void activer(const QString& nom, bool actif);
    void montrer(const QString& nom, bool visible);

    Contexte& m_ctx;
    QHash<QString, QMenu*> m_menus;
    QHash<QString, QAction*> m_elements;
    QHash<QString, QPixmap> m_images;
};

// Carries out CommandeFeuille for an entry line: the decision of the core,
// then the window it names, opened through the window registry. Nothing
// opens for an unknown tag, for an entry of another commercial dossier, or
// when the window is not available, nor on a chart that cannot be read (said
// over `appelant`); CommandeFeuille and NumeroAOuvrir are then left empty.
// Returns true when a window was opened.
[[nodiscard]] bool ExecuterMenuEcriture(Contexte& ctx, const Enr_Ecriture& ecriture, const Enr_LigneEcriture& ligne,
                          QWidget* appelant);

// The link cell of an entry row: "<M>" for the entry, whatever the menu's
// items would allow; an entry of another commercial dossier opens nothing.
[[nodiscard]] bool ExecuterLienEcriture(Contexte& ctx, const Enr_Ecriture& ecriture, const Enr_LigneEcriture& ligne,
                          QWidget* appelant);

// "*" typed in an amount field: converts the field's amount from the other
// currency with `format` ("#0.00") and selects the whole text; a text that is
// not a number stays as it was.
void ConvertirMontantDevise(const Contexte& ctx, QLineEdit* zone, std::string_view format);
// Makes "*" typed in `zone` convert its amount (the "*" itself is dropped).
void ActiverConversionDevise(const Contexte& ctx, QLineEdit* zone, std::string_view format = "#0.00");
