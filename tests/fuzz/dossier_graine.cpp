#include "dossier_graine.h"

#include "storage/enr_dossier.h"
#include "storage/enr_ecriture.h"
#include "storage/enr_plan.h"
#include "storage/registre.h"

#include <fstream>

namespace fs = std::filesystem;

namespace {

void ecrireFichier(const fs::path& chemin, const std::string& octets)
{
    std::ofstream f(chemin, std::ios::binary | std::ios::trunc);
    f.write(octets.data(), static_cast<std::streamsize>(octets.size()));
}

std::string i16s(std::initializer_list<int16_t> valeurs)
{
    std::string octets;
    for (const int16_t v : valeurs) {
        octets += static_cast<char>(v & 0xFF);
        octets += static_cast<char>((v >> 8) & 0xFF);
    }
    return octets;
}

Enr_LigneEcriture ligne(int16_t ecriture, int16_t compte, double debit, double credit)
{
    Enr_LigneEcriture l;
    l.Ecriture = ecriture;
    l.CompteG = compte;
    l.Debit = debit;
    l.Credit = credit;
    l.Lettrage = "   ";
    l.Periode = 3;
    l.Secteur = 1;
    l.Libelle = "Ligne";
    return l;
}

} // namespace

fs::path CheminGraine(const Contexte& ctx, std::size_t k)
{
    const FichierGraine& f = kFichiersGraines[k % kFichiersGraines.size()];
    return f.annuel ? CheminFichierExercice(ctx, f.numero, 1) : CheminFichier(ctx, f.numero);
}

void CreerDossierGraine(Contexte& ctx, const fs::path& programme)
{
    ctx.DossierProgramme = programme;
    ctx.SuffixeDossier = "FUZ";
    ctx.CheminDossier = programme / "S-TVB.FUZ";
    fs::create_directories(ctx.CheminDossier);

    Enr_IdentiteDossier id;
    id.Nom = "GRAINE";
    id.DateOuverture = "01/01/05";
    id.MaxSecteurs = 2;
    id.Devise = 1;
    id.DossierCommercial = 1;
    id.DernierExercice = 1;
    id.VersionDonnees = kVersionDonneesProgramme;
    ecrireFichier(CheminFichier(ctx, Fic_IdentiteDossier), ecrire(id));

    std::string exercices;
    Enr_Exercice premier;
    premier.DateDebut = "01/01/05";
    premier.DateFin = "31/12/05";
    premier.Ouverture = "1";
    exercices += ecrire(premier);
    for (int k = 2; k <= kNombreExercices; ++k) exercices += ecrire(Enr_Exercice{});
    ecrireFichier(CheminFichier(ctx, Fic_Exercices), exercices);

    std::string plan;
    for (const int32_t numero : {51200000, 70600000, 7, 0}) {
        Enr_CompteGeneral c;
        c.Numero = numero;
        c.Libelle = "Compte";
        c.CodeLiasseDebit = "A51";
        c.CodeLiasseCredit = "P51";
        plan += ecrire(c);
    }
    ecrireFichier(CheminFichier(ctx, Fic_ComptesGeneraux), plan);
    ecrireFichier(CheminFichier(ctx, Fic_ComptesAnalytiques), ecrire(Enr_CompteAnalytique{"ANI", "Animation"}));
    ecrireFichier(CheminFichier(ctx, Fic_Journaux),
                  ecrire(Enr_Journal{"BQ", "Banque", 3}) + ecrire(Enr_Journal{"OD", "Divers", 0}));
    ecrireFichier(CheminFichier(ctx, Fic_Secteurs),
                  ecrire(Enr_Journal{"PR", "Principal", 0}) + ecrire(Enr_Journal{"SE", "Second", 0}));

    Enr_Ecriture e1;
    e1.Date = "15/03/05";
    e1.Periode = 3;
    e1.Piece = "BQ0001";
    e1.Journal = 1;
    e1.Libelle = "Cotisation";
    e1.PremiereLigne = 1;
    e1.DerniereLigne = 2;
    Enr_Ecriture e2 = e1;
    e2.Date = "02/03/05";
    e2.Piece = "      ";
    e2.Libelle = "*** ECRITURE SUPPRIMEE ***";
    e2.PremiereLigne = 0;
    e2.DerniereLigne = -1;
    ecrireFichier(CheminFichierExercice(ctx, Fic_Ecritures, 1), ecrire(e1) + ecrire(e2));
    ecrireFichier(CheminFichierExercice(ctx, Fic_LignesEcritures, 1),
                  ecrire(ligne(1, 1, 120.0, 0.0)) + ecrire(ligne(1, 2, 0.0, 120.0)) + ecrire(Enr_LigneEcriture{}));

    // The chart in text order of its numbers ("0", "51200000", "7", "70600000").
    ecrireFichier(CheminFichier(ctx, Fic_OrdreComptesG), i16s({4, 1, 3, 2}));
    // Entry 2 (02/03) before entry 1 (15/03); offsets 214 and 201 from 01/01.
    ecrireFichier(CheminFichierExercice(ctx, Fic_IndexEcritures, 1), i16s({2, 214, 1, 201}));
    // The balances of the two lines: period 3 of block 0 and of sector 1.
    const int blocs = id.MaxSecteurs + 1;
    std::vector<double> generaux(std::size_t(4 * 30 * blocs), 0.0);
    for (const int bloc : {0, 1}) {
        generaux[std::size_t((0 * blocs + bloc) * 30 + 6)] = 120.0;   // account 1, debit of period 3
        generaux[std::size_t((1 * blocs + bloc) * 30 + 7)] = 120.0;   // account 2, credit of period 3
    }
    ecrireFichier(CheminFichierExercice(ctx, Fic_SoldesGeneraux, 1),
                  std::string(reinterpret_cast<const char*>(generaux.data()), generaux.size() * sizeof(double)));
    ecrireFichier(CheminFichierExercice(ctx, Fic_SoldesAnalytiques, 1), std::string(std::size_t(30 * blocs * 8), '\0'));
}
