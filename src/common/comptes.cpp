/*
 * Turns account numbers and journal codes into positions, and standard roles into configured
 * account numbers. Records and journal rows are counted from 1, which leaves 0 free to mean that
 * nothing was found.
 */
#include "common/comptes.h"

#include "common/contexte.h"
#include "common/texte.h"
#include "shell/catalogues.h"
#include "storage/registre.h"

int16_t IndexCompteG(const Contexte& ctx, int32_t numero)
{
    if (numero <= 0) return 0;
    const FichierDonnees& f = ctx.fichier(Fic_ComptesGeneraux);
    std::string octets;
    // A failed read also answers 0, the same as an absent account.
    if (f.lireBloc(1, ctx.NombreComptesG, octets)) return 0;
    for (int16_t i = 0; i < ctx.NombreComptesG; ++i) {
        // Records are 51 bytes each in one block: i = 4 starts at byte 204 and is returned as
        // record 5.
        const auto c = lire<Enr_CompteGeneral>(std::string_view(octets).substr(std::size_t(i) * 51, 51));
        if (c.Numero == numero) return static_cast<int16_t>(i + 1);
    }
    return 0;
}

int16_t IndexJournal(const Contexte& ctx, std::string_view code)
{
    // Tested before padding, since a blank code would otherwise match a row whose code is two
    // spaces.
    if (droiteSansBlancs(code).empty()) return 0;
    const std::string cherche = ajusterTexte(code, 2);
    for (int16_t i = 1; i <= ctx.NombreJournaux && i <= kMaxJournaux; ++i)
        if (ctx.TableJournaux[std::size_t(i)].Code == cherche) return i;
    return 0;
}

int MessageCompteStandard(int32_t role)
{
    switch (role) {
    case 5112: return 72;
    case 512: return 73;
    case 53: return 74;
    case 401: return 75;
    case 411: return 76;
    case 44571: return 77;
    case 445711: return 78;
    case 445712: return 79;
    case 44566: return 80;
    case 754: return 81;
    case 756: return 82;
    case 12: return 83;
    case 129: return 84;
    case 7588: return 85;
    case 6588: return 86;
    case 89: return 87;
    case 891: return 88;
    case 6811: return 89;
    default: return 71;   // suspense 4718 and any other key
    }
}

int32_t CompteStandard(const Contexte& ctx, int32_t role)
{
    // The account number is kept as text in field 1 of the role's message: role 6588 reads message
    // 86. An unlisted role reads message 71, so it yields the suspense account rather than 0.
    const std::string champ = ChampTexte(TexteMessage(ctx, MessageCompteStandard(role), "", ""), 1, "");
    return static_cast<int32_t>(ValeurEntiere(champ));
}
