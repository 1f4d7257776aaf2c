// The three small code editors, built alike: journals ("Saisie des
// journaux"), sectors ("Saisie des secteurs") and analytic accounts ("Saisie
// des comptes d'analyse"). An idle state where a code is opened or a new one
// started, an edit state where the code (while not in use), the label and,
// for journals, the last piece number are changed, saved or deleted. The
// rules of each kind are in the core (journaux.h, secteurs.h, comptes_analytiques.h).
#pragma once
#include "common/erreur.h"

#include <QDialog>

#include <string>

struct Contexte;
class QLineEdit;
class QPushButton;

class SaisieCodes : public QDialog {
    Q_OBJECT
public:
    QLineEdit* Reference = nullptr;
    QPushButton* Interro = nullptr;   // InterroJournal, InterroSecteur, InterroCompteA
    QPushButton* OK = nullptr;
    QPushButton* Ajouter = nullptr;
    QPushButton* Quitter = nullptr;
    QLineEdit* NouvelleReference = nullptr;
    QLineEdit* Libelle = nullptr;
    QLineEdit* Piece = nullptr;       // journals only
    QPushButton* Valider = nullptr;
    QPushButton* Abandonner = nullptr;
    QPushButton* CmdSupprimer = nullptr;

    void ouvrir();
    void ajouter();
    void valider();
    void abandonner();
    void supprimer();
    [[nodiscard]] int16_t enregistrementEnCours() const { return m_enregistrement; }

protected:
    struct Genre {
        const char* nomObjet;
        const char* titre;
        const char* nomInterro;
        const char* legendeOK;
        int longueurCode;
        bool avecPiece;
        bool libelleMajuscules;
        int16_t touche;
        int messageInconnu;
        int questionSuppression;   // HP2 message
    };
    SaisieCodes(Contexte& ctx, const Genre& genre, QWidget* parent);
    ~SaisieCodes() override;

    // Per kind: record of a code (0 unknown), its texts, the limit, the in-use
    // check, saving and deleting. A file that cannot be read is the failure.
    [[nodiscard]] virtual Resultat index(const std::string& code, int16_t& enregistrement) const = 0;
    [[nodiscard]] virtual Resultat lire(int16_t enregistrement, std::string& code, std::string& libelle,
                                        int16_t& piece) const = 0;
    [[nodiscard]] virtual int16_t nouvelEnregistrement() const = 0;
    [[nodiscard]] virtual bool peutAjouter() const = 0;
    [[nodiscard]] virtual bool peutCreerDepuisSelecteur() const { return peutAjouter(); }
    // `oui` true when the item is in use (or its references cannot all be read).
    [[nodiscard]] virtual Resultat utilise(int16_t enregistrement, bool& oui) const = 0;
    [[nodiscard]] virtual bool codeFixe(int16_t) const { return false; }
    [[nodiscard]] virtual Resultat enregistrer(int16_t& enregistrement) = 0;
    [[nodiscard]] virtual Resultat effacer(int16_t enregistrement) = 0;
    virtual void apresChangement() {}
    // Analytic accounts: "Ajouter" keeps nothing typed; sectors move the typed code into the new one.
    [[nodiscard]] virtual bool reprendCodeTape() const { return false; }

    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;
    Contexte& m_ctx;

private:
    void debuterModification(bool nouveau);
    void terminerModification();
    void interroger();
    const Genre m_genre;
    int16_t m_enregistrement = 0;
    bool m_enEdition = false;
    bool m_activee = false;
};

class SaisieJournaux : public SaisieCodes {
    Q_OBJECT
public:
    explicit SaisieJournaux(Contexte& ctx, QWidget* parent = nullptr);

protected:
    Resultat index(const std::string& code, int16_t& e) const override;
    Resultat lire(int16_t e, std::string& code, std::string& libelle, int16_t& piece) const override;
    int16_t nouvelEnregistrement() const override;
    bool peutAjouter() const override;
    Resultat utilise(int16_t e, bool& oui) const override;
    bool codeFixe(int16_t e) const override { return e == 1; }
    Resultat enregistrer(int16_t& e) override;
    Resultat effacer(int16_t e) override;
    void apresChangement() override;   // the journal printing window's list is stale
};

class SaisieSecteurs : public SaisieCodes {
    Q_OBJECT
public:
    explicit SaisieSecteurs(Contexte& ctx, QWidget* parent = nullptr);

protected:
    Resultat index(const std::string& code, int16_t& e) const override;
    Resultat lire(int16_t e, std::string& code, std::string& libelle, int16_t& piece) const override;
    int16_t nouvelEnregistrement() const override;
    bool peutAjouter() const override;
    bool peutCreerDepuisSelecteur() const override;
    Resultat utilise(int16_t e, bool& oui) const override;
    Resultat enregistrer(int16_t& e) override;
    Resultat effacer(int16_t e) override;
    void apresChangement() override;   // the main window's title names the current sector
    bool reprendCodeTape() const override { return true; }
};

class SaisieComptesA : public SaisieCodes {
    Q_OBJECT
public:
    explicit SaisieComptesA(Contexte& ctx, QWidget* parent = nullptr);

protected:
    Resultat index(const std::string& code, int16_t& e) const override;
    Resultat lire(int16_t e, std::string& code, std::string& libelle, int16_t& piece) const override;
    int16_t nouvelEnregistrement() const override;
    bool peutAjouter() const override { return true; }
    Resultat utilise(int16_t e, bool& oui) const override;
    Resultat enregistrer(int16_t& e) override;
    Resultat effacer(int16_t e) override;
    void apresChangement() override;   // the analytic ledger window's list is stale
};
