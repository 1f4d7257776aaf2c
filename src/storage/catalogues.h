// The two message catalogues installed in the program folder:
// "Messages.HP1" (whole message boxes: icon, title, text) and "Messages.HP2"
// (one-line texts with placeholders, and the data lines of standard accounts
// and VAT codes). Both are read from their start at every call; nothing is
// cached, so a corrected catalogue is seen at once.
#pragma once
#include "common/erreur.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct Contexte;

inline constexpr int kIconeErreur = 16;
inline constexpr int kIconeAvertissement = 48;
inline constexpr int kIconeInformation = 64;

// One block of "Messages.HP1".
struct BlocMessage {
    int icone = kIconeErreur;   // 16, 48, 64; 0 when the icon line is not a number
    std::string titre;          // UTF-8, "<App.Title>" replaced
    std::string texte;          // lines joined with CR LF, "<App.Title>" replaced
};

// The block whose header line is exactly "'" + N in the HP1 file `fichier`
// into `bloc`; empty when the header or the file is absent. A catalogue that
// is there but cannot be opened or read is an error naming it, never taken
// for one that lacks the block.
[[nodiscard]] Resultat LireBlocHP1(const std::filesystem::path& fichier, int numero,
                                   const std::string& titreApplication, std::optional<BlocMessage>& bloc);
// The same, nullopt when the block cannot be read either (the installed
// catalogues' checks).
[[nodiscard]] std::optional<BlocMessage> LireBlocHP1(const std::filesystem::path& fichier, int numero,
                                                     const std::string& titreApplication);

// The formatted HP2 message N with its two parameters into `texte`; "" when
// there is none. When "Messages.HP2" is missing, catalogue message 129 is
// signalled through ctx.SignalerMessage and the text is "". A catalogue that
// is there but cannot be opened or read is an error naming it, never taken
// for a missing line. Data lines (standard accounts, VAT codes) and texts
// written into files are read through this one.
[[nodiscard]] Resultat TexteMessage(const Contexte& ctx, int numero, const std::string& parametre1,
                                    const std::string& parametre2, std::string& texte);
// The same, "" when the catalogue cannot be read, the failure noted in ctx
// (NoterEchecLecture): for the texts that are shown.
[[nodiscard]] std::string TexteMessage(const Contexte& ctx, int numero,
                                       const std::string& parametre1, const std::string& parametre2);

// The text of HP2 message N for the user to read: as TexteMessage, but a
// number that the catalogue lacks gives TexteMessageAbsent, so that a refusal
// or a notice never shows an empty box, and a catalogue that cannot be read
// gives TexteCatalogueIllisible (the failure noted in ctx too). Never the text
// of a question: a question is never asked on a catalogue that cannot be read
// (TexteMessage says that failure).
[[nodiscard]] std::string TexteMessageOuNumero(const Contexte& ctx, int numero,
                                               const std::string& parametre1, const std::string& parametre2);

// What is shown for a message number that no catalogue holds: the number, the
// catalogue that should hold it ("" for a number of none) and the parameters.
[[nodiscard]] std::string TexteMessageAbsent(int numero, const std::string& catalogue,
                                             const std::vector<std::string>& mots);
// What is shown for message N when its catalogue cannot be read: that
// catalogue (the first word of `echec`, the read's failure), the system's
// reason, the number and the parameters. Worded here: the catalogue that
// would word it is the one that fails.
[[nodiscard]] std::string TexteCatalogueIllisible(int numero, const Erreur& echec,
                                                  const std::vector<std::string>& mots);

// What AfficherMessage shows for a number: nothing, the standard warning box
// of numbers 0 and 1, or the program's own box with an icon, a title, a text.
struct MessageAAfficher {
    enum class Genre { Rien, BoiteStandard, BoiteMessage };
    Genre genre = Genre::Rien;
    int icone = 0;
    std::string titre;
    std::string texte;
};

// The message N of AfficherMessage: 0-1 "no help", 2-199 "Messages.HP1"
// (created empty when missing), 200-212 an HP2 message about the open files
// and fiscal year, kDebutMessagesHP2 + N HP2 message N. A number that its
// catalogue lacks, or that no catalogue holds, shows TexteMessageAbsent in
// the error box titled with the application's title; a catalogue that cannot
// be read shows that failure instead (HP1: TexteCatalogueIllisible; HP2: the
// failure as a core failure, file named).
[[nodiscard]] MessageAAfficher PreparerMessage(Contexte& ctx, int numero);

// The message of a core failure: Erreur::message is a number of
// AfficherMessage (its words fill "<Parametre1>" and "<Parametre2>" of an HP1
// text), or kDebutMessagesHP2 + N for HP2 message N with the error icon.
// A number that no catalogue holds shows its words with it.
[[nodiscard]] MessageAAfficher PreparerErreur(Contexte& ctx, const Erreur& erreur);
