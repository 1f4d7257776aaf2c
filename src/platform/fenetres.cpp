/*
 * Keeps the process-wide tables that map a name to the function that makes, updates or runs a
 * window, and the pointer to the host window. Each sits in a function-local static built on first
 * use, so a registration made during static initialisation elsewhere finds a live table. No lock
 * guards them.
 */
#include "platform/fenetres.h"

#include <QHash>

namespace {

QHash<QString, FabriqueFenetre>& fabriques()
{
    static QHash<QString, FabriqueFenetre> table;
    return table;
}

QHash<QString, ApplicationProprietes>& applications()
{
    static QHash<QString, ApplicationProprietes> table;
    return table;
}

QHash<QString, ProcedureFenetre>& procedures_()
{
    static QHash<QString, ProcedureFenetre> table;
    return table;
}

// Returned by reference so that the setter can assign through it; null until set, and not owned
// here.
HoteFenetres*& hote()
{
    static HoteFenetres* h = nullptr;
    return h;
}

} // namespace

HoteFenetres* HotePrincipal() { return hote(); }
void DefinirHotePrincipal(HoteFenetres* h) { hote() = h; }

void EnregistrerFenetre(const QString& nom, FabriqueFenetre fabrique, ApplicationProprietes appliquer)
{
    fabriques().insert(nom, std::move(fabrique));
    // Registering a name again replaces both entries: without an `appliquer` the old one goes, so
    // a new factory is not paired with an earlier registration's function.
    if (appliquer) applications().insert(nom, std::move(appliquer));
    else applications().remove(nom);
}
void EnregistrerProcedure(const QString& nom, ProcedureFenetre procedure) { procedures_().insert(nom, std::move(procedure)); }
void RetirerFenetre(const QString& nom)
{
    fabriques().remove(nom);
    applications().remove(nom);
}
void RetirerProcedure(const QString& nom) { procedures_().remove(nom); }
void OublierFenetresEnregistrees()
{
    fabriques().clear();
    applications().clear();
    procedures_().clear();
}
QStringList NomsFenetresEnregistrees()
{
    QStringList noms = fabriques().keys();
    noms.sort();
    return noms;
}

bool FenetreEnregistree(const QString& nom) { return fabriques().contains(nom); }
bool ProcedureEnregistree(const QString& nom) { return procedures_().contains(nom); }

// The pointer aims into the table itself: use it before the next insertion or removal, which may
// move or destroy the entry.
const FabriqueFenetre* FabriqueDe(const QString& nom)
{
    auto it = fabriques().constFind(nom);
    return it == fabriques().constEnd() ? nullptr : &it.value();
}

const ApplicationProprietes* ApplicationDe(const QString& nom)
{
    auto it = applications().constFind(nom);
    return it == applications().constEnd() ? nullptr : &it.value();
}

const ProcedureFenetre* ProcedureDe(const QString& nom)
{
    auto it = procedures_().constFind(nom);
    return it == procedures_().constEnd() ? nullptr : &it.value();
}
