// The reference lists offered in combo boxes: customer types, qualities,
// donation labels, banks of cheque drawers, invoice and order types. Each is
// a text file of one item a line (code page 1252, CR LF), in screen order.
#pragma once
#include "common/erreur.h"

#include <array>
#include <string>
#include <vector>

struct Contexte;

struct ListeReference {
    const char* nom;       // as the list editor shows it
    int fichier;           // data file number
    int longueurMax;       // the field that receives an item
    bool majuscules;       // typed in capitals
};
[[nodiscard]] const std::array<ListeReference, 6>& ListesReference();

// The items of list file `fichier`, one a line, empty lines included; a
// missing file is created empty.
[[nodiscard]] Resultat LireListe(Contexte& ctx, int fichier, std::vector<std::string>& elements);
// The list editor's save: each item right-trimmed, empty ones left out, the
// first character in capitals; the file is replaced whole and atomically.
[[nodiscard]] Resultat EcrireListe(Contexte& ctx, int fichier, const std::vector<std::string>& elements);
// A window that offered the list adds the items its user typed: the file is
// read again (another window may have changed it meanwhile) and only the
// items it lacks are appended, in the order given.
[[nodiscard]] Resultat AjouterElementsListe(Contexte& ctx, int fichier, const std::vector<std::string>& ajoutes);
