// The settings file "TARVO.INI" of the program folder: ten lines in code page
// 1252 ended by CR LF (print font, last dossier suffix, three euro symbols,
// euro correspondence flag, stored password, two reserved lines, start-up
// options), read item by item as comma-separated input and rewritten whole.
#pragma once
#include "common/durabilite.h"
#include "common/erreur.h"

#include <optional>
#include <string>
#include <string_view>

struct Contexte;

inline constexpr const char* kNomFichierParametres = "TARVO.INI";

// Reads the items of comma-separated input one after the other: leading
// blanks skipped, a quoted item runs to its closing quote, any other item to
// the next comma or line end and loses its trailing blanks. A comma inside a
// value cuts it, and the rest of the line is the next item.
class LecteurElements {
public:
    explicit LecteurElements(std::string_view texte) : m_texte(texte) {}
    // The next item; nothing once the end of the text is reached.
    [[nodiscard]] std::optional<std::string> suivant();

private:
    std::string_view m_texte;
    std::size_t m_position = 0;
};

// HP2 notices of a settings file that this program or an older one did not
// write. Words: the file, then the name that now keeps its content.
inline constexpr int kHp2ParametresEndommages = 1195;
// Words: the file, then why it could not be set aside.
inline constexpr int kHp2ParametresNonRemplaces = 1196;
// The name beside it that keeps a damaged settings file ("TARVO.INI.endommage",
// then "-2", "-3"... when that one holds other bytes), up to kCopiesEndommagees names.
inline constexpr const char* kSuffixeParametresEndommages = ".endommage";
inline constexpr int kCopiesEndommagees = kNomsDeCote;

// A settings file there that cannot be read (its bytes, or its status): at
// the start the program ends, the file untouched, since the password it may
// hold cannot be known. Words: the file, then the system's reason.
inline constexpr int kHp2ParametresIllisibles = 1209;
// The same failure met when the file is about to be replaced: it is not.
inline constexpr int kHp2ParametresNonRelus = 1210;

// Why the bytes are not a settings file that this program or an older one
// writes: more lines than the ten it writes (blank lines at the end aside),
// or a stored password (line 7 as read) that is neither a hash as this
// program writes it nor a clear password of 1 to 10 characters; a value that
// begins as a hash does (a file cut inside it) is a hash, never a clear
// password. Nothing for a sound file, however short.
[[nodiscard]] std::optional<std::string> DommageParametres(std::string_view octets);
// Applies the settings file's bytes (code page 1252) to the working values by
// the reading rules; a read past the end leaves the value as it was. Bytes
// that DommageParametres refuses apply nothing (above all no password): its
// reason is returned.
std::optional<std::string> AppliquerParametres(Contexte& ctx, std::string_view octets);
// The ten lines of the settings file as written: code page 1252, CR LF.
[[nodiscard]] std::string OctetsParametres(const Contexte& ctx);

// Steps of the start-up on the settings file. A missing file reads as the
// installed settings when there are some, else as an empty one (the rewrite
// that follows writes it whole). A damaged one (DommageParametres) reads as a
// missing one and is set aside beside it, under a free name, so that no
// rewrite takes its content: notice kHp2ParametresEndommages in
// ctx.AvisEnAttente. Last, the euro symbols come back when all blank.
// A file there (or an installed one) that cannot be read is neither damaged
// nor missing: nothing is applied nor set aside, and kHp2ParametresIllisibles
// comes back, kept in ctx.ParametresIllisibles.
[[nodiscard]] Resultat LireParametres(Contexte& ctx);
// Rewrites "TARVO.INI" from the working values (replacing it atomically).
// A damaged file present is set aside first; when it cannot be, it is not
// replaced: kHp2ParametresNonRemplaces. Nothing is written while the start
// could not read the file (ctx.ParametresIllisibles, returned), nor over a
// file that cannot be read now (kHp2ParametresNonRelus).
[[nodiscard]] Resultat EcrireParametres(const Contexte& ctx);
