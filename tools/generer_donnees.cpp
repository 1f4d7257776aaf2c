// Builds the installed data from the readable sources of data/sources: the
// two message catalogues and the text lists in code page 1252 with CR LF,
// and the binary templates of each structure letter through the record codecs.
//   generer_donnees <sources folder> <output folder>
#include "common/cp1252.h"
#include "storage/champ.h"
#include "storage/enr_libelle_standard.h"
#include "storage/enr_plan.h"
#include "storage/enr_synthese.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each letter drives one pass of the five generators called in main and ends the names of the
// files that pass writes: B gives PCG.TVB, C gives PCG.TVC.
const std::string kLettres = "BC";

std::vector<std::string> decouper(const std::string& ligne, char separateur)
{
    std::vector<std::string> champs;
    std::string champ;
    std::istringstream flux(ligne);
    while (std::getline(flux, champ, separateur)) champs.push_back(champ);
    // getline returns no last field when the line ends on the separator, so it is added here:
    // "a|b|" gives "a", "b" and "". An empty line gives no field at all.
    if (!ligne.empty() && ligne.back() == separateur) champs.emplace_back();
    return champs;
}

// The data lines of a source: comments (#) and empty lines left out.
std::vector<std::string> lignesSource(const fs::path& chemin, bool garderCommentaires = false)
{
    // Binary mode leaves line ends alone on every platform; a CR left by a CR LF source is removed
    // below.
    std::ifstream f(chemin, std::ios::binary);
    if (!f) throw std::runtime_error("source introuvable : " + chemin.string());
    std::vector<std::string> lignes;
    std::string ligne;
    while (std::getline(f, ligne)) {
        if (!ligne.empty() && ligne.back() == '\r') ligne.pop_back();
        // With garderCommentaires the empty lines are kept too, not just those starting with #.
        if (!garderCommentaires && (ligne.empty() || ligne.front() == '#')) continue;
        lignes.push_back(ligne);
    }
    return lignes;
}

// A column missing at the end of a row reads as empty. The generators index c directly only for
// columns before the letters one: once pourLettre has accepted the row, those columns are known to
// exist.
std::string champ(const std::vector<std::string>& c, std::size_t i) { return i < c.size() ? c[i] : std::string(); }

void ecrireOctets(const fs::path& chemin, const std::string& octets)
{
    // The text already holds its CR LF and the records are raw bytes: text mode on Windows would
    // put another CR before each LF.
    std::ofstream f(chemin, std::ios::binary | std::ios::trunc);
    f.write(octets.data(), static_cast<std::streamsize>(octets.size()));
    if (!f) throw std::runtime_error("écriture impossible : " + chemin.string());
}

// UTF-8 lines into a code page 1252 text with CR LF line ends.
std::string texteWindows(const std::vector<std::string>& lignes)
{
    std::string octets;
    for (const std::string& l : lignes) octets += utf8VersCp1252(l) + "\r\n";
    return octets;
}

// The records follow one another with no count or separator added here; an empty list gives an
// empty file.
template <class T>
std::string enregistrements(const std::vector<T>& liste)
{
    std::string octets;
    for (const T& e : liste) octets += ecrire(e);
    return octets;
}

// A text longer than its field would be cut without a word: refuse the source.
const std::string& ajuste(const std::string& texte, std::size_t largeur)
{
    // The width counts code page 1252 bytes, not UTF-8 ones: "é" takes two bytes in the source but
    // one in the field.
    if (utf8VersCp1252(texte).size() > largeur)
        throw std::runtime_error("texte plus long que " + std::to_string(largeur) + " caractères : " + texte);
    // This is the caller's own string, often a temporary from champ(): use the result within the
    // same statement, never keep the reference.
    return texte;
}

// The letters column lists the structures a row belongs to: "BC" serves both passes, and an empty
// column matches none, so the row is left out.
bool pourLettre(const std::string& lettres, char lettre) { return lettres.find(lettre) != std::string::npos; }

// "N|icône|titre|ligne|ligne..." becomes the block "'N", icon, title, text lines.
void genererHP1(const fs::path& source, const fs::path& sortie)
{
    std::vector<std::string> lignes;
    for (const std::string& l : lignesSource(source)) {
        const auto c = decouper(l, '|');
        // At least one text line is required: "5|16|Titre|Bonjour" becomes the four lines '5, 16,
        // Titre, Bonjour. A closing | adds an empty text line.
        if (c.size() < 4) throw std::runtime_error("message incomplet : " + l);
        lignes.push_back("'" + c[0]);
        lignes.push_back(c[1]);
        lignes.push_back(c[2]);
        for (std::size_t i = 3; i < c.size(); ++i) lignes.push_back(c[i]);
    }
    ecrireOctets(sortie / "Messages.HP1", texteWindows(lignes));
}

// Here sortie is the full path of the file to write, while the other generators take the output
// folder.
void genererTexte(const fs::path& source, const fs::path& sortie, bool garderCommentaires = false)
{
    ecrireOctets(sortie, texteWindows(lignesSource(source, garderCommentaires)));
}

int32_t numeroCompte(const std::string& numero, const std::string& genre)
{
    std::string n = numero;
    // Zeros are added on the right: "512" of kind "d" becomes 51200000, while any other kind keeps
    // 512. Eight digits always fit in an int32_t.
    if (genre == "d") n.resize(8, '0');   // detail accounts carry 8 digits
    return static_cast<int32_t>(std::stol(n));
}

// The first digits decide: "411" gives 0, "401" gives 1, "512" gives 2. genererPlans asks only for
// detail accounts and gives 2 to the others.
uint8_t prepositionnement(const std::string& numero)
{
    if (numero.starts_with("6") || numero.starts_with("41")) return 0;
    if (numero.starts_with("7") || numero.starts_with("40")) return 1;
    return 2;
}

void genererPlans(const fs::path& sources, const fs::path& sortie, char lettre)
{
    // reference and texte receive every row of the letter, depart only those whose fourth column
    // is "1"; all three keep the order of the source.
    std::vector<Enr_CompteGeneral> depart, reference;
    std::vector<std::string> texte;
    for (const std::string& l : lignesSource(sources / "plan.tsv")) {
        const auto c = decouper(l, '\t');
        if (!pourLettre(champ(c, 2), lettre)) continue;
        Enr_CompteGeneral compte;
        compte.Numero = numeroCompte(c[0], c[1]);
        compte.Libelle = ajuste(champ(c, 4), 30);
        compte.CodeLiasseDebit = ajuste(champ(c, 5), 3);
        compte.CodeLiasseCredit = ajuste(champ(c, 6), 3);
        compte.CodeAppel = ajuste(champ(c, 7), 8);
        compte.Prepositionnement = c[1] == "d" ? prepositionnement(c[0]) : 2;
        reference.push_back(compte);
        if (champ(c, 3) == "1") depart.push_back(compte);
        // The text list shows the number as written in the source, without the zeros added to
        // detail accounts.
        texte.push_back(c[0] + " " + compte.Libelle);
    }
    const std::string l(1, lettre);
    ecrireOctets(sortie / ("S-TVB_G2.TV" + l), enregistrements(depart));
    ecrireOctets(sortie / ("PCG_A.TV" + l), enregistrements(reference));
    ecrireOctets(sortie / ("PCG.TV" + l), texteWindows(texte));
}

void genererCodesDefaut(const fs::path& sources, const fs::path& sortie, char lettre)
{
    std::vector<std::string> lignes;
    for (const std::string& l : lignesSource(sources / "codes_defaut.tsv")) {
        const auto c = decouper(l, '\t');
        if (!pourLettre(champ(c, 1), lettre)) continue;
        // Missing columns still give a pair of quotes, so each line has three values.
        lignes.push_back("\"" + c[0] + "\",\"" + champ(c, 2) + "\",\"" + champ(c, 3) + "\"");
    }
    ecrireOctets(sortie / ("CodDefSt.TV" + std::string(1, lettre)), texteWindows(lignes));
}

void genererJournaux(const fs::path& sources, const fs::path& sortie, char lettre)
{
    std::vector<Enr_Journal> journaux;
    for (const std::string& l : lignesSource(sources / "journaux.tsv")) {
        const auto c = decouper(l, '\t');
        // The letter is tested before the widths, so a text too long stops the run only in the
        // pass of a letter its row names.
        if (pourLettre(champ(c, 1), lettre)) journaux.push_back(Enr_Journal{ajuste(c[0], 2), ajuste(champ(c, 2), 30), 0});
    }
    ecrireOctets(sortie / ("S-TVB_J2.TV" + std::string(1, lettre)), enregistrements(journaux));
}

void genererLibelles(const fs::path& sources, const fs::path& sortie, char lettre)
{
    std::vector<Enr_LibelleStandard> libelles;
    for (const std::string& l : lignesSource(sources / "libelles.tsv")) {
        const auto c = decouper(l, '\t');
        if (!pourLettre(champ(c, 0), lettre)) continue;
        Enr_LibelleStandard e;
        e.Libelle = ajuste(champ(c, 1), 45);
        // Three accounts come first, then their three references: for i = 1, columns 3 and 6.
        for (std::size_t i = 0; i < 3; ++i) {
            e.Comptes[i] = ajuste(champ(c, 2 + i), 8);
            e.References[i] = ajuste(champ(c, 5 + i), 8);
        }
        libelles.push_back(e);
    }
    ecrireOctets(sortie / ("LIB_STD6.TV" + std::string(1, lettre)), enregistrements(libelles));
}

void genererDocuments(const fs::path& sources, const fs::path& sortie, char lettre)
{
    // Both maps are keyed by document number, so a "D" row may come before or after its line rows.
    // Line rows keep their source order within a document.
    std::map<int, Enr_DocumentSynthese> documents;
    std::map<int, std::vector<Enr_LigneSynthese>> lignes;
    for (const std::string& l : lignesSource(sources / "documents.tsv")) {
        const auto c = decouper(l, '\t');
        if (!pourLettre(champ(c, 2), lettre)) continue;
        const int n = std::stoi(c[1]);
        if (c[0] == "D") {
            documents[n] = Enr_DocumentSynthese{ajuste(champ(c, 3), 30), ajuste(champ(c, 4), 1), ajuste(champ(c, 5), 1)};
        } else {
            // The style letters may come in any order: "SG" sets Gras and Souligne to "1" and
            // leaves Italique at "0".
            const std::string style = champ(c, 3);
            Enr_LigneSynthese ligne;
            ligne.Gras = style.find('G') != std::string::npos ? "1" : "0";
            ligne.Souligne = style.find('S') != std::string::npos ? "1" : "0";
            ligne.Italique = style.find('I') != std::string::npos ? "1" : "0";
            // Unlike the text columns, Retrait and Taille must be filled: stoi throws on an empty
            // string and the run ends.
            ligne.Retrait = static_cast<int16_t>(std::stoi(champ(c, 4)));
            ligne.Taille = static_cast<int16_t>(std::stoi(champ(c, 5)));
            ligne.Libelle = ajuste(champ(c, 6), 50);
            ligne.Code1 = ajuste(champ(c, 7), 3);
            ligne.Code2 = ajuste(champ(c, 8), 3);
            lignes[n].push_back(ligne);
        }
    }
    std::vector<Enr_DocumentSynthese> liste;
    int attendu = 1;
    for (const auto& [n, document] : documents) {
        // The map is walked in ascending order, so the numbers must run 1, 2, 3...: with 1, 2, 4
        // the third document meets attendu = 3 and stops the run. The rank of a record in S-TVB_DS
        // thus equals the number in its S-TVBS file name.
        if (n != attendu++) throw std::runtime_error("documents de synthèse non numérotés de suite");
        liste.push_back(document);
        char nom[32];
        std::snprintf(nom, sizeof nom, "S-TVBS%02d.TV%c", n, lettre);
        // For a document without lines, lignes[n] creates an empty list, so its file is still
        // written, empty. Document 3 of letter C goes to S-TVBS03.TVC.
        ecrireOctets(sortie / nom, enregistrements(lignes[n]));
    }
    ecrireOctets(sortie / ("S-TVB_DS.TV" + std::string(1, lettre)), enregistrements(liste));
}

} // namespace

int main(int argc, char* argv[])
{
    // Exit code 2 means wrong arguments, 1 a failed generation.
    if (argc != 3) {
        std::cerr << "usage : generer_donnees <dossier des sources> <dossier de sortie>\n";
        return 2;
    }
    try {
        const fs::path sources = argv[1];
        const fs::path sortie = argv[2];
        fs::create_directories(sortie);
        genererHP1(sources / "Messages.HP1.txt", sortie);
        genererTexte(sources / "Messages.HP2.txt", sortie / "Messages.HP2");
        genererTexte(sources / "LIST-STR.txt", sortie / "LIST-STR.TVB");
        genererTexte(sources / "Astuces.txt", sortie / "Astuces.TVB", true);
        for (const char lettre : kLettres) {
            genererPlans(sources, sortie, lettre);
            genererCodesDefaut(sources, sortie, lettre);
            genererJournaux(sources, sortie, lettre);
            genererLibelles(sources, sortie, lettre);
            genererDocuments(sources, sortie, lettre);
        }
    } catch (const std::exception& e) {
        // The first error ends the run; files written before it stay in the output folder.
        std::cerr << "generer_donnees : " << e.what() << "\n";
        return 1;
    }
    return 0;
}
