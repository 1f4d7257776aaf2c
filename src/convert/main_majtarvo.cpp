// The conversion utility: converts the data files of one dossier, named by
// its suffix, to the current record layouts and stamps the current version.
#include "convert/conversion.h"
#include "storage/catalogues.h"
#include "storage/contexte.h"
#include "storage/programme.h"

#include <cstdio>
#include <string>

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: majtarvo SUFFIXE\n");
        return 2;
    }
    const auto programme = DossierProgrammeParDefaut();
    Resultat erreur;
    switch (ConvertirDossier(programme, argv[1], erreur)) {
    case IssueConversion::Convertie:
    case IssueConversion::DejaAJour: return 0;
    case IssueConversion::SuffixeRefuse:
        std::fprintf(stderr, "usage: majtarvo SUFFIXE\n");
        return 2;
    case IssueConversion::Echec: break;
    }
    if (erreur && erreur->message == kMsgHp2Absent) {
        std::fprintf(stderr, "%s\n", kTexteHp2Absent);
    } else if (erreur) {
        Contexte ctx;
        ctx.DossierProgramme = programme;
        const auto& m = erreur->mots;
        std::string texte = TexteMessage(ctx, erreur->message - kDebutMessagesHP2, m.size() > 0 ? m[0] : "",
                                         m.size() > 1 ? m[1] : "");
        if (texte.empty()) texte = "majtarvo : " + (m.size() > 0 ? m[0] : "") + " : " + (m.size() > 1 ? m[1] : "");
        std::fprintf(stderr, "%s\n", texte.c_str());
    }
    return 1;
}
