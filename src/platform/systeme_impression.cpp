#include "platform/systeme_impression.h"

#include <QPrinter>

#include <cups/cups.h>

#include <algorithm>

IssueTravail IssueDuTravail(const ReleveTravaux& releve)
{
    using Etat = TravailImpression::Etat;
    if (releve.refus) return {IssueTravail::Etat::Refuse, *releve.refus};
    if (!releve.avant || !releve.apres) return {IssueTravail::Etat::Inconnue, {}};
    int dernier = 0;
    for (const TravailImpression& t : *releve.avant) dernier = std::max(dernier, t.id);
    const TravailImpression* nouveau = nullptr;
    for (const TravailImpression& t : *releve.apres)
        if (t.id > dernier && (!nouveau || t.id > nouveau->id)) nouveau = &t;
    // Taken without a word, yet not among the jobs: nothing says it printed.
    if (!nouveau) return {IssueTravail::Etat::Inconnue, {}};
    if (nouveau->etat == Etat::Annule || nouveau->etat == Etat::Abandonne) return {IssueTravail::Etat::Refuse, {}};
    return {IssueTravail::Etat::Pris, {}};
}

namespace {

TravailImpression::Etat etatDuTravail(ipp_jstate_t etat)
{
    using Etat = TravailImpression::Etat;
    switch (etat) {
    case IPP_JSTATE_HELD: return Etat::Retenu;
    case IPP_JSTATE_PROCESSING: return Etat::EnCours;
    case IPP_JSTATE_STOPPED: return Etat::Arrete;
    case IPP_JSTATE_CANCELED: return Etat::Annule;
    case IPP_JSTATE_ABORTED: return Etat::Abandonne;
    case IPP_JSTATE_COMPLETED: return Etat::Termine;
    default: return Etat::EnAttente;
    }
}

// The jobs of this user on `file`, finished ones included; none when the
// print system does not answer.
std::optional<std::vector<TravailImpression>> travauxSur(const QByteArray& file)
{
    cups_job_t* liste = nullptr;
    const int nombre = cupsGetJobs2(CUPS_HTTP_DEFAULT, &liste, file.constData(), 1, CUPS_WHICHJOBS_ALL);
    if (nombre < 0) return std::nullopt;
    std::vector<TravailImpression> travaux;
    for (int i = 0; i < nombre; ++i) travaux.push_back({liste[i].id, etatDuTravail(liste[i].state)});
    cupsFreeJobs(nombre, liste);
    return travaux;
}

class SystemeCups : public SystemeImpression {
public:
    QString Destination(const QPrinter& imprimante) const override
    {
        return imprimante.outputFormat() == QPrinter::NativeFormat ? imprimante.printerName() : QString();
    }

    IssueTravail Suivre(const QString& destination, const std::function<bool()>& imprimer) override
    {
        // Qt names an instance of a queue "queue/instance"; the jobs are the queue's.
        const QByteArray file = destination.section(QLatin1Char('/'), 0, 0).toLocal8Bit();
        ReleveTravaux releve;
        releve.avant = travauxSur(file);
        if (!imprimer()) return {IssueTravail::Etat::Refuse, {}};
        // Qt's print engine hands the document over (cupsPrintFile) on this
        // thread as its painter ends, and drops the answer: the library keeps
        // it, for this thread, until its next call.
        if (cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE) releve.refus = QString::fromUtf8(cupsLastErrorString());
        releve.apres = travauxSur(file);
        return IssueDuTravail(releve);
    }
};

std::shared_ptr<SystemeImpression>& systemeCourant()
{
    static std::shared_ptr<SystemeImpression> systeme;
    return systeme;
}

}   // namespace

void DefinirSystemeImpression(std::shared_ptr<SystemeImpression> systeme) { systemeCourant() = std::move(systeme); }

SystemeImpression& SystemeImpressionCourant()
{
    static SystemeCups cups;
    if (const std::shared_ptr<SystemeImpression>& systeme = systemeCourant()) return *systeme;
    return cups;
}
