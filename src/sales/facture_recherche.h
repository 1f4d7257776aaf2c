// The "*" key in a customer or article code field: a code that the open
// commercial dossier lacks is looked for in the other commercial dossiers of
// the accounting dossier, in the order of their file, through each one's
// code index; the first one that has it gives its record, which the window
// shows so that the save creates it here.
#pragma once
#include "common/erreur.h"
#include "storage/enr_article.h"
#include "storage/enr_client.h"

#include <string_view>

struct Contexte;

// `trouve` true, with the record, when a commercial dossier has a customer
// of that code (right-trimmed comparison). A file that cannot be read (its
// status, its count, its bytes) is an error naming it, not a code unknown.
[[nodiscard]] Resultat ChercherClientAutresDossiers(const Contexte& ctx, std::string_view code, Enr_Client& client,
                                                   bool& trouve);
[[nodiscard]] Resultat ChercherArticleAutresDossiers(const Contexte& ctx, std::string_view code, Enr_Article& article,
                                                    bool& trouve);
