// The notices that the core leaves in ctx.AvisEnAttente on its way through
// the opening of a dossier or its repair (a file rebuilt, an imported file
// still to be brought up to date), shown to the user in turn.
#pragma once

struct Contexte;
class QWidget;

// Shows each notice of ctx.AvisEnAttente over `parent` and clears them: an
// HP2 notice with the warning icon, a core failure numbered otherwise (a file
// that cannot be read) as its own message. The files whose rename waits and
// that are not found are asked about (kHp2ExterieursIntrouvables, No by
// default): Yes ends their waits (CesserAttentesIntrouvables). False when
// that could not be done (its failure said): the work that asked is not done.
[[nodiscard]] bool MontrerAvisEnAttente(QWidget* parent, Contexte& ctx);
