// The directory of customers, members and donors: its five searches, the
// texts of its rows, its text extract, its e-mail list, and the address-label
// sheet (its stored format, the checks of that format and where each label
// of a run falls on the sheets).
#pragma once
#include "common/erreur.h"
#include "storage/enr_client.h"
#include "storage/enr_format_etiquette.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct Contexte;

// ---- label sheet ----

// Record 1 of the label file, or the default sheet when the file is empty.
[[nodiscard]] Resultat LireFormatEtiquette(Contexte& ctx, Enr_FormatEtiquette& format);
[[nodiscard]] Resultat EcrireFormatEtiquette(Contexte& ctx, const Enr_FormatEtiquette& format);

// The box of the dialog a refusal points at: 0-5 the six sizes (width,
// height, side margin, top margin, horizontal gap, vertical gap), 6-9 the
// four counts (per row, per column, font size, first label); -1 none.
struct RefusFormatEtiquette {
    int message = 0;          // catalogue message (HP1), or kDebutMessagesHP2 + 160 for the first label
    int champ = -1;
    std::string parametre;    // labels a sheet, for the first-label text
};
// The checks of a format whose boxes were all numbers: font size, width,
// height, fit on the page, first label on the sheet; nullopt when sound.
[[nodiscard]] std::optional<RefusFormatEtiquette> VerifierFormatEtiquette(const Enr_FormatEtiquette& format);

// The dialog's ten boxes (the six sizes, then the four counts) into `format`,
// then the checks above: the first box that is not a number gives catalogue
// message 200 on that box; a size is taken as its absolute value ("-70" is
// 70). What was read stays in `format` even when refused.
[[nodiscard]] std::optional<RefusFormatEtiquette> FormatEtiquetteDeSaisie(const std::array<std::string, 10>& boites,
                                                                         Enr_FormatEtiquette& format);
// The ten boxes of a format: sizes "##0.0", counts "#0".
[[nodiscard]] std::array<std::string, 10> SaisieDeFormatEtiquette(const Enr_FormatEtiquette& format);

// Rounds to a whole number, a half going to the even one.
[[nodiscard]] int ArrondiPair(double valeur);

// Where label `rang` (from 0) of a run falls: its page (from 1), its place on
// the sheet (from 1), and the corner of its text in whole millimetres from the
// sheet's top-left corner (4 mm inside the label).
struct PlaceEtiquette {
    int page = 1;
    int position = 1;
    int x = 0;
    int y = 0;
};
// The places of `nombre` labels from the format's first label; a new page
// begins only when a further label needs one, never after the last.
[[nodiscard]] std::vector<PlaceEtiquette> PlacerEtiquettes(const Enr_FormatEtiquette& format, int nombre);

// ---- the listed persons ----

struct FicheRepertoire {
    int16_t numero = 0;
    Enr_Client client;
};

// "Nom - adresse": every customer whose searched text holds the extract's
// words in order (accents and case aside); an empty extract keeps everyone.
[[nodiscard]] Resultat RepertoireParExtrait(Contexte& ctx, std::string_view extrait, bool avecHorsListes,
                                            std::vector<FicheRepertoire>& fiches);
// Holders of a quality; with a date (dd/mm/yy), only those whose period holds
// it (a blank start is open, a blank end runs to 31/12/2079).
[[nodiscard]] Resultat RepertoireParQualite(Contexte& ctx, std::string_view qualite, std::string_view date,
                                            bool avecHorsListes, std::vector<FicheRepertoire>& fiches);
[[nodiscard]] Resultat RepertoireParType(Contexte& ctx, std::string_view type, bool avecHorsListes,
                                         std::vector<FicheRepertoire>& fiches);
// Customers whose quantity of the article over the invoices (or orders) dated
// between the two dates (dd/mm/yy; blank is open; reversed bounds swapped)
// sums above 0.
[[nodiscard]] Resultat RepertoireParArticle(Contexte& ctx, int16_t article, bool commandes, std::string_view du,
                                            std::string_view au, bool avecHorsListes,
                                            std::vector<FicheRepertoire>& fiches);
// Customers of the donations and fees of that label whose period ends
// between the two dates; each once.
[[nodiscard]] Resultat RepertoireParCotisation(Contexte& ctx, std::string_view libelle, std::string_view du,
                                               std::string_view au, bool avecHorsListes,
                                               std::vector<FicheRepertoire>& fiches);

// ---- rows ----

enum class IconeCivilite { Aucune, Homme, Femme };
// A civility holding an "M" is a man's, or a woman's when it also holds an "E".
[[nodiscard]] IconeCivilite IconeDeCivilite(std::string_view civilite);

// The texts of a row (line breaks CR LF): name, address, telephones and
// e-mail, others. `correspondance` takes the second name and address.
struct TextesRepertoire {
    std::string code;
    IconeCivilite icone = IconeCivilite::Aucune;
    std::string nom;
    std::string adresse;
    std::string contacts;
    std::string autres;
};
[[nodiscard]] TextesRepertoire TextesLigneRepertoire(const Enr_Client& client, bool correspondance,
                                                     double aujourdhui);

// ---- extract and e-mail ----

// One line of the extract (23 fields, TAB between them, CR LF at the end).
[[nodiscard]] std::string LigneExtraitRepertoire(const Enr_Client& client);
// Writes the extract of the customers of these codes (codes no longer found
// are left out) to the first free "Extrait repertoire [n].txt".
[[nodiscard]] Resultat ExporterRepertoire(Contexte& ctx, const std::vector<std::string>& codes,
                                          std::filesystem::path& chemin);
// The stored e-mail addresses of these codes, right-trimmed, in order; codes
// no longer found and persons without an address are left out.
[[nodiscard]] Resultat CourrielsRepertoire(Contexte& ctx, const std::vector<std::string>& codes,
                                           std::vector<std::string>& adresses);
