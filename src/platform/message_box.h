// The program's message box: catalogue messages by number, core failures,
// and the Yes/No questions that callers word with TexteMessage.
#pragma once
#include "common/erreur.h"

#include <QMessageBox>
#include <QString>

class QDialog;
class QWidget;
struct Contexte;
struct Erreur;

// Shows message N (0-1 "no help", 2-199 "Messages.HP1", 200-212 the HP2
// messages about the open files and year); returns when the box is closed.
// A number that no catalogue holds is shown as such, never as nothing.
void AfficherMessage(QWidget* parent, Contexte& ctx, int numero);

// Shows FrmMessage modal with these three values; nothing when the text is empty.
void AfficherBoiteMessage(QWidget* parent, const QString& texte, int icone, const QString& titre);

// Shows a core failure through the catalogue (see Erreur::message). Nothing
// while a box saying the same failure (its number and words) is up: what that
// box set off met it again.
void AfficherErreur(QWidget* parent, Contexte& ctx, const Erreur& erreur);

// Shows the core's refusal of a window's call, or rather the failure of a
// read that a lookup took for "nothing" during it (Contexte::EchecLecture,
// watched apart for the call), the first one: that is what is true.
void AfficherRefusNoyau(QWidget* parent, Contexte& ctx, const Erreur& erreur);

// Lets core code show catalogue messages (ctx.SignalerMessage) in boxes
// parented to `parent`.
void InstallerAfficheurMessages(QWidget* parent, Contexte& ctx);

// The HP2 message N formatted for the user to read, as a QString: a number
// that the catalogue lacks gives its number and parameters, never "", and a
// catalogue that cannot be read gives that failure, the file named. For a
// text that is read, never for a question (TexteQuestionQ).
[[nodiscard]] QString TexteMessageQ(const Contexte& ctx, int numero, const QString& parametre1 = {},
                                    const QString& parametre2 = {});

// The HP2 question N with its parameters into `texte`, for a question to be
// asked. A question is never asked on a catalogue that cannot be read: that
// failure is shown, the file named, and false: the caller answers as "No",
// doing nothing. A catalogue that lacks N (or holds it empty) gives its
// number and words, as TexteMessageQ does.
[[nodiscard]] bool TexteQuestionQ(QWidget* parent, Contexte& ctx, int numero, QString& texte,
                                  const QString& parametre1 = {}, const QString& parametre2 = {});
// The same, the failure returned for the caller to say rather than shown.
[[nodiscard]] Resultat LireTexteQuestionQ(const Contexte& ctx, int numero, QString& texte,
                                          const QString& parametre1 = {}, const QString& parametre2 = {});

// Runs `boite`, made on the heap with its parent, as a modal box, then deletes
// it; returns its result. A parent destroyed while the box runs takes the box
// along, and the result is then QDialog::Rejected. A window around the box that
// is closed meanwhile is deleted only once the code that opened the box has
// returned to the event loop, never under that code's feet. A standard box
// (QMessageBox) whose text would make it taller than the screen shows that
// text in a scrolled area, its buttons in view, as FrmMessage does its own.
int ExecuterBoite(QDialog* boite);

// A standard Yes/No box titled with the application title; true for Yes.
// `icone` is the box's icon, `ouiParDefaut` chooses the default button.
[[nodiscard]] bool DemanderOuiNon(QWidget* parent, const Contexte& ctx, const QString& question,
                                  QMessageBox::Icon icone = QMessageBox::Question, bool ouiParDefaut = true);
// The same for HP2 question N with its parameters, read by TexteQuestionQ:
// false, asked nothing, when its text cannot be read.
[[nodiscard]] bool DemanderOuiNonMessage(QWidget* parent, Contexte& ctx, int numero, const QString& parametre1 = {},
                                         const QString& parametre2 = {},
                                         QMessageBox::Icon icone = QMessageBox::Question, bool ouiParDefaut = true);

// Edits that are not saved, when the question offering to save or leave them
// cannot be asked (its catalogue text could not be read, which has just been
// said) or when their save has just failed: whether to leave them all the
// same, asked in words written here, since the catalogue may be what failed.
// `constat` says what is not saved, and where ("Les modifications de la grille
// ne sont pas enregistrées dans le fichier X."); `sortie` what Yes does
// ("Fermer la fenêtre"), asked as "<sortie> sans les enregistrer ?". A
// warning, No by default; true for Yes.
[[nodiscard]] bool DemanderSortieSansEnregistrer(QWidget* parent, const Contexte& ctx, const QString& constat,
                                                 const QString& sortie);
// HP2 question N, whose Yes leaves edits without saving them. A text that
// cannot be read is said, and the same choice is then asked through
// DemanderSortieSansEnregistrer: an edit is never left only by its save.
[[nodiscard]] bool DemanderAbandonMessage(QWidget* parent, Contexte& ctx, int numero, const QString& constat,
                                          const QString& sortie, QMessageBox::Icon icone = QMessageBox::Question,
                                          bool ouiParDefaut = true);
