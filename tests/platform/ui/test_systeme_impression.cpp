// The print system's answer on the job a print gave it: what its lists say,
// how a print on one of its printers reads it and how the windows say it;
// then the real thing, a print server of the test's own whose queues refuse
// jobs or hold them.
#include "platform/document_impression.h"
#include "platform/services_impression.h"
#include "platform/systeme_impression.h"
#include "support/dossier_temporaire.h"
#include "support/modales.h"
#include "support/systeme_impression_essai.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>

#include <cups/cups.h>

#include <iostream>
#include <optional>
#include <vector>

namespace {

DocumentImpression& documentDUnePage(DocumentImpression& d)
{
    d.CommencerDocument();
    d.TexteDansCadre(QStringLiteral("Facture n° 3"), 2, 3, 8, 1);
    d.TerminerDocument();
    return d;
}

}   // namespace

// The job is the newest one after the print: taken while it waits, is held,
// prints or has printed, a stopped queue that still accepts holding it too;
// refused when the system refused the document (its words kept) or
// cancelled or aborted the job at once; unknown when the system did not
// answer or the job is not among its jobs.
TEST(IssueDUnTravail, LesListesDuSystemeDisentCeQuIlAFaitDuTravail)
{
    using T = TravailImpression::Etat;
    using I = IssueTravail::Etat;
    const std::vector<TravailImpression> avant = {{4, T::Termine}, {7, T::Annule}};
    const auto apres = [&](T etat) {
        std::vector<TravailImpression> t = avant;
        t.push_back({9, etat});
        return t;
    };
    struct Cas {
        const char* quoi;
        ReleveTravaux releve;
        I attendu;
        QString raison;
    };
    const Cas cas[] = {
        {"file qui refuse", {avant, kRefusDeLaFile, avant}, I::Refuse, kRefusDeLaFile},
        {"serveur parti", {std::nullopt, kRefusDeLaFile, std::nullopt}, I::Refuse, kRefusDeLaFile},
        {"en attente", {avant, std::nullopt, apres(T::EnAttente)}, I::Pris, {}},
        {"retenu", {avant, std::nullopt, apres(T::Retenu)}, I::Pris, {}},
        {"en cours", {avant, std::nullopt, apres(T::EnCours)}, I::Pris, {}},
        {"file arrêtée qui accepte", {avant, std::nullopt, apres(T::Arrete)}, I::Pris, {}},
        {"déjà imprimé", {avant, std::nullopt, apres(T::Termine)}, I::Pris, {}},
        {"annulé aussitôt", {avant, std::nullopt, apres(T::Annule)}, I::Refuse, {}},
        {"abandonné aussitôt", {avant, std::nullopt, apres(T::Abandonne)}, I::Refuse, {}},
        {"aucun nouveau travail", {avant, std::nullopt, avant}, I::Inconnue, {}},
        {"pas de réponse après", {avant, std::nullopt, std::nullopt}, I::Inconnue, {}},
        {"pas de réponse avant", {std::nullopt, std::nullopt, apres(T::EnAttente)}, I::Inconnue, {}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        const IssueTravail issue = IssueDuTravail(c.releve);
        EXPECT_EQ(issue.etat, c.attendu);
        EXPECT_EQ(issue.raison, c.raison);
    }
}

class SystemeImpressionTest : public DossierTemporaire {};

// A print on a printer of the print system has printed only when the system
// took the job, whatever the painter said; a refusal names the printer and
// keeps the system's words, and the box says them. A job the system did not
// account for is neither printed nor said refused.
TEST_F(SystemeImpressionTest, LaReponseDuSystemeDitSiLeDocumentEstImprime)
{
    ajouterMessagesInstalles({1216, 1225, 1226});
    DocumentImpression document;
    documentDUnePage(document);
    using E = ResultatImpression::Etat;
    struct Cas {
        const char* quoi;
        IssueTravail issue;
        E attendu;
        QStringList dansLaBoite;   // none: no box
    };
    const Cas cas[] = {
        {"file qui refuse", travailRefuse(), E::Refuse,
         {QStringLiteral("Rien n'a été imprimé"), QStringLiteral("« Laser_Bureau »"), kRefusDeLaFile}},
        {"travail annulé", {IssueTravail::Etat::Refuse, {}}, E::Refuse,
         {QStringLiteral("Rien n'a été imprimé"), QStringLiteral("« Laser_Bureau »")}},
        {"sans nouvelles", {IssueTravail::Etat::Inconnue, {}}, E::NonConfirme,
         {QStringLiteral("n'a pas pu être confirmée"), QStringLiteral("« Laser_Bureau »")}},
        {"travail pris", {}, E::Imprime, {}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        SystemeImpressionEnPlace systeme(QStringLiteral("Laser_Bureau"), [&](int) { return c.issue; });
        QPrinter imprimante(QPrinter::HighResolution);
        const ResultatImpression r = document.ImprimerSur(imprimante);
        EXPECT_EQ(systeme.systeme->travaux, QStringList{QStringLiteral("Laser_Bureau")});
        EXPECT_EQ(r.etat, c.attendu);
        EXPECT_EQ(r.imprimante, QStringLiteral("Laser_Bureau"));
        EXPECT_EQ(r.raison, c.issue.raison);
        FermeBoites boites;
        SignalerImpressionManquee(ctx(), nullptr, r);
        ASSERT_EQ(boites.textes.size(), c.dansLaBoite.isEmpty() ? 0 : 1) << boites.textes.join(" ; ").toStdString();
        for (const QString& morceau : c.dansLaBoite)
            EXPECT_TRUE(boites.textes[0].contains(morceau)) << boites.textes[0].toStdString();
    }
}

// ------------------------------------------------------------------ a print server of the test's own

namespace {

QString programmeCups(const char* nom)
{
    const QString chemin = QStandardPaths::findExecutable(QString::fromLatin1(nom));
    return chemin.isEmpty()
               ? QStandardPaths::findExecutable(QString::fromLatin1(nom), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")})
               : chemin;
}

// cupsd run by the test in a folder of its own, listening on a socket there
// (no port to share with anything), under the user who runs the test; the
// library of this thread and the commands speak to it alone until it stops.
class ServeurImpressionPrive {
public:
    explicit ServeurImpressionPrive(const QString& dossier) : m_dossier(dossier) {}
    ~ServeurImpressionPrive()
    {
        arreter();
        cupsSetServer(nullptr);
    }
    QString socket() const { return m_dossier + QStringLiteral("/cups.sock"); }

    // Empty when it listens; else what went wrong, with its log.
    QString demarrer()
    {
        for (const char* sous : {"spool", "tmp", "cache", "state", "log"}) QDir(m_dossier).mkpath(QString::fromLatin1(sous));
        if (!ecrire(QStringLiteral("cups-files.conf"), fichiersCups()) || !ecrire(QStringLiteral("cupsd.conf"), configuration()))
            return QStringLiteral("configuration non écrite dans ") + m_dossier;
        m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
        m_cupsd.start(programmeCups("cupsd"), {QStringLiteral("-f"), QStringLiteral("-c"), chemin("cupsd.conf"),
                                               QStringLiteral("-s"), chemin("cups-files.conf")});
        if (!m_cupsd.waitForStarted()) return QStringLiteral("cupsd ne démarre pas : ") + m_cupsd.errorString();
        // Bounded wait for its socket: a server that stops on a bad setting ends at once.
        for (int i = 0; i < 500 && !QFileInfo::exists(socket()) && m_cupsd.state() == QProcess::Running; ++i)
            QThread::msleep(20);
        if (!QFileInfo::exists(socket())) return QStringLiteral("cupsd n'écoute pas :\n") + journal();
        cupsSetServer(socket().toLocal8Bit().constData());
        return {};
    }
    // Empty when the command succeeded; else its output.
    QString commande(const char* nom, const QStringList& arguments) const
    {
        QProcess p;
        QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
        environnement.insert(QStringLiteral("CUPS_SERVER"), socket());
        p.setProcessEnvironment(environnement);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(programmeCups(nom), arguments);
        const bool fini = p.waitForFinished(30000);
        if (fini && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return {};
        return QString::fromLatin1(nom) + QStringLiteral(" : ") + QString::fromLocal8Bit(p.readAll());
    }
    void arreter()
    {
        if (m_cupsd.state() == QProcess::NotRunning) return;
        m_cupsd.terminate();
        if (!m_cupsd.waitForFinished(10000)) {
            m_cupsd.kill();
            m_cupsd.waitForFinished(10000);
        }
    }
    QString journal() const
    {
        QFile f(chemin("log/error_log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
    }

private:
    QString chemin(const char* nom) const { return m_dossier + QLatin1Char('/') + QString::fromLatin1(nom); }
    bool ecrire(const QString& nom, const QString& texte) const
    {
        QFile f(m_dossier + QLatin1Char('/') + nom);
        return f.open(QIODevice::WriteOnly) && f.write(texte.toUtf8()) == texte.toUtf8().size();
    }
    QString fichiersCups() const
    {
        return QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nTempDir %1/tmp\nCacheDir %1/cache\n"
                              "StateDir %1/state\nAccessLog %1/log/access_log\nErrorLog %1/log/error_log\n"
                              "PageLog %1/log/page_log\nPrintcap %1/printcap\nFileDevice Yes\nSandboxing Relaxed\n")
            .arg(m_dossier);
    }
    // No authentication and every operation allowed: only the test reaches
    // its socket.
    QString configuration() const
    {
        return QStringLiteral("Listen %1\nBrowsing Off\nBrowseLocalProtocols none\nWebInterface No\n"
                              "DefaultAuthType None\nLogLevel info\n"
                              "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                              "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
            .arg(socket());
    }

    QString m_dossier;
    QProcess m_cupsd;
};

// Keeps the environment variables that name a printer of the user's own away
// from the test, and puts them back.
class SansImprimanteDeLUtilisateur {
public:
    SansImprimanteDeLUtilisateur()
    {
        for (const char* nom : {"LPDEST", "PRINTER"}) {
            if (qEnvironmentVariableIsSet(nom)) m_gardees.push_back({nom, qgetenv(nom)});
            qunsetenv(nom);
        }
    }
    ~SansImprimanteDeLUtilisateur()
    {
        for (const auto& [nom, valeur] : m_gardees) qputenv(nom, valeur);
    }

private:
    std::vector<std::pair<const char*, QByteArray>> m_gardees;
};

void raconter(const char* quoi, const ResultatImpression& r)
{
    static const char* const etats[] = {"imprimé", "annulé", "sans imprimante", "refusé", "non confirmé"};
    std::cout << "  " << quoi << " : " << etats[static_cast<int>(r.etat)] << ", imprimante « "
              << r.imprimante.toStdString() << " »" << (r.raison.isEmpty() ? "" : ", le système a répondu : ")
              << r.raison.toStdString() << '\n';
}

}   // namespace

// On a real print server: Qt sees its queues; the queue that rejects jobs
// refuses the document, named, with the server's words, while Qt's painter
// ends without error; the queue stopped but still accepting holds the job,
// which is printed as far as the program goes. The printer of the documents
// (the server's default, the refusing queue) says the refusal in a box. With
// the server gone, nothing is taken for printed. Skipped when CUPS's server
// and commands are not installed (Debian: cups-daemon, cups-client).
TEST_F(SystemeImpressionTest, UnVraiServeurDontLaFileRefuseLesTravaux)
{
    for (const char* nom : {"cupsd", "lpadmin", "cupsreject", "cupsdisable"})
        if (programmeCups(nom).isEmpty()) GTEST_SKIP() << nom << " absent : paquets cups-daemon et cups-client";
    ajouterMessagesInstalles({1225});
    SansImprimanteDeLUtilisateur sansImprimante;
    const QString dossier = QString::fromStdString((m_racine->chemin() / "cups").string());
    ASSERT_TRUE(QDir().mkpath(dossier));
    ServeurImpressionPrive serveur(dossier);
    const QString demarrage = serveur.demarrer();
    ASSERT_TRUE(demarrage.isEmpty()) << demarrage.toStdString();
    const std::pair<const char*, QStringList> reglages[] = {
        {"lpadmin", {"-p", "Refusee", "-E", "-v", "file:/dev/null"}},
        {"lpadmin", {"-p", "Arretee", "-E", "-v", "file:/dev/null"}},
        {"cupsreject", {"Refusee"}},
        {"cupsdisable", {"Arretee"}},
        {"lpadmin", {"-d", "Refusee"}},
    };
    for (const auto& [nom, arguments] : reglages) {
        const QString sortie = serveur.commande(nom, arguments);
        ASSERT_TRUE(sortie.isEmpty()) << sortie.toStdString() << serveur.journal().toStdString();
    }
    const QStringList files = QPrinterInfo::availablePrinterNames();
    std::cout << "Files du serveur vues par Qt : " << files.join(QStringLiteral(", ")).toStdString() << '\n';
    ASSERT_TRUE(files.contains(QStringLiteral("Refusee")) && files.contains(QStringLiteral("Arretee")));

    DocumentImpression document;
    documentDUnePage(document);
    {
        QPrinter imprimante(QPrinter::HighResolution);
        imprimante.setPrinterName(QStringLiteral("Refusee"));
        ASSERT_EQ(imprimante.printerName(), QStringLiteral("Refusee"));
        EXPECT_TRUE(document.Imprimer(imprimante)) << "le peintre de Qt finit sans erreur";
        const ResultatImpression r = document.ImprimerSur(imprimante);
        raconter("file qui refuse les travaux", r);
        EXPECT_EQ(r.etat, ResultatImpression::Etat::Refuse);
        EXPECT_EQ(r.imprimante, QStringLiteral("Refusee"));
        EXPECT_TRUE(r.raison.contains(QStringLiteral("Refusee"))) << r.raison.toStdString();
    }
    {
        QPrinter imprimante(QPrinter::HighResolution);
        imprimante.setPrinterName(QStringLiteral("Arretee"));
        const ResultatImpression r = document.ImprimerSur(imprimante);
        raconter("file arrêtée qui accepte les travaux", r);
        EXPECT_EQ(r.etat, ResultatImpression::Etat::Imprime);
        EXPECT_EQ(r.imprimante, QStringLiteral("Arretee"));
    }
    {
        FermeBoites boites;
        EXPECT_FALSE(ImprimerDocument(ctx(), nullptr, document, false));
        ASSERT_EQ(boites.textes.size(), 1);
        std::cout << "  imprimante par défaut (Refusee), la boîte dit : " << boites.textes[0].toStdString() << '\n';
        EXPECT_TRUE(boites.textes[0].contains(QStringLiteral("« Refusee »"))) << boites.textes[0].toStdString();
    }
    QPrinter imprimante(QPrinter::HighResolution);
    imprimante.setPrinterName(QStringLiteral("Arretee"));
    serveur.arreter();
    const ResultatImpression r = document.ImprimerSur(imprimante);
    raconter("serveur arrêté", r);
    EXPECT_FALSE(r.imprime());
    EXPECT_NE(r.etat, ResultatImpression::Etat::SansImprimante);
}
