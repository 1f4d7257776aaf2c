// The software password: held and stored (line 7 of the settings file) as a
// salted one-way Argon2id hash of the password in capitals, never in clear.
// The stored form holds no comma, quote or line break, as that settings line
// requires. A clear password of an older settings file is accepted once and
// turned into its hash, which the next writing of the settings file stores.
#pragma once
#include <string>
#include <string_view>

struct Contexte;

// Catalogue messages of the password dialog (HP1) and its question (HP2).
inline constexpr int kMsgMotDePasseErrone = 39;
inline constexpr int kMsgMotDePasseVide = 38;
inline constexpr int kMsgProtectionRetiree = 40;
inline constexpr int kHp2ConfirmerMotDePasse = 156;
inline constexpr int kEssaisMotDePasse = 3;
inline constexpr std::size_t kLongueurMaxMotDePasse = 10;

// True when a stored line 7 is a hash as this program writes it, whole:
// "$argon2id$v=19$m=N;t=N;p=N$" then the salt and the hash in base 64; false
// for an empty line, a clear password of an older settings file, or a hash
// cut or altered (no password could ever match it).
[[nodiscard]] bool EstHacheMotDePasse(std::string_view stocke);
// True when a line 7 as read is one that this program or an older one writes:
// empty (no password), a hash as above, or a clear password of 1 to 10
// characters that a keyboard types (no control character). A value that
// begins as a hash does ("$argon2id$", or a start of it: a line cut inside a
// stored hash) is never a clear password: it is a hash, whole or damaged.
[[nodiscard]] bool EstMotDePasseStocke(std::string_view ligne7);
// The stored form of a password (turned to capitals first); "" for "".
[[nodiscard]] std::string HacherMotDePasse(std::string_view motDePasse);
// Line 7 as read from the settings file -> what MotDePasseLogiciel holds:
// a hash stays (a damaged one too), a clear password becomes its hash, ""
// stays "".
[[nodiscard]] std::string NormaliserMotDePasseStocke(std::string_view ligne7);
// True when a password is set.
[[nodiscard]] bool MotDePasseDefini(const Contexte& ctx);
// True when `saisie` is the password of `stocke` (hash or older clear form).
// With no password set, only the empty text is; with a damaged hash, none is.
[[nodiscard]] bool VerifierMotDePasse(std::string_view stocke, std::string_view saisie);
// The same for the program's password.
[[nodiscard]] bool VerifierMotDePasse(const Contexte& ctx, std::string_view saisie);
// Sets (or, with "", removes) the program's password.
void DefinirMotDePasse(Contexte& ctx, std::string_view nouveau);
// The password masked for the confirmation question: one "*" a character.
[[nodiscard]] std::string MotDePasseMasque(std::string_view motDePasse);

// The wrong tries of one showing of the password dialog: the third ends the program.
class CompteurEssais {
public:
    // Counts a wrong try; true when the program must end.
    [[nodiscard]] bool echec() { return ++m_echecs >= kEssaisMotDePasse; }
    [[nodiscard]] int echecs() const { return m_echecs; }

private:
    int m_echecs = 0;
};
