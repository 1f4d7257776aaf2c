// The warnings of the donor relinking: how many donations and tax receipts
// were linked again to the record of their donor (customers made again from
// a donation's snapshot included). The repair command and the two tax-receipt
// windows, which relink when they open, show them alike.
#pragma once

class QWidget;
struct Contexte;
struct LiensDonateurs;

// One "AVERTISSEMENT" box for the donations relinked and one for the receipts
// relinked, each only when its count is above 0.
void SignalerLiensDonateurs(QWidget* fenetre, Contexte& ctx, const LiensDonateurs& liens);
// Relinks every donation and receipt, then shows the warnings; a failure is
// shown as well. False on a failure.
[[nodiscard]] bool VerifierEtSignalerLiensDonateurs(QWidget* fenetre, Contexte& ctx);
